#include "EditorTestHelpers.h"
#include "ScreenPixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Probe = SoftClipEditorProbe;

// The screen at its fixed size: a 74 x 34 image stretched over 298 x 137 pixels.
struct ScreenFixture : ::testing::Test
{
    SoftClipAudioProcessor processor;
    GraphDisplay screen { processor };

    ScreenFixture() { screen.setBounds (layout::screen.withZeroOrigin()); }

    juce::Image paint() { return render (screen); }

    void setParams (float threshold, float post)
    {
        setParameter (processor, "threshold", threshold);
        setParameter (processor, "post", post);
    }

    void showHistory() { Probe::mode (screen) = 1; }
};
} // namespace

//==============================================================================
TEST_F (ScreenFixture, CurveViewAtDefaultSettings)
{
    expectPixels (paint(), {
        { 18, 0, col::grid }, { 36, 0, col::grid }, { 55, 0, col::grid }, { 17, 0, col::screenBg },
        { 18, 1, col::screenBg },                                           // dotted: every other pixel
        { 0, 25, col::grid }, { 0, 16, col::grid }, { 0, 8, col::grid }, { 1, 25, col::screenBg },
        { 57, 0, col::guide }, { 57, 2, col::guide }, { 57, 1, col::screenBg }, // the knee
        { 0, 7, col::curveDim }, { 1, 7, col::screenBg },                   // the knee's output level
        { 73, 3, col::curve }, { 73, 2, col::screenBg }, { 36, 17, col::curve }, { 2, 33, col::curve }, { 2, 32, col::curve },
        { 0, 33, col::white }, { 1, 32, col::curveDim },                    // marker at rest in the corner
    });
}

TEST_F (ScreenFixture, CurveViewAtTheExtremes)
{
    setParams (127.0f, 160.0f); // knee 0.9921875, post gain 1.9032767: the knee output lies above full scale
    expectPixels (paint(), {
        { 72, 10, col::guide }, { 0, 0, col::curveDim }, { 37, 0, col::screenBg }, { 38, 0, col::curve },
        { 73, 0, col::curve }, { 73, 1, col::screenBg },
    });

    setParams (100.0f, 0.0f); // silence: the curve lies on the bottom row
    expectPixels (paint(), { { 40, 33, col::curve }, { 73, 33, col::curve }, { 40, 32, col::screenBg }, { 57, 32, col::guide } });
}

TEST_F (ScreenFixture, MarkerSitsOnTheCurveAtTheHeldPeak)
{
    Probe::heldPeak (screen) = 0.5f;
    expectPixels (paint(), { { 36, 16, col::white }, { 35, 15, col::curveDim }, { 37, 17, col::curveDim }, { 0, 33, col::curve } });

    Probe::heldPeak (screen) = 1.5f;
    expectPixels (paint(), { { 73, 3, col::white }, { 72, 2, col::curveDim } });

    // Without a held peak the newest frame places it.
    Probe::heldPeak (screen) = 0.0f;
    pushFrame (processor, 0.9f);
    pushFrame (processor, 0.5f);
    expectPixels (paint(), { { 36, 16, col::white } });
}

TEST_F (ScreenFixture, HistoryViewGridAndGuides)
{
    showHistory();
    expectPixels (paint(), {
        { 0, 14, col::guide, 1 }, { 1, 14, col::screenBg }, // knee output (-2.1 dB) and ceiling (0 dB) share row 14
        { 0, 18, col::grid }, { 0, 22, col::grid }, { 0, 30, col::grid }, { 0, 16, col::screenBg },
    });

    setParams (127.0f, 160.0f);
    expectPixels (paint(), { { 0, 1, col::guide, 1 }, { 0, 14, col::grid } });
}

TEST_F (ScreenFixture, HistoryViewDrawsOneColumnPerFrameNewestRight)
{
    showHistory();
    pushFrame (processor, 0.9f, 0.5f);      // -6 dB out (row 16), clipped from -0.9 dB in (row 14)
    pushFrame (processor, 0.78125f, 0.5f);  // input exactly at the knee: no clip mark
    pushFrame (processor, 0.9f, 0.5f);

    expectPixels (paint(), {
        { 73, 20, col::curveDim }, { 73, 33, col::curveDim }, { 73, 16, col::curveDim },
        { 73, 15, col::curve }, { 73, 14, col::curve }, { 73, 13, col::screenBg },
        { 72, 16, col::curveDim }, { 72, 15, col::screenBg },
        { 71, 14, col::curve }, { 70, 20, col::screenBg }, // only as many columns as frames
    });

    setParams (100.0f, 0.0f); // no output: clipped frames draw from the input's row to the bottom
    pushFrame (processor, 0.9f, 0.0f);
    pushFrame (processor, 0.5f, 0.0f);
    pushFrame (processor, 0.9f, 0.0f);
    expectPixels (paint(), { { 73, 14, col::curve }, { 73, 33, col::curve }, { 73, 13, col::screenBg }, { 72, 20, col::screenBg } });
}

TEST_F (ScreenFixture, LabelAndReadOutShareTheBottomLine)
{
    // Text area (10, 117, 278, 14): the label sits right, a read-out left, both in full-resolution pixels.
    auto image = paint();
    EXPECT_EQ (argbAt (image, 242, 117), col::textDim.getARGB()); // "K" of KNEE
    EXPECT_EQ (argbAt (image, 287, 129), col::textDim.getARGB()); // last dot of "E"

    screen.overlayText = "thresh -4.4 dB / 0.60";
    screen.overlayTicks = 120;
    image = paint();
    EXPECT_EQ (argbAt (image, 10, 117), col::white.getARGB());    // "T"
    EXPECT_NE (argbAt (image, 242, 117), col::textDim.getARGB());

    screen.overlayText = "THRESH -4.4 DB / 0.60";
    EXPECT_TRUE (differenceBounds (image, paint()).isEmpty());

    screen.overlayText = {};
    showHistory();
    EXPECT_EQ (argbAt (paint(), 242, 117), col::textDim.getARGB()); // "W" of WAVE
}

TEST_F (ScreenFixture, ReadOutLastsOneHundredAndTwentyTicks)
{
    screen.overlayText = "POST 80% (0.0 dB)";
    screen.overlayTicks = 120;

    for (int i = 0; i < 119; ++i)
        Probe::tick (screen);

    EXPECT_EQ (screen.overlayText, "POST 80% (0.0 dB)");
    EXPECT_EQ (screen.overlayTicks, 1);

    Probe::tick (screen);
    EXPECT_TRUE (screen.overlayText.isEmpty());
    EXPECT_EQ (screen.overlayTicks, 0);
    EXPECT_EQ (argbAt (paint(), 242, 117), col::textDim.getARGB());

    Probe::tick (screen);
    EXPECT_EQ (screen.overlayTicks, 0);
}

TEST_F (ScreenFixture, SmallComponentsStillGetAnEightByEightImage)
{
    screen.setBounds (0, 0, 20, 20);
    const auto image = paint();
    // Knee at column round(0.78125 * 7) = 5; the curve ends in row round((1 - 0.9195) * 7) = 1.
    EXPECT_EQ (imagePixel (image, 7, 1, 8, 8).getARGB(), col::curve.getARGB());
    EXPECT_EQ (imagePixel (image, 5, 0, 8, 8).getARGB(), col::guide.getARGB());
}

//==============================================================================
TEST_F (ScreenFixture, HeldPeakFollowsNewInputAndDecays)
{
    pushFrame (processor, 0.3f);
    pushFrame (processor, 0.6f);
    pushFrame (processor, 0.2f);
    Probe::tick (screen);
    EXPECT_EQ (Probe::heldPeak (screen), 0.6f);
    EXPECT_EQ (Probe::lastMeterCount (screen), 3u);

    Probe::tick (screen);
    EXPECT_EQ (Probe::heldPeak (screen), 0.6f * 0.9f);

    // The history view freezes the peak and lets the frames meanwhile pass unseen.
    showHistory();
    pushFrame (processor, 0.95f);
    Probe::tick (screen);
    EXPECT_EQ (Probe::heldPeak (screen), 0.6f * 0.9f);
    EXPECT_EQ (Probe::lastMeterCount (screen), 4u);

    Probe::mode (screen) = 0;
    Probe::tick (screen);
    EXPECT_EQ (Probe::heldPeak (screen), 0.6f * 0.9f * 0.9f);
}

TEST_F (ScreenFixture, EveryTickRepaintsTheWholeScreenInBothViews)
{
    std::vector<juce::Rectangle<int>> repainted;
    screen.setVisible (true);
    screen.setCachedComponentImage (new RepaintRecorder (screen, repainted));
    repainted.clear(); // installing it repaints once

    Probe::tick (screen);
    showHistory();
    Probe::tick (screen);
    EXPECT_EQ (repainted, (std::vector<juce::Rectangle<int>> (2, screen.getLocalBounds())));

    screen.setCachedComponentImage (nullptr);
}

TEST_F (ScreenFixture, EachPressSwitchesTheView)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent press (source, {}, juce::ModifierKeys::rightButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &screen, &screen, now, {}, now, 2, false);

    screen.mouseDown (press);
    EXPECT_EQ (Probe::mode (screen), 1);
    screen.mouseDown (press);
    EXPECT_EQ (Probe::mode (screen), 0);
}

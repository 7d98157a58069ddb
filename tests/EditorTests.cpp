/*
 * Tests the editor against a live processor. It checks the fixed layout and stacking, the knobs'
 * and the toggle's binding to parameters, and the value read-out that parameter changes put on the
 * screen. It also checks the LED level and sprite frame derived from the meter ring and the
 * settings, what each timer tick repaints, and rendered pixels against the embedded shell and
 * sprite sheet. Meter frames are fed with pushFrame, which writes the ring slot and then bumps the
 * count. Private state is read and set through SoftClipEditorProbe, and ticks are called by hand,
 * so no timer has to fire.
 */
#include "EditorTestHelpers.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace
{
using Probe = SoftClipEditorProbe;

// Members are built in order and destroyed in reverse, so the processor exists before openEditor
// runs and outlives the editor.
struct EditorFixture : ::testing::Test
{
    SoftClipAudioProcessor processor;
    std::unique_ptr<SoftClipAudioProcessorEditor> editor = openEditor (processor);

    GraphDisplay& screen() { return Probe::screen (*editor); }
    void set (const char* id, float plainValue) { setParameter (processor, id, plainValue); }
};
} // namespace

//==============================================================================
TEST_F (EditorFixture, FixedLayoutAndZOrder)
{
    ASSERT_NE (editor, nullptr);
    // Exactly half the shell image's 1332 x 934 pixels, the scale the shell tests' doubled
    // coordinates assume.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 666, 467));
    EXPECT_FALSE (editor->isResizable());

    const juce::Component* bottomToTop[] { &screen(), &Probe::inputKnob (*editor), &Probe::thresholdKnob (*editor),
                                           &Probe::postKnob (*editor), &Probe::trimToggle (*editor) };
    const juce::Rectangle<int> bounds[] { { 279, 130, 298, 137 }, { 95, 297, 80, 80 }, { 282, 297, 80, 80 },
                                          { 467, 298, 80, 80 }, { 515, 136, 50, 14 } };

    // Child index 0 is painted first, so the list runs from the screen at the bottom to the toggle
    // on top.
    ASSERT_EQ (editor->getNumChildComponents(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (editor->getChildComponent (i), bottomToTop[i]) << i;
        EXPECT_EQ (bottomToTop[i]->getBounds(), bounds[i]) << i;
        EXPECT_TRUE (bottomToTop[i]->isVisible()) << i;
    }

    // The toggle lies over the screen's corner and takes the clicks there.
    EXPECT_EQ (editor->getComponentAt (540, 143), &Probe::trimToggle (*editor));
    EXPECT_EQ (editor->getComponentAt (400, 200), &screen());
    // (135, 337) is the centre of the input knob's round window in the shell.
    EXPECT_EQ (editor->getComponentAt (135, 337), &Probe::inputKnob (*editor));
}

TEST_F (EditorFixture, ControlsAreBoundToTheirParameters)
{
    struct Case
    {
        juce::Slider& knob;
        double minimum, maximum, value;
    };

    // Each knob's range and starting value; threshold 100 and post 128 are the values the read-out
    // and sprite tests begin from.
    const Case knobs[] { { Probe::inputKnob (*editor), -24.0, 24.0, 0.0 },
                         { Probe::thresholdKnob (*editor), 1.0, 127.0, 100.0 },
                         { Probe::postKnob (*editor), 0.0, 160.0, 128.0 } };

    for (const auto& c : knobs)
    {
        EXPECT_EQ (c.knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (c.knob.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_DOUBLE_EQ (c.knob.getMinimum(), c.minimum);
        EXPECT_DOUBLE_EQ (c.knob.getMaximum(), c.maximum);
        EXPECT_DOUBLE_EQ (c.knob.getValue(), c.value);
        EXPECT_NE (dynamic_cast<BraskoLookAndFeel*> (&c.knob.getLookAndFeel()), nullptr);
    }

    set ("threshold", 64.0f);
    EXPECT_DOUBLE_EQ (Probe::thresholdKnob (*editor).getValue(), 64.0);

    // A synchronous notification lets the attachment write the parameter before the next line
    // reads it.
    Probe::postKnob (*editor).setValue (100.0, juce::sendNotificationSync);
    EXPECT_EQ (processor.postParam->get(), 100);

    auto& toggle = Probe::trimToggle (*editor);
    EXPECT_EQ (toggle.getButtonText(), "TRIM");
    EXPECT_EQ (toggle.getTooltip(),
               "Re-applies the -8.2 dB channel/pan routing gain of a default mixer track before the clip stage, so "
               "levels match a project that routes through such a track. Leave OFF to null bit-exactly against "
               "renders made without it.");
    EXPECT_EQ (toggle.getTooltip().length(), 218);
    toggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (processor.flTrimParam->get());
    // The binding also works the other way: a parameter change moves the toggle.
    set ("flTrim", 0.0f);
    EXPECT_FALSE (toggle.getToggleState());
}

TEST_F (EditorFixture, KnobMovesShowTheirValueTextOnTheScreen)
{
    EXPECT_TRUE (screen().overlayText.isEmpty()); // the attachments' first updates show nothing
    EXPECT_EQ (screen().overlayTicks, 0);

    struct Case
    {
        const char* id;
        float from, to;
        const char* readOut;
    };

    // Post is shown as a share of 160: 128 reads 80%, and 0 reads 0% with a decibel value of -inf.
    const Case cases[] {
        { "threshold", 90.0f, 100.0f, "THRESH -4.4 dB / 0.60" },
        { "inputGain", 0.0f, 3.0f, "INPUT 3.0 dB" },
        { "inputGain", 0.0f, -24.0f, "INPUT -24.0 dB" },
        { "post", 128.0f, 0.0f, "POST 0% (-inf dB)" },
        { "post", 0.0f, 128.0f, "POST 80% (0.0 dB)" },
    };

    for (const auto& c : cases)
    {
        // Setting the from value first makes the next set a real change, and the 7 left on the
        // counter shows that the change restarts it at 120.
        set (c.id, c.from);
        screen().overlayTicks = 7;
        set (c.id, c.to);
        EXPECT_EQ (screen().overlayText, c.readOut);
        EXPECT_EQ (screen().overlayTicks, 120);
    }
}

TEST_F (EditorFixture, ReadOutFoldsEveryRunOfSpaces)
{
    auto& knob = Probe::thresholdKnob (*editor);
    // A formatter with runs of one to four spaces; after the THRESH prefix the read-out keeps one
    // space for each run.
    knob.textFromValueFunction = [] (double) { return juce::String ("A    B   C  D E"); };
    knob.setValue (50.0, juce::sendNotificationSync);
    EXPECT_EQ (screen().overlayText, "THRESH A B C D E");
}

TEST_F (EditorFixture, NoReadOutForTheToggleOrAnUnchangedValue)
{
    // Neither a toggle change nor values equal to the current ones (threshold 100 and input 0, as
    // set here) may start a read-out.
    set ("flTrim", 1.0f);
    Probe::trimToggle (*editor).setToggleState (false, juce::sendNotificationSync);
    set ("threshold", 100.0f);
    Probe::inputKnob (*editor).setValue (0.0, juce::sendNotificationSync);

    EXPECT_TRUE (screen().overlayText.isEmpty());
    EXPECT_EQ (screen().overlayTicks, 0);
}

TEST_F (EditorFixture, RestoredStateShowsItsReadOut)
{
    SoftClipAudioProcessor source;
    setParameter (source, "post", 160.0f);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    // Restoring another processor's state moves post from 128 to 160 and is shown like a knob
    // move; only the percentage is pinned.
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_TRUE (screen().overlayText.startsWith ("POST 100% ("));
    EXPECT_EQ (screen().overlayTicks, 120);
}

// The read-out shows through the shell's screen window, upper-cased.
TEST_F (EditorFixture, ReadOutIsDrawnUpperCasedThroughTheScreenWindow)
{
    set ("inputGain", 3.0f);
    const auto image = render (*editor);

    // "INPUT 3.0 dB" from the read-out's origin: "I" starts with a blank dot; cell 10 is "D".
    const auto [x, y] = readOutOrigin;
    EXPECT_TRUE (isNearly (image.getPixelAt (x + 2, y), col::white));
    EXPECT_TRUE (isNearly (image.getPixelAt (x + 120, y), col::white));
    EXPECT_FALSE (isNearly (image.getPixelAt (x, y), col::white));
}

//==============================================================================
TEST_F (EditorFixture, LedLevelIsTheNewestFrameAboveTheKneeOrTheHold)
{
    // With the count still 0 there is no frame to read, so the level is the hold alone.
    Probe::ledLevel (*editor) = 0.3f;
    EXPECT_EQ (Probe::computeLedLevel (*editor), 0.3f); // nothing written yet: the hold

    struct Case
    {
        float inPeak, level;
    };

    // At the starting threshold of 100 the knee is 100 / 128 = 0.78125, which reads 0; peaks of
    // 0.948 and above read full.
    const Case cases[] { { 0.5f, 0.0f }, { 0.78125f, 0.0f }, { 0.8f, 0.1125f }, { 0.948f, 1.0f }, { 3.0f, 1.0f } };

    for (const auto& c : cases)
    {
        Probe::ledLevel (*editor) = 0.0f;
        pushFrame (processor, c.inPeak);
        EXPECT_NEAR (Probe::computeLedLevel (*editor), c.level, 1e-6f) << c.inPeak;

        // With a hold of 0.05 the result is the larger of the frame's level and the hold, so quiet
        // frames read 0.05.
        Probe::ledLevel (*editor) = 0.05f;
        EXPECT_NEAR (Probe::computeLedLevel (*editor), std::max (c.level, 0.05f), 1e-6f) << c.inPeak;
    }
}

TEST_F (EditorFixture, SpriteFrameFollowsInputAboveThreshold)
{
    struct Case
    {
        float threshold, inputDb;
        int frame;
    };

    // At threshold 100 the threshold's level is -2.1442 dB; the steps are 2.5, 7, 12, 18 and 26 dB of drive.
    const Case cases[] { { 100, 0.0f, 0 }, { 100, 0.3f, 0 }, { 100, 0.4f, 1 }, { 100, 4.9f, 2 }, { 100, 9.9f, 3 },
                         { 100, 15.9f, 4 }, { 100, 23.9f, 5 }, { 1, -24.0f, 4 }, { 127, -24.0f, 0 }, { 20, 0.0f, 3 } };

    // Drive is the input gain minus the threshold's level in dB. Threshold 1 sits at 20
    // log10(1/128), about -42.14 dB, so input -24 gives 18.14 dB of drive and frame 4. Threshold
    // 20 sits at about -16.12 dB, so input 0 gives frame 3. At threshold 100, an input of 0.3 dB
    // drives 2.4442 dB, just under the first step.
    for (const auto& c : cases)
    {
        set ("threshold", c.threshold);
        set ("inputGain", c.inputDb);
        EXPECT_EQ (Probe::computeSpriteFrame (*editor), c.frame) << c.threshold << ", " << c.inputDb;

        // The tick stores the frame that computeSpriteFrame returns.
        Probe::tick (*editor);
        EXPECT_EQ (Probe::spriteFrame (*editor), c.frame);
    }
}

TEST_F (EditorFixture, TimerHoldsThePeakAndDecays)
{
    // With no frame written, the tick leaves both the level and the read position at 0.
    Probe::tick (*editor);
    EXPECT_EQ (Probe::ledLevel (*editor), 0.0f);
    EXPECT_EQ (Probe::lastMeterCount (*editor), 0u);

    pushFrame (processor, 0.5f);
    pushFrame (processor, 0.948f);
    pushFrame (processor, 0.5f);
    // One tick takes the loudest of all frames since the last count, not only the newest: the
    // middle 0.948 wins over the final 0.5, and the read position moves to 3.
    Probe::tick (*editor);
    EXPECT_EQ (Probe::ledLevel (*editor), 1.0f);
    EXPECT_EQ (Probe::lastMeterCount (*editor), 3u);

    // With no new frames, each tick multiplies the hold by 0.86.
    Probe::tick (*editor);
    EXPECT_EQ (Probe::ledLevel (*editor), 0.86f);
    EXPECT_EQ (Probe::lastMeterCount (*editor), 3u);

    Probe::tick (*editor);
    EXPECT_EQ (Probe::ledLevel (*editor), 0.86f * 0.86f);

    // Between ticks a newer, louder frame already shows.
    pushFrame (processor, 0.948f);
    EXPECT_EQ (Probe::computeLedLevel (*editor), 1.0f);
}

// The timer repaints the LED's square only when the hold moves by more than 0.005, and the sprite's
// area only when the frame changes; never the whole editor.
TEST_F (EditorFixture, TimerRepaintsOnlyWhatChanged)
{
    using Areas = std::vector<juce::Rectangle<int>>;
    const juce::Rectangle<int> ledSquare { 561, 152, 80, 80 };
    Areas repainted;
    // The component owns the recorder. It is removed at the end so that no later repaint, such as
    // one during the fixture's teardown, writes into the local vector after that vector is gone.
    editor->setCachedComponentImage (new RepaintRecorder (*editor, repainted));
    repainted.clear(); // installing it repaints once

    Probe::tick (*editor);
    EXPECT_EQ (repainted, Areas {}); // no frame and no new setting

    // From a full hold with silence after it, 23 ticks repaint the LED and the 24th does not.
    Probe::ledLevel (*editor) = 1.0f;
    // Before tick 23 the hold is 0.86^22, about 0.0362, so that tick lowers it by about 0.0051.
    // Before tick 24 it is 0.86^23, about 0.0311, so the step is about 0.0044, under the 0.005
    // limit.
    for (int tick = 1; tick <= 24; ++tick)
    {
        repainted.clear();
        Probe::tick (*editor);
        EXPECT_EQ (repainted, tick <= 23 ? Areas { ledSquare } : Areas {}) << "tick " << tick;
    }

    set ("inputGain", 0.4f); // drive 2.5442 dB: frame 1
    repainted.clear();        // the read-out's repaint of the screen
    Probe::tick (*editor);
    // The sprite moved from frame 0 to frame 1 while the hold's step stays under 0.005, so only
    // the sprite's area is repainted.
    EXPECT_EQ (repainted, Areas { layout::mirtoRepaint });

    repainted.clear();
    Probe::tick (*editor);
    // The next tick computes the same frame, so nothing is repainted.
    EXPECT_EQ (repainted, Areas {});

    pushFrame (processor, 0.948f);
    Probe::tick (*editor);
    // A new frame above the knee sets the hold to 1, so only the LED's square is repainted.
    EXPECT_EQ (repainted, Areas { ledSquare });

    editor->setCachedComponentImage (nullptr);
}

//==============================================================================
namespace
{
// Bounds of the pixels that differ between two renders, outside one rectangle that may differ freely.
juce::Rectangle<int> differenceOutside (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> excluded)
{
    // Works on copies, so the callers' renders stay untouched; filling the excluded area with the
    // same colour in both hides every difference there.
    auto maskedA = a.createCopy();
    auto maskedB = b.createCopy();

    for (auto* image : { &maskedA, &maskedB })
    {
        juce::Graphics g (*image);
        g.setColour (juce::Colours::magenta);
        g.fillRect (excluded);
    }

    return differenceBounds (maskedA, maskedB);
}
} // namespace

TEST_F (EditorFixture, LedRepaintAreaHoldsEveryChangeOfTheLed)
{
    Probe::ledLevel (*editor) = 0.0f;
    const auto dark = render (*editor);
    Probe::ledLevel (*editor) = 1.0f;
    const auto lit = render (*editor);

    const auto changed = differenceBounds (dark, lit);
    EXPECT_FALSE (changed.isEmpty());
    // The square the timer repaints for the LED, so a repaint of it covers every pixel the LED
    // changes.
    EXPECT_TRUE (juce::Rectangle<int> (561, 152, 80, 80).contains (changed)) << changed.toString();
    // (601, 192) is the LED's centre, where the shell has its small round window.
    EXPECT_GT (lit.getPixelAt (601, 192).getBrightness(), dark.getPixelAt (601, 192).getBrightness());
}

TEST_F (EditorFixture, SpriteFramesDifferOnlyInsideTheirRepaintArea)
{
    const float inputs[] { 0.0f, 0.4f, 4.9f, 9.9f, 15.9f, 23.9f };
    juce::Image previous;

    for (int frame = 0; frame < 6; ++frame)
    {
        set ("inputGain", inputs[frame]);
        ASSERT_EQ (Probe::computeSpriteFrame (*editor), frame);
        // Clears the read-out that the input change started, so that only the sprite and the
        // masked input knob differ between renders.
        screen().overlayText = {};
        const auto image = render (*editor);

        if (frame > 0)
        {
            // The input knob turns with each new gain, so its bounds are masked.
            const auto changed = differenceOutside (previous, image, layout::inputKnob);
            EXPECT_FALSE (changed.isEmpty()) << "frame " << frame << " looks like the one before";
            EXPECT_TRUE (layout::mirtoRepaint.contains (changed)) << "frame " << frame << ": " << changed.toString();
        }

        previous = image;
    }
}

// The frame is cut from the sheet's 3 x 2 grid, scaled to 260 x 260 and drawn unscaled at (-9, 29).
TEST_F (EditorFixture, SpriteFrameIsDrawnAtItsPlace)
{
    set ("inputGain", 9.9f); // frame 3: row 1, column 0
    ASSERT_EQ (Probe::computeSpriteFrame (*editor), 3);
    screen().overlayText = {};
    const auto image = render (*editor);

    const auto sheet = juce::ImageCache::getFromMemory (BinaryData::PlemoraBraskoClipcharactersprites3x2_3_png,
                                                        BinaryData::PlemoraBraskoClipcharactersprites3x2_3_pngSize);
    // Frame 3 of the 3 x 2 grid of 512-pixel cells is row 1, column 0, so its cell starts at (0,
    // 512).
    const auto frame = sheet.getClippedImage ({ 0, 512, 512, 512 }).rescaled (260, 260, juce::Graphics::highResamplingQuality);

    // Opaque pixels of the frame that differ from their left and upper neighbours pin the placement down.
    int checked = 0;
    // x starts at 10 so that both x - 9 and x - 1 stay at 1 or above; y starts at 1 for y - 1.
    // Stepping by 3 and stopping after 40 matches keeps the test quick.
    for (int y = 1; y < 260 && checked < 40; y += 3)
        for (int x = 10; x < 260 && checked < 40; x += 3)
        {
            const auto pixel = frame.getPixelAt (x, y);
            // A pixel that differs from its left and upper neighbours would not match if the frame
            // sat one pixel off. Requiring all three to be opaque means whatever lies beneath
            // cannot change their colour.
            if (pixel.getAlpha() == 255 && frame.getPixelAt (x - 1, y) != pixel && frame.getPixelAt (x, y - 1) != pixel
                && frame.getPixelAt (x - 1, y).getAlpha() == 255 && frame.getPixelAt (x, y - 1).getAlpha() == 255)
            {
                EXPECT_EQ (argbAt (image, x - 9, y + 29), pixel.getARGB()) << "frame pixel " << x << ", " << y;
                ++checked;
            }
        }

    // At least 10 such pixels must be checked, so a frame with too few distinct pixels cannot pass
    // by checking almost nothing.
    EXPECT_GE (checked, 10);
}

TEST_F (EditorFixture, ShellCoversTheChildrenExceptThroughItsWindows)
{
    const auto editorImage = render (*editor);

    // The shell alone, scaled as the editor scales it.
    const auto shell = juce::ImageCache::getFromMemory (BinaryData::Brasko_clip_UI_shell_v2_png,
                                                        BinaryData::Brasko_clip_UI_shell_v2_pngSize);
    juce::Image shellOnly (juce::Image::ARGB, 666, 467, true);
    {
        juce::Graphics g (shellOnly);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (shell, shellOnly.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    // Points outside every window must equal the shell alone, so the shell is drawn over the
    // children. (96, 298) lies inside the input knob's bounds but outside its round window.
    for (const auto& point : { juce::Point<int> (620, 400), { 440, 60 }, { 330, 440 }, { 60, 440 }, { 96, 298 } })
        EXPECT_EQ (argbAt (editorImage, point.x, point.y), argbAt (shellOnly, point.x, point.y)) << point.toString();

    // Through the screen window the screen shows: the curve's pixel (36, 17) of its low-resolution image.
    const auto screenImage = render (screen());
    const juce::Point<int> curvePixel { 147, 70 };
    // The screen sits at (279, 130), so its pixel (147, 70) is editor pixel (426, 200).
    const auto seen = editorImage.getPixelAt (279 + curvePixel.x, 130 + curvePixel.y);
    const auto drawn = screenImage.getPixelAt (curvePixel.x, curvePixel.y);
    // The screen's own render is exactly the curve colour at that point, so the checks below test
    // only what the window lets through.
    EXPECT_EQ (drawn.getARGB(), col::curve.getARGB());
    // Allows up to 3 per channel, as isNearly does, for the nearly clear window.
    EXPECT_NEAR (seen.getRed(), drawn.getRed(), 3);
    EXPECT_NEAR (seen.getGreen(), drawn.getGreen(), 3);
    EXPECT_NEAR (seen.getBlue(), drawn.getBlue(), 3);
}

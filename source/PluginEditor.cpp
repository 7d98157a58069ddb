/*
 * Builds the plugin's editor: a fixed-size window with three knobs, a trim toggle, a
 * low-resolution screen, a clip LED with a glow, and a character sprite picked by how hard the
 * input drives the knee. The processor publishes per-frame input and output peaks into a ring and
 * counts them with a release store. The screen and the editor each poll that counter on their own
 * timer, visit the frames written since their last poll, and fold them into a held value that
 * decays every tick: the curve marker's peak or the LED level. Knob moves reach the parameters
 * through attachments and also write a read-out into the screen's overlay text, which the screen's
 * timer clears after a tick count. The editor paints the LED body under its children, then draws
 * the shell image, the sprite and the glow over them.
 */
#include "PluginEditor.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
namespace editorSize
{
    // Every layout rectangle and LED coordinate below is an absolute position inside this fixed
    // size; nothing scales with the window.
    constexpr int width = 666;
    constexpr int height = 467;
} // namespace editorSize

namespace timing
{
    // Editor ticks (LED and sprite) come about 30 times a second; the screen ticks about 60 times
    // a second.
    constexpr int editorTimerMs = 33;
    constexpr int screenTimerMs = 16;
    // GraphDisplay::timerCallback counts this down once per screen tick; the read-out vanishes
    // when it reaches zero.
    constexpr int readOutTicks = 120; // about 1.9 s of screen ticks
} // namespace timing

namespace sprite
{
    // The sheet holds the sprite frames in rows of three, so a cell's width is the sheet width
    // divided by this.
    constexpr int sheetColumns = 3;
    // Each cell is rescaled once, in the constructor, to a square of this many pixels.
    constexpr int frameSize = 260;
    // A negative x places the sprite's left edge just outside the editor, so a few columns are cut
    // off.
    constexpr int drawX = -9;
    constexpr int drawY = 29;
    // computeSpriteFrame counts the steps lying strictly below the drive, giving 0 to 5. For a
    // drive of 10 dB, 2.5 and 7 count, so frame 2 is shown.
    constexpr std::array<float, 5> driveStepsDb { 2.5f, 7.0f, 12.0f, 18.0f, 26.0f };
} // namespace sprite

namespace led
{
    constexpr float centreX = 601.0f;
    constexpr float centreY = 192.5f;
    constexpr float diameter = 14.0f;
    // The LED level is multiplied by this on every editor tick. A full level falls to about 0.1
    // after 15 ticks, roughly half a second.
    constexpr float holdDecay = 0.86f;
    // Once a decaying level L changes by 0.14 L per tick and that is under this value (L below
    // about 0.036), the glow area stops being repainted.
    constexpr float repaintThreshold = 0.005f;
    // The rectangle spans the LED centre plus and minus 40 px. The glow radius in
    // paintOverChildren is 22 * level + 14, which reaches 36 at a level of 1.
    const juce::Rectangle<int> glowArea { 561, 152, 80, 80 }; // the largest glow, radius 36
} // namespace led

//==============================================================================
struct PixelGlyph
{
    // Matched against whole code points by findGlyph.
    char code;
    std::uint8_t rows[7]; // top row first; bit 4 is the leftmost dot
};

constexpr int glyphColumns = 5;
constexpr int glyphRows = 7;

// drawPixelText upper-cases its text first, so only upper-case letters, digits and these few signs
// are needed; anything else leaves a blank cell.
constexpr PixelGlyph kPixelFont[] {
    { 'A', { 0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11 } },
    { 'B', { 0x1e, 0x11, 0x11, 0x1e, 0x11, 0x11, 0x1e } },
    { 'C', { 0x0e, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0e } },
    { 'D', { 0x1e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1e } },
    { 'E', { 0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f } },
    { 'F', { 0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x10 } },
    { 'G', { 0x0e, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0f } },
    { 'H', { 0x11, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11 } },
    { 'I', { 0x0e, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e } },
    { 'J', { 0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0c } },
    { 'K', { 0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11 } },
    { 'L', { 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1f } },
    { 'M', { 0x11, 0x1b, 0x15, 0x15, 0x11, 0x11, 0x11 } },
    { 'N', { 0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11 } },
    { 'O', { 0x0e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e } },
    { 'P', { 0x1e, 0x11, 0x11, 0x1e, 0x10, 0x10, 0x10 } },
    { 'Q', { 0x0e, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0d } },
    { 'R', { 0x1e, 0x11, 0x11, 0x1e, 0x14, 0x12, 0x11 } },
    { 'S', { 0x0f, 0x10, 0x10, 0x0e, 0x01, 0x01, 0x1e } },
    { 'T', { 0x1f, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04 } },
    { 'U', { 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e } },
    { 'V', { 0x11, 0x11, 0x11, 0x11, 0x11, 0x0a, 0x04 } },
    { 'W', { 0x11, 0x11, 0x11, 0x15, 0x15, 0x1b, 0x11 } },
    { 'X', { 0x11, 0x11, 0x0a, 0x04, 0x0a, 0x11, 0x11 } },
    { 'Y', { 0x11, 0x11, 0x0a, 0x04, 0x04, 0x04, 0x04 } },
    { 'Z', { 0x1f, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1f } },
    { '0', { 0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e } },
    { '1', { 0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e } },
    { '2', { 0x0e, 0x11, 0x01, 0x06, 0x08, 0x10, 0x1f } },
    { '3', { 0x0e, 0x11, 0x01, 0x06, 0x01, 0x11, 0x0e } },
    { '4', { 0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02 } },
    { '5', { 0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e } },
    { '6', { 0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e } },
    { '7', { 0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08 } },
    { '8', { 0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e } },
    { '9', { 0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c } },
    { '+', { 0x00, 0x04, 0x04, 0x1f, 0x04, 0x04, 0x00 } },
    { '-', { 0x00, 0x00, 0x00, 0x1f, 0x00, 0x00, 0x00 } },
    { '.', { 0x00, 0x00, 0x00, 0x00, 0x00, 0x0c, 0x0c } },
    { '/', { 0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10 } },
    { '%', { 0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03 } },
    { '(', { 0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02 } },
    { ')', { 0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08 } },
    { ':', { 0x00, 0x0c, 0x0c, 0x00, 0x0c, 0x0c, 0x00 } },
};

// Whole code points are compared, so a character outside ASCII never borrows a Latin glyph.
const PixelGlyph* findGlyph (juce::juce_wchar character) noexcept
{
    // A linear scan in which the first matching entry wins; the table is small enough that no
    // index is kept.
    for (const auto& glyph : kPixelFont)
        if (static_cast<juce::juce_wchar> (glyph.code) == character)
            return &glyph;

    // Includes the space character, which drawPixelText then renders as an empty advance.
    return nullptr;
}

//==============================================================================
// The knee, post gain and meter feed exactly as the audio path sees them.
float kneeOf (const SoftClipAudioProcessor& p) noexcept
{
    return softclip::kneeForThreshold (p.thresholdParam->get());
}

float postGainOf (const SoftClipAudioProcessor& p) noexcept
{
    return softclip::postGainForStep (p.postParam->get());
}

// How far a frame's input peak lies above the knee, as the clip LED shows it: full at 1/6 above.
float ledLevelOf (const MeterFrame& frame, float knee) noexcept
{
    // Peaks at or below the knee clamp to 0. With a knee of 0.78 and an input peak of 0.9, the LED
    // reads 6 * 0.12 = 0.72.
    return juce::jlimit (0.0f, 1.0f, 6.0f * (frame.inPeak - knee));
}

// The counter is read modulo 2^32 so that it keeps working after it passes 2^31 - 1.
std::uint32_t meterCountOf (const SoftClipAudioProcessor& p) noexcept
{
    // The acquire pairs with the processor's release store of the counter, so every ring entry
    // before the count it returns is visible.
    return static_cast<std::uint32_t> (p.meterWriteCount.load (std::memory_order_acquire));
}

MeterFrame meterFrameAt (const SoftClipAudioProcessor& p, std::uint32_t frameNumber) noexcept
{
    // A relaxed load is enough because the counter was read with acquire; the counter is the
    // number of the next frame to write, so the newest frame is count - 1.
    return p.meterRing[frameNumber % SoftClipAudioProcessor::meterRingSize].load (std::memory_order_relaxed);
}

// Visits the frames numbered from `since` up to `end` - 1, but never more than the ring holds.
template <typename Visitor>
void visitNewFrames (const SoftClipAudioProcessor& p, std::uint32_t since, std::uint32_t end, Visitor&& visit)
{
    // Unsigned subtraction stays right across the 2^32 wrap: since = 0xFFFFFFFE and end = 1 give 3
    // frames. When the gap exceeds the ring, only the newest ring-full is visited, since older
    // entries have been overwritten.
    const auto count = juce::jmin (end - since, static_cast<std::uint32_t> (SoftClipAudioProcessor::meterRingSize));

    // The loop compares with != rather than <, so it also runs correctly when the frame numbers
    // wrap past zero.
    for (auto frame = end - count; frame != end; ++frame)
        visit (meterFrameAt (p, frame));
}

//==============================================================================
// Screen mappings; pixel positions round half to even.
int toColumn (double v, int w) noexcept
{
    // Input 0 maps to column 0 and input 1 to column w - 1. With w = 74, a value of 0.25 gives
    // 18.25, which rounds to 18.
    return juce::roundToInt (juce::jlimit (0.0, 1.0, v) * static_cast<double> (w - 1));
}

int toRow (double v, int h) noexcept
{
    // Rows count downward, so a value of 1 lands on row 0 and a value of 0 lands on row h - 1.
    return juce::roundToInt ((1.0 - juce::jlimit (0.0, 1.0, v)) * static_cast<double> (h - 1));
}

float levelDb (float x) noexcept
{
    // Anything at or below 1e-6 (that is, -120 dB), including zero, negative values and NaN,
    // reports the -60 dB floor.
    return x > 1e-6f ? 20.0f * std::log10 (x) : -60.0f;
}

// The upper 40 % of the height spans 0 to +6 dB, the rest -60 to 0 dB.
int rowOfDb (float decibels, int h) noexcept
{
    const float clamped = juce::jlimit (-60.0f, 6.0f, decibels);
    const float top = 0.4f * static_cast<float> (h);
    const float span = static_cast<float> (h) - top;
    // With h = 34: top = 13.6 and span = 20.4. Then +6 dB maps to row 0, 0 dB to 13.6 (rounded to
    // 14), -12 dB to 17.68 (rounded to 18), and -60 dB to 34, which is h itself and therefore one
    // row below the image.
    const float y = clamped >= 0.0f ? (clamped / -6.0f) * top + top
                                    : (clamped / -60.0f) * span + top;
    return juce::roundToInt (static_cast<double> (y));
}

// The clip curve in double precision, dividing by the headroom u = 1 - t.
double transferCurve (double x, double t, double u) noexcept
{
    // The value and slope both match the straight line at the knee, since 1 - u equals t there.
    // For t = u = 0.5 and x = 1, the output is 1 - 0.5 * e^-1, about 0.816.
    double a = std::abs (x);

    if (a > t)
        a = 1.0 - std::exp (-(a - t) / u) * u;

    // The sign of the input is restored, so the curve is odd-symmetric around zero.
    return std::copysign (a, x);
}

void dottedRow (juce::Graphics& g, int y, int w)
{
    // Lights every other pixel starting at 0, which gives a dotted rule.
    for (int x = 0; x < w; x += 2)
        g.fillRect (x, y, 1, 1);
}

void dottedColumn (juce::Graphics& g, int x, int h)
{
    for (int y = 0; y < h; y += 2)
        g.fillRect (x, y, 1, 1);
}
} // namespace

//==============================================================================
void drawPixelText (juce::Graphics& g,
                    const juce::String& text,
                    juce::Rectangle<int> area,
                    juce::Colour colour,
                    juce::Justification justification,
                    int scale)
{
    const auto upper = text.toUpperCase();
    // Each glyph takes five dot columns plus one gap column, all multiplied by the scale.
    const int advance = (glyphColumns + 1) * scale;
    // The trailing gap after the last glyph is dropped. For "KNEE" at scale 2, the width is 4 * 12
    // - 2 = 46.
    const int textWidth = advance * upper.length() - scale;

    int x = area.getX();

    // centredRight includes the right flag, so it right-aligns; any other combination falls back
    // to the left edge.
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getX() + area.getWidth() / 2 - textWidth / 2;
    else if (justification.testFlags (juce::Justification::right))
        x = area.getRight() - textWidth;

    // At scale 2 a glyph is 14 px tall, so a 14 px area puts the glyph's top on the area's top
    // edge.
    const int top = area.getY() + area.getHeight() / 2 - (glyphRows * scale) / 2;

    g.setColour (colour);

    // The advance sits in the loop header, so a character with no glyph still moves x on by one
    // cell.
    for (auto character = upper.getCharPointer(); ! character.isEmpty(); x += advance)
    {
        const auto* glyph = findGlyph (character.getAndAdvance());

        if (glyph == nullptr)
            continue;

        for (int row = 0; row < glyphRows; ++row)
            for (int column = 0; column < glyphColumns; ++column)
                if ((glyph->rows[row] >> (glyphColumns - 1 - column)) & 1)
                    g.fillRect (x + scale * column, top + scale * row, scale, scale);
    }
}

//==============================================================================
BraskoLookAndFeel::BraskoLookAndFeel()
{
    setColour (juce::Slider::textBoxTextColourId, col::textDim);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
}

BraskoLookAndFeel::~BraskoLookAndFeel() = default;

void BraskoLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                          bool shouldDrawButtonAsHighlighted, bool)
{
    // On shows the curve red and off shows the dim text colour; no box is drawn, so the label's
    // colour alone shows the state.
    auto colour = button.getToggleState() ? col::curve : col::textDim;

    if (shouldDrawButtonAsHighlighted)
        colour = colour.brighter (0.25f);

    drawPixelText (g, button.getButtonText(), button.getLocalBounds(), colour, juce::Justification::centredRight);
}

void BraskoLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPosProportional, float rotaryStartAngle,
                                          float rotaryEndAngle, juce::Slider&)
{
    const float cx = static_cast<float> (x) + 0.5f * static_cast<float> (width);
    const float cy = static_cast<float> (y) + 0.5f * static_cast<float> (height);
    // With an 80 x 80 knob, r = 34; the cap is inset 6 px from the smaller side.
    const float r = 0.5f * juce::jmin (static_cast<float> (width), static_cast<float> (height)) - 6.0f;
    const juce::Rectangle<float> cap { cx - r, cy - r, 2.0f * r, 2.0f * r };

    // A vertical gradient that is lighter at the top of the cap and darker at the bottom.
    g.setGradientFill (juce::ColourGradient (col::capHi, cx, cy - r, col::capLo, cx, cy + r, false));
    g.fillEllipse (cap);

    g.setColour (col::capEdge);
    g.drawEllipse (cap.reduced (0.75f), 1.5f);

    g.setColour (juce::Colour (0x40000000));
    // A translucent black ring drawn at 80 % of the radius.
    g.drawEllipse (cap.reduced (0.2f * r), 2.0f);

    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    // Angles run clockwise from 12 o'clock, hence sin for x and minus cos for y.
    const float sinA = std::sin (angle);
    const float cosA = std::cos (angle);
    const float pointerStart = 0.34f * r;
    // With r = 34, dots sit every 4 px from 11.56 to 27.56, which makes five dots.
    const float pointerEnd = 0.92f * r;

    // A knob under 12 px across gives a negative r, so the end falls before the start and no dots
    // are drawn.
    if (pointerEnd < pointerStart)
        return;

    // Dot centres snap to whole pixels so the squares sit on the pixel grid.
    const auto drawDots = [&] (juce::Colour colour, float size)
    {
        g.setColour (colour);

        for (float t = pointerStart; t <= pointerEnd; t += 4.0f)
        {
            const float px = std::round (cx + t * sinA);
            const float py = std::round (cy - t * cosA);
            g.fillRect (juce::Rectangle<float> (px - 0.5f * size, py - 0.5f * size, size, size));
        }
    };

    // The larger translucent halo goes down first so the solid 4 px dots sit on top of it.
    drawDots (col::tick.withAlpha (static_cast<juce::uint8> (0x59)), 6.0f);
    drawDots (col::tick, 4.0f);
}

//==============================================================================
GraphDisplay::GraphDisplay (SoftClipAudioProcessor& p)
    : audioProcessor (p)
{
    // paint covers the whole bounds with the stretched image, so nothing behind it needs drawing.
    setOpaque (true);
    startTimer (timing::screenTimerMs);
}

GraphDisplay::~GraphDisplay() = default;

void GraphDisplay::mouseDown (const juce::MouseEvent&)
{
    // Each click swaps between 0 (curve view) and 1 (level history).
    mode = mode == 0 ? 1 : 0;
    repaint();
}

void GraphDisplay::timerCallback()
{
    // Taken once and used both for visiting frames and as the next starting point, so no frame is
    // counted twice.
    const auto count = meterCountOf (audioProcessor);

    // The marker follows the input only while the curve view is shown.
    if (mode == 0)
    {
        float peak = 0.0f;
        visitNewFrames (audioProcessor, lastMeterCount, count,
                        [&peak] (const MeterFrame& frame) { peak = juce::jmax (peak, frame.inPeak); });
        // The held peak falls by 10 % per tick unless a newer peak is higher; after 10 quiet ticks
        // it is about 0.35 of its value.
        heldPeak = juce::jmax (heldPeak * 0.9f, peak);
    }

    // Advanced in both views, so returning to the curve view only looks at frames written since
    // the previous tick.
    lastMeterCount = count;

    // Decrements only while the count is positive; reaching zero clears the text and brings back
    // the view label.
    if (overlayTicks > 0 && --overlayTicks == 0)
        overlayText.clear();

    // Repainted on every tick because the history view scrolls even when nothing else changes.
    repaint();
}

void GraphDisplay::paint (juce::Graphics& g)
{
    // A quarter of the component size, at least 8 px. The 298 x 137 screen becomes 74 x 34.
    const int w = juce::jmax (8, getWidth() / 4);
    const int h = juce::jmax (8, getHeight() / 4);

    // A fresh cleared image is drawn for every paint; no state carries over between frames.
    juce::Image image (juce::Image::RGB, w, h, true);

    {
        juce::Graphics imageGraphics (image);
        imageGraphics.fillAll (col::screenBg);

        if (mode == 0)
            drawKneeView (imageGraphics, w, h);
        else
            drawWaveView (imageGraphics, w, h);
    }

    // Low-quality resampling keeps each image pixel as a sharp 4 x 4 block instead of blending it
    // with its neighbours.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImage (image, getLocalBounds().toFloat());

    const int innerHeight = juce::jmax (0, getHeight() - 12);
    const int textHeight = juce::jmin (14, innerHeight);
    // For a 137 px tall screen, the text band runs from y = 117 to 131 and starts 10 px in from
    // each side.
    const juce::Rectangle<int> textArea { 10, 6 + innerHeight - textHeight, juce::jmax (0, getWidth() - 20), textHeight };

    // A knob read-out takes the label's place, left-aligned in white, until its tick count
    // expires.
    if (overlayText.isNotEmpty())
        drawPixelText (g, overlayText, textArea, col::white, juce::Justification::centredLeft);
    else
        drawPixelText (g, mode == 0 ? "KNEE" : "WAVE", textArea, col::textDim, juce::Justification::centredRight);
}

void GraphDisplay::drawKneeView (juce::Graphics& g, int w, int h) const
{
    const float knee = kneeOf (audioProcessor);
    const float postGain = postGainOf (audioProcessor);
    const double t = static_cast<double> (knee);
    const double u = static_cast<double> (1.0f - knee);
    // The output is scaled by the post gain; values above 1 clamp in toRow and flatten against the
    // top row.
    const auto outputRow = [&] (double input) { return toRow (transferCurve (input, t, u) * static_cast<double> (postGain), h); };

    g.setColour (col::grid);

    for (const double m : { 0.25, 0.5, 0.75 })
    {
        dottedColumn (g, toColumn (m, w), h);
        dottedRow (g, toRow (m, h), w);
    }

    g.setColour (col::guide);
    // The vertical guide marks where the input reaches the knee.
    dottedColumn (g, toColumn (t, w), h);

    g.setColour (col::curveDim);
    // The horizontal line marks the output at the knee, the point where the curve leaves the
    // straight line.
    dottedRow (g, toRow (static_cast<double> (knee * postGain), h), w);

    g.setColour (col::curve);
    int previousRow = 0;

    for (int i = 0; i < w; ++i)
    {
        // Dividing by w - 1 makes the last column exactly input 1.0.
        const int row = outputRow (static_cast<double> (i) / static_cast<double> (w - 1));

        if (i == 0)
            g.fillRect (0, row, 1, 1);
        else
            g.fillRect (i, juce::jmin (row, previousRow), 1, std::abs (row - previousRow) + 1);

        previousRow = row;
    }

    float peak = heldPeak;
    const auto count = meterCountOf (audioProcessor);

    // When the held peak has decayed to zero, the newest frame's peak is used instead; count - 1
    // is that frame, and a count of 0 means no frames exist yet.
    if (peak <= 0.0f && count != 0)
        peak = meterFrameAt (audioProcessor, count - 1).inPeak;

    // Peaks above full scale pin the marker to the right edge.
    const double markerInput = static_cast<double> (juce::jlimit (0.0f, 1.0f, peak));
    const int mx = toColumn (markerInput, w);
    const int my = outputRow (markerInput);

    g.setColour (col::curveDim);
    // A dim 3 x 3 square with a white centre pixel, drawn at the input peak's point on the curve.
    g.fillRect (mx - 1, my - 1, 3, 3);
    g.setColour (col::white);
    g.fillRect (mx, my, 1, 1);
}

void GraphDisplay::drawWaveView (juce::Graphics& g, int w, int h) const
{
    g.setColour (col::grid);

    for (const float decibels : { 0.0f, -12.0f, -24.0f, -48.0f })
        dottedRow (g, rowOfDb (decibels, h), w);

    const float knee = kneeOf (audioProcessor);
    const float postGain = postGainOf (audioProcessor);
    const auto count = meterCountOf (audioProcessor);

    // Newest frame in the rightmost column; columns older than the first frame stay empty.
    for (int x = w - 1; x >= 0; --x)
    {
        // The rightmost column has age 1 and shows frame count - 1. With w = 74, column 0 shows
        // the frame 74 back.
        const auto age = static_cast<std::uint32_t> (w - x);

        // When fewer frames exist than columns, the older columns on the left stay empty.
        if (age > count)
            break;

        const auto frame = meterFrameAt (audioProcessor, count - age);
        const int outRow = rowOfDb (levelDb (frame.outPeak), h);

        // An output at the -60 dB floor maps to row h, which is below the image, so no bar is
        // drawn.
        if (outRow < h)
        {
            g.setColour (col::curveDim);
            g.fillRect (x, outRow, 1, h - outRow);
        }

        if (frame.inPeak > knee)
        {
            const int inRow = rowOfDb (levelDb (frame.inPeak), h);
            // The red cap is as tall as the input's row lies above the output's row, and at least
            // 1 px, so any clipping stays visible.
            const int clipped = juce::jmax (1, outRow - inRow);
            g.setColour (col::curve);
            g.fillRect (x, outRow - clipped, 1, clipped);
        }
    }

    g.setColour (col::guide);
    // This guide marks the output level at the knee.
    dottedRow (g, rowOfDb (levelDb (knee * postGain), h), w);

    g.setColour (col::guide.withAlpha (0.4f));
    // The faint line marks the post gain itself, the level the clipped output approaches.
    dottedRow (g, rowOfDb (levelDb (postGain), h), w);
}

//==============================================================================
SoftClipAudioProcessorEditor::SoftClipAudioProcessorEditor (SoftClipAudioProcessor& p)
    : AudioProcessorEditor (p),
      audioProcessor (p),
      screen (p)
{
    // Child components without their own LookAndFeel take the parent's, so this one setting styles
    // the knobs and the toggle.
    setLookAndFeel (&lookAndFeel);

    shellImage = juce::ImageCache::getFromMemory (BinaryData::Brasko_clip_UI_shell_v2_png,
                                                  BinaryData::Brasko_clip_UI_shell_v2_pngSize);

    const auto sheet = juce::ImageCache::getFromMemory (BinaryData::PlemoraBraskoClipcharactersprites3x2_3_png,
                                                        BinaryData::PlemoraBraskoClipcharactersprites3x2_3_pngSize);
    // An undecodable sheet gives a cell of 0, and the frames stay as null images that
    // paintOverChildren skips. Frame i is taken from column i % 3 and row i / 3, so frame 4 is
    // column 1, row 1.
    const int cell = sheet.isValid() ? sheet.getWidth() / sprite::sheetColumns : 0;

    // Scaled once here so that painting never resamples.
    if (cell > 0)
        for (int i = 0; i < numSpriteFrames; ++i)
            spriteFrames[static_cast<size_t> (i)] =
                sheet.getClippedImage ({ cell * (i % sprite::sheetColumns), cell * (i / sprite::sheetColumns), cell, cell })
                    .rescaled (sprite::frameSize, sprite::frameSize, juce::Graphics::highResamplingQuality);

    addAndMakeVisible (screen);

    // Knobs respond to drags in either direction and have no text box; their values only appear in
    // the screen's read-out.
    for (auto* knob : { &inputKnob, &thresholdKnob, &postKnob })
    {
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        addAndMakeVisible (*knob);
    }

    // Off the message thread (a Linux VST3 host builds the editor on its own thread, holding the message
    // manager's lock) an attachment posts its first update instead of making it. The control takes the
    // parameter's value at once, so that posted update finds nothing to change and shows no read-out.
    const auto currentValue = [this] (const char* parameterID)
    {
        // Dereferenced without a check, so each ID passed in must name a parameter in the tree.
        const auto& parameter = *audioProcessor.parameters.getParameter (parameterID);
        // getValue is normalised to 0..1; the slider needs the plain value within the parameter's
        // range.
        return parameter.convertFrom0to1 (parameter.getValue());
    };

    const auto attach = [this, &currentValue] (juce::Slider& knob, const char* parameterID)
    {
        auto attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (audioProcessor.parameters,
                                                                                                  parameterID, knob);
        // Sent with no notification; onValueChange has not been installed yet in any case.
        knob.setValue (currentValue (parameterID), juce::dontSendNotification);
        return attachment;
    };

    inputAttachment = attach (inputKnob, "inputGain");
    postAttachment = attach (postKnob, "post");
    thresholdAttachment = attach (thresholdKnob, "threshold");

    // Installed after the attachments, so their initial updates show no read-out.
    const auto showReadOut = [this] (juce::Slider& knob, const juce::String& label)
    {
        // The knob is captured by reference; the knobs are members, so they outlive their
        // callbacks.
        knob.onValueChange = [this, &knob, label]
        {
            auto text = knob.getTextFromValue (knob.getValue());

            // Collapses the double spaces in the parameter texts, so "-6.0 dB  /  0.50" becomes
            // "-6.0 dB / 0.50".
            while (text.contains ("  "))
                text = text.replace ("  ", " ");

            screen.overlayText = label + " " + text;
            // The read-out lasts 120 screen ticks from the most recent knob move; each move
            // restarts the count.
            screen.overlayTicks = timing::readOutTicks;
            screen.repaint();
        };
    };

    showReadOut (inputKnob, "INPUT");
    showReadOut (thresholdKnob, "THRESH");
    showReadOut (postKnob, "POST");

    trimToggle.setTooltip ("Re-applies the -8.2 dB channel/pan routing gain of a default mixer track before the clip "
                           "stage, so levels match a project that routes through such a track. Leave OFF to null "
                           "bit-exactly against renders made without it.");
    addAndMakeVisible (trimToggle);

    trimAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (audioProcessor.parameters,
                                                                                            "flTrim", trimToggle);
    // A bool parameter counts as on from a value of 0.5 upward.
    trimToggle.setToggleState (currentValue ("flTrim") >= 0.5f, juce::dontSendNotification);

    // Called last, so resized places children that already exist.
    setSize (editorSize::width, editorSize::height);
    startTimer (timing::editorTimerMs);
}

SoftClipAudioProcessorEditor::~SoftClipAudioProcessorEditor()
{
    setLookAndFeel (nullptr);
}

void SoftClipAudioProcessorEditor::resized()
{
    // Fixed rectangles from the layout namespace; the editor is never resized.
    screen.setBounds (layout::screen);
    inputKnob.setBounds (layout::inputKnob);
    thresholdKnob.setBounds (layout::thresholdKnob);
    postKnob.setBounds (layout::postKnob);
    trimToggle.setBounds (layout::trimToggle);
}

float SoftClipAudioProcessorEditor::computeLedLevel() const
{
    const auto count = meterCountOf (audioProcessor);

    // Before any frame exists, the stored level is all there is to show.
    if (count == 0)
        return ledLevel;

    const float knee = kneeOf (audioProcessor);
    const auto newest = meterFrameAt (audioProcessor, count - 1);
    // The level is recomputed from the newest frame at paint time, so a frame that arrives between
    // ticks still lights the LED; ledLevel itself is left unchanged because this method is const.
    return juce::jmax (ledLevelOf (newest, knee), ledLevel);
}

int SoftClipAudioProcessorEditor::computeSpriteFrame() const
{
    const float knee = kneeOf (audioProcessor);
    const float inputDb = static_cast<float> (inputKnob.getValue());
    // Drive is the input gain measured relative to the knee. A knee of 0.5 (about -6 dB) with 0 dB
    // of input gives about 6 dB of drive, which selects frame 1.
    const float drive = inputDb - 20.0f * std::log10 (knee);

    int frame = 0;

    for (const float step : sprite::driveStepsDb)
        if (step < drive)
            ++frame;

    return frame;
}

void SoftClipAudioProcessorEditor::timerCallback()
{
    const float knee = kneeOf (audioProcessor);
    const auto count = meterCountOf (audioProcessor);
    float level = 0.0f;

    // Takes the largest LED level among all frames since the last tick, so a short clip between
    // ticks is not missed.
    visitNewFrames (audioProcessor, lastMeterCount, count, [&level, knee] (const MeterFrame& frame)
                    { level = juce::jmax (level, ledLevelOf (frame, knee)); });

    lastMeterCount = count;

    const float previous = ledLevel;
    // Without new clipping the level decays: 0.5 becomes 0.43 on the next tick.
    ledLevel = juce::jmax (led::holdDecay * previous, level);

    if (std::abs (ledLevel - previous) > led::repaintThreshold)
        repaint (led::glowArea);

    const int frame = computeSpriteFrame();

    // The sprite region is repainted only when the chosen frame changes, which follows the input
    // knob and the threshold parameter.
    if (frame != spriteFrame)
    {
        spriteFrame = frame;
        repaint (layout::mirtoRepaint);
    }
}

void SoftClipAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Black under everything, since the shell image is drawn later, over the children.
    g.fillAll (juce::Colours::black);

    const float level = computeLedLevel();
    // The LED colour runs from dark red toward the curve colour; even a level of 0 mixes in 22 %
    // of it.
    const auto base = juce::Colour (0xff490602).interpolatedWith (col::curve, 0.78f * level + 0.22f);
    const float radius = 0.5f * led::diameter;

    // The gradient runs from 3.5 px above the LED centre to 7 px below it, lightening the upper
    // part of the LED.
    g.setGradientFill (juce::ColourGradient (base.brighter (0.3f), led::centreX, 189.0f,
                                             base.darker (0.4f), led::centreX, 199.5f, false));
    g.fillEllipse (led::centreX - radius, led::centreY - radius, led::diameter, led::diameter);

    const float hotSpot = led::diameter * 0.45f;
    // A 6.3 px hot spot whose opacity goes from 0.1 to 0.9 as the level rises.
    g.setColour (juce::Colour (0xffffd9c0).withAlpha (0.8f * level + 0.1f));
    g.fillEllipse (led::centreX - 0.5f * hotSpot, led::centreY - 0.5f * hotSpot, hotSpot, hotSpot);

    g.setColour (juce::Colours::white.withAlpha (0.35f * level + 0.35f));
    // A small fixed highlight just above and to the left of the centre.
    g.fillEllipse (598.55f, 188.65f, 2.45f, 2.45f);
}

void SoftClipAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    // Set once for both images that follow.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    if (shellImage.isValid())
        g.drawImage (shellImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    // The frame index is recomputed at paint time, so it matches the current knob even before the
    // timer runs; it always lies between 0 and 5, inside the six-entry array.
    const auto& frame = spriteFrames[static_cast<size_t> (computeSpriteFrame())];

    if (frame.isValid())
        g.drawImageAt (frame, sprite::drawX, sprite::drawY);

    const float level = computeLedLevel();
    // The glow radius grows from 14 px when idle to 36 px at full level.
    const float radius = 22.0f * level + 14.0f;

    juce::ColourGradient glow (juce::Colour (0xffff3014).withAlpha (0.5f * level + 0.28f), led::centreX, led::centreY,
                               juce::Colour (0x00ff2000), led::centreX + radius, led::centreY, true);
    // A middle colour stop at 35 % of the radius, between the bright centre and the transparent
    // rim.
    glow.addColour (0.35, col::curve.withAlpha (0.3f * level + 0.12f));

    g.setGradientFill (glow);
    g.fillEllipse (led::centreX - radius, led::centreY - radius, 2.0f * radius, 2.0f * radius);
}

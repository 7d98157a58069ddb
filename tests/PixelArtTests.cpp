#include "EditorTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
juce::Image blankImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true);
}

juce::Image textImage (const juce::String& text, juce::Rectangle<int> area, juce::Justification justification,
                       juce::Colour colour = col::white)
{
    auto image = blankImage (120, 40);
    juce::Graphics g (image);
    drawPixelText (g, text, area, colour, justification);
    return image;
}

// The smallest rectangle holding every pixel that is not fully transparent.
juce::Rectangle<int> litBounds (const juce::Image& image)
{
    const auto transparent = blankImage (image.getWidth(), image.getHeight());
    return differenceBounds (image, transparent);
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    return differenceBounds (a, b).isEmpty();
}
} // namespace

//==============================================================================
// Every dot is a 2 x 2 square on a 12-pixel advance; one dot column is blank between glyphs.
TEST (PixelText, TrimRightPlacedFillsExactlyItsDots)
{
    // Dot rows of T, R, I and M, top row first.
    const std::vector<std::vector<std::string>> glyphs {
        { "#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.." },
        { "####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#" },
        { ".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###." },
        { "#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#" },
    };

    auto image = blankImage (50, 14);
    {
        juce::Graphics g (image);
        drawPixelText (g, "TRIM", { 0, 0, 50, 14 }, col::curve, juce::Justification::centredRight);
    }

    // Cell c starts at x = 4 + 12c; dot k of a row covers x + 2k and x + 2k + 1.
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 50; ++x)
        {
            const int cell = (x - 4) / 12;
            const int dot = ((x - 4) % 12) / 2;
            const bool lit = x >= 4 && dot < 5 && glyphs[(size_t) cell][(size_t) (y / 2)][(size_t) dot] == '#';
            EXPECT_EQ (argbAt (image, x, y), lit ? col::curve.getARGB() : 0u) << x << ", " << y;
        }
}

TEST (PixelText, PlacementFollowsOnlyTheHorizontalFlags)
{
    using J = juce::Justification;

    struct Case
    {
        const char* text;
        juce::Rectangle<int> area;
        int flags;
        juce::Rectangle<int> expectedDots;
    };

    const Case cases[] {
        { "TRIM", { 0, 0, 50, 14 }, J::centredRight, { 4, 0, 46, 14 } },
        { "TRIM", { 0, 0, 50, 14 }, J::topRight, { 4, 0, 46, 14 } },
        { "TRIM", { 10, 20, 51, 14 }, J::centred, { 12, 20, 46, 14 } },      // 2 pixels left, 3 right
        { "TRIM", { 10, 20, 51, 14 }, J::right | J::horizontallyCentred, { 12, 20, 46, 14 } },
        { "TRIM", { 10, 20, 51, 15 }, J::centredLeft, { 10, 20, 46, 14 } },  // odd height: spare row below
        { "TRIM", { 10, 20, 30, 14 }, J::left, { 10, 20, 46, 14 } },         // runs past the right edge
        { "TRIM", { 60, 20, 30, 10 }, J::bottomRight, { 44, 18, 46, 14 } },  // starts left of the area
        { "TRIM", { 10, 10, 30, 14 }, J::horizontallyJustified, { 10, 10, 46, 14 } },
        { "M", { 0, 0, 50, 14 }, J::left, { 0, 0, 10, 14 } },
        { "M M", { 0, 0, 50, 14 }, J::left, { 0, 0, 34, 14 } },              // 12n - 2 wide, blanks included
    };

    for (const auto& c : cases)
        EXPECT_EQ (litBounds (textImage (c.text, c.area, J (c.flags))), c.expectedDots)
            << c.text << " in " << c.area.toString() << " with flags " << c.flags;
}

TEST (PixelText, UpperCasesAndLeavesUnknownCharactersBlank)
{
    const juce::Rectangle<int> area { 0, 0, 100, 14 };
    const auto left = juce::Justification::centredLeft;

    EXPECT_TRUE (sameImage (textImage ("trim", area, left), textImage ("TRIM", area, left)));
    EXPECT_TRUE (sameImage (textImage ("thresh -4.4 dB / 0.60", area, left), textImage ("THRESH -4.4 DB / 0.60", area, left)));

    auto separate = blankImage (120, 40);
    {
        juce::Graphics g (separate);
        drawPixelText (g, "A", { 0, 0, 100, 14 }, col::white, left);
        drawPixelText (g, "B", { 24, 0, 100, 14 }, col::white, left);
    }
    EXPECT_TRUE (sameImage (textImage ("A B", area, left), separate));
    EXPECT_TRUE (sameImage (textImage ("A,B", area, left), separate));

    // A character outside ASCII keeps its cell blank rather than borrowing the glyph of its low byte.
    const auto lWithStroke = juce::String::charToString (static_cast<juce::juce_wchar> (0x141)); // 0x41 is "A"
    EXPECT_TRUE (litBounds (textImage (lWithStroke, area, left)).isEmpty());
    EXPECT_TRUE (sameImage (textImage (lWithStroke + "B", area, left), textImage (" B", area, left)));
}

TEST (PixelText, EmptyTextDrawsNothingButSetsTheColour)
{
    auto image = blankImage (20, 20);
    {
        juce::Graphics g (image);
        g.setColour (col::grid);
        drawPixelText (g, {}, { 0, 0, 20, 14 }, col::curve, juce::Justification::centred);
        EXPECT_TRUE (litBounds (image).isEmpty());
        g.fillRect (0, 0, 1, 1);
    }
    EXPECT_EQ (argbAt (image, 0, 0), col::curve.getARGB());
}

//==============================================================================
namespace
{
juce::Image drawToggle (const juce::String& text, bool on, bool highlighted, bool down)
{
    BraskoLookAndFeel lookAndFeel;
    juce::ToggleButton button (text);
    button.setBounds (0, 0, 50, 14);
    button.setToggleState (on, juce::dontSendNotification);

    auto image = blankImage (50, 14);
    juce::Graphics g (image);
    lookAndFeel.drawToggleButton (g, button, highlighted, down);
    return image;
}
} // namespace

TEST (LookAndFeel, ToggleIsItsLitLabelAlone)
{
    struct Case
    {
        bool on, highlighted, down;
        std::uint32_t colour;
    };

    const Case cases[] {
        { false, false, false, col::textDim.getARGB() },
        { true, false, false, col::curve.getARGB() },
        { true, true, false, 0xffff543fu },  // brightened by 0.25: 255 - 0.8 * (255 - channel), truncated
        { false, true, false, 0xff8b756bu },
        { false, false, true, col::textDim.getARGB() }, // pressing alone changes nothing
        { true, false, true, col::curve.getARGB() },
    };

    for (const auto& c : cases)
    {
        const auto image = drawToggle ("TRIM", c.on, c.highlighted, c.down);
        EXPECT_EQ (litBounds (image), juce::Rectangle<int> (4, 0, 46, 14));
        EXPECT_EQ (argbAt (image, 4, 0), c.colour) << c.on << c.highlighted << c.down;
    }

    EXPECT_TRUE (litBounds (drawToggle ({}, true, true, false)).isEmpty());
}

namespace
{
juce::Image drawKnob (int size, float angle, juce::Slider& slider)
{
    BraskoLookAndFeel lookAndFeel;
    auto image = blankImage (size, size);
    juce::Graphics g (image);
    lookAndFeel.drawRotarySlider (g, 0, 0, size, size, 0.0f, angle, angle, slider);
    return image;
}

juce::Image drawKnob (int size, float angle = 0.0f)
{
    juce::Slider slider;
    return drawKnob (size, angle, slider);
}

void expectTick (const juce::Image& image, juce::Rectangle<int> square)
{
    for (int y = square.getY(); y < square.getBottom(); ++y)
        for (int x = square.getX(); x < square.getRight(); ++x)
            EXPECT_EQ (argbAt (image, x, y), col::tick.getARGB()) << x << ", " << y;
}

// A pixel of the glow only: the cap beside it with the translucent tick laid over it once.
void expectGlowOver (const juce::Image& image, juce::Point<int> glow, juce::Point<int> capBeside)
{
    const auto cap = image.getPixelAt (capBeside.x, capBeside.y);
    const auto expected = cap.overlaidWith (col::tick.withAlpha (static_cast<juce::uint8> (0x59)));
    const auto actual = image.getPixelAt (glow.x, glow.y);
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 1) << glow.toString();
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 1) << glow.toString();
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 1) << glow.toString();
    EXPECT_GT (actual.getRed(), cap.getRed() + 40) << glow.toString();
}
} // namespace

// An 80 x 80 knob pointing up: five dots at (40, 28) up to (40, 12), 4 pixels apart.
TEST (LookAndFeel, KnobPointerOfTheWorkedExample)
{
    const auto image = drawKnob (80);

    for (const int top : { 26, 22, 18, 14, 10 })
        expectTick (image, { 38, top, 4, 4 });

    EXPECT_NE (argbAt (image, 39, 9), col::tick.getARGB());   // no sixth dot
    EXPECT_NE (argbAt (image, 39, 30), col::tick.getARGB());

    // The glow squares reach one pixel beyond the cores: x 37 to 42, down to y 30.
    expectGlowOver (image, { 37, 29 }, { 36, 29 });
    expectGlowOver (image, { 42, 29 }, { 43, 29 });
    expectGlowOver (image, { 37, 30 }, { 37, 31 });
    expectGlowOver (image, { 37, 9 }, { 36, 9 });

    // Neighbouring glow squares overlap by two rows, where the glow is denser.
    EXPECT_GT (image.getPixelAt (37, 25).getRed(), image.getPixelAt (37, 27).getRed());

    // The cap is lighter at the top than at the bottom and dark throughout.
    EXPECT_GT (image.getPixelAt (40, 36).getBrightness(), image.getPixelAt (40, 66).getBrightness());
    EXPECT_LT (image.getPixelAt (40, 66).getRed(), 0x30);
}

TEST (LookAndFeel, KnobPointerTurnsClockwiseAndScalesWithTheKnob)
{
    // A quarter turn points right: dot centres (52, 40) to (68, 40).
    const auto right = drawKnob (80, juce::MathConstants<float>::halfPi);
    for (const int left : { 50, 54, 58, 62, 66 })
        expectTick (right, { left, 38, 4, 4 });

    // A 160-pixel knob has eleven dots on the same 4-pixel pitch: cores from y 13 to 56.
    const auto large = drawKnob (160);
    expectTick (large, { 78, 13, 4, 44 });
    EXPECT_NE (argbAt (large, 79, 12), col::tick.getARGB());
    EXPECT_NE (argbAt (large, 79, 57), col::tick.getARGB());
}

TEST (LookAndFeel, TinyKnobsDrawOneDotOrNone)
{
    // A shorter side of 12 leaves a radius of 0: one glow and one core square at the centre.
    const auto one = drawKnob (12);
    expectTick (one, { 4, 4, 4, 4 });
    EXPECT_EQ (one.getPixelAt (3, 3).getAlpha(), 0x59);
    EXPECT_EQ (one.getPixelAt (2, 2).getAlpha(), 0);

    // Below 12 the radius is negative and no pointer is drawn.
    const auto none = drawKnob (10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_LT (none.getPixelAt (x, y).getRed(), 0x40) << x << ", " << y;
}

TEST (LookAndFeel, KnobIgnoresTheSlidersOwnLook)
{
    juce::Slider plain;
    juce::Slider styled;
    styled.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::lime);
    styled.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::blue);
    styled.setColour (juce::Slider::thumbColourId, juce::Colours::yellow);
    styled.setEnabled (false);

    EXPECT_TRUE (sameImage (drawKnob (80, 1.0f, plain), drawKnob (80, 1.0f, styled)));
}

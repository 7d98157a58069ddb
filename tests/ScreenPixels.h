#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

// Whether each colour channel of `seen` lies within `tolerance` of `drawn`'s.
inline bool channelsWithin (juce::Colour seen, juce::Colour drawn, int tolerance)
{
    return std::abs (seen.getRed() - drawn.getRed()) <= tolerance
        && std::abs (seen.getGreen() - drawn.getGreen()) <= tolerance
        && std::abs (seen.getBlue() - drawn.getBlue()) <= tolerance;
}

// Where the screen's read-out starts in the editor: the top-left dot of its first letter, whose dots
// are two pixels square.
constexpr std::pair<int, int> readOutOrigin { 289, 247 };

// Whether `showsText (x, y)` holds at any dot of the top row of the read-out's first letter: "INPUT"'s
// "I" leaves the first dot dark, "THRESH" and "POST" light it.
template <typename ShowsText>
bool readOutFirstRowShows (ShowsText&& showsText)
{
    const auto [x, y] = readOutOrigin;
    for (int dot = 0; dot < 5; ++dot)
        if (showsText (x + 2 * dot, y))
            return true;
    return false;
}

struct Expected
{
    int column, row;
    juce::Colour colour;
    int tolerance = 0; // a translucent line blended over its own colour may round by one
};

// The screen draws a low-resolution image (74 x 34 at its fixed size) stretched over its bounds.
// The colour of one pixel of that image, read at the middle of its stretched block.
inline juce::Colour imagePixel (const juce::Image& rendered, int column, int row, int w = 74, int h = 34)
{
    const auto x = static_cast<int> ((column + 0.5) * rendered.getWidth() / w);
    const auto y = static_cast<int> ((row + 0.5) * rendered.getHeight() / h);
    return rendered.getPixelAt (x, y);
}

inline void expectPixels (const juce::Image& rendered, const std::vector<Expected>& expected)
{
    for (const auto& e : expected)
    {
        const auto actual = imagePixel (rendered, e.column, e.row);
        EXPECT_TRUE (channelsWithin (actual, e.colour, e.tolerance)) << "image pixel " << e.column << ", " << e.row << " is " << actual.toDisplayString (false)
                           << ", expected " << e.colour.toDisplayString (false);
    }
}

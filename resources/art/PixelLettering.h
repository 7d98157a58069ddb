#pragma once

#include "PixelCanvas.h"

#include <functional>

namespace art
{
// The faceplate's printed lettering: a bold, proportional face seven dots tall with two-dot
// stems, so that even one-pixel dots stay legible at the editor's size. It holds only the
// letters the faceplate prints.
namespace lettering
{
    constexpr int glyphHeight = 7;

    // Width in dots, glyphs one dot apart.
    int widthInDots (const juce::String& text);

    // Calls dot (column, row) for every lit dot of the text, in dot units from its top-left.
    void forEachDot (const juce::String& text, const std::function<void (int, int)>& dot);

    // Plain text, each dot a dotSize x dotSize block of cells.
    void draw (PixelCanvas& canvas, const juce::String& text, int x, int y, int dotSize, juce::Colour colour);

    // Embossed text: a dark drop shadow, then the face whose colour may vary by dot row.
    void drawEmbossed (PixelCanvas& canvas, const juce::String& text, int x, int y, int dotSize,
                       const std::function<juce::Colour (int row)>& face, juce::Colour shadow);
} // namespace lettering
} // namespace art

#pragma once

#include "PixelCanvas.h"

#include <functional>

namespace art
{
// A region of cells, used to fill and to bevel arbitrary shapes the same way.
using Shape = std::function<bool (int x, int y)>;

Shape roundedRect (int x, int y, int w, int h, int radius);

void fill (PixelCanvas& canvas, const juce::Rectangle<int>& area, const Shape& shape,
           const std::function<juce::Colour (int x, int y)>& colourAt);

// Lights the upper-left edge and shades the lower-right edge of a shape, `width` cells deep.
// A raised shape catches the light on its upper-left edge; a recessed one on its lower-right.
void bevel (PixelCanvas& canvas, const juce::Rectangle<int>& area, const Shape& shape, int width,
            juce::Colour light, juce::Colour dark, bool raised);

// Colours the cells of the shape that touch its outside.
void edge (PixelCanvas& canvas, const juce::Rectangle<int>& area, const Shape& shape, juce::Colour c);
} // namespace art

/*
 * Builds shapes as predicates over cell coordinates and paints them. fill, bevel and edge each
 * scan a caller-given rectangle and ask the shape about every cell in it, so the area only bounds
 * the work and has to cover the shape for all of it to be painted. The shape itself is still asked
 * about cells outside the area when neighbours are probed.
 */
#include "Shapes.h"

namespace art
{
Shape roundedRect (int x, int y, int w, int h, int radius)
{
    return [=] (int px, int py)
    {
        if (px < x || py < y || px >= x + w || py >= y + h)
            return false;

        // Only the corners are round: measure from the nearest point of the inner rectangle.
        const auto fx = (float) px + 0.5f, fy = (float) py + 0.5f;
        // Example with x 0, w 10 and radius 3: corner cell (0, 0) has its centre at (0.5, 0.5),
        // offsets of 2.5 each, and 12.5 > 9, so it lies outside.
        const auto dx = fx - juce::jlimit ((float) (x + radius), (float) (x + w - radius), fx);
        const auto dy = fy - juce::jlimit ((float) (y + radius), (float) (y + h - radius), fy);
        return dx * dx + dy * dy <= (float) (radius * radius);
    };
}

void fill (PixelCanvas& canvas, const juce::Rectangle<int>& area, const Shape& shape,
           const std::function<juce::Colour (int x, int y)>& colourAt)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (shape (x, y))
                canvas.set (x, y, colourAt (x, y));
}

void bevel (PixelCanvas& canvas, const juce::Rectangle<int>& area, const Shape& shape, int width,
            juce::Colour light, juce::Colour dark, bool raised)
{
    const auto upperLeft = raised ? light : dark;
    const auto lowerRight = raised ? dark : light;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            if (! shape (x, y))
                continue;

            // Steps diagonally outward one cell at a time and stops at the first step that leaves
            // the shape. The upper-left test comes first, so a thin part near both edges takes the
            // upper-left colour.
            for (int k = 1; k <= width; ++k)
            {
                if (! shape (x - k, y - k)) { canvas.set (x, y, upperLeft); break; }
                if (! shape (x + k, y + k)) { canvas.set (x, y, lowerRight); break; }
            }
        }
}

void edge (PixelCanvas& canvas, const juce::Rectangle<int>& area, const Shape& shape, juce::Colour c)
{
    // A cell counts as border when any of its four neighbours is outside the shape, even a
    // neighbour beyond the area.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (shape (x, y) && (! shape (x - 1, y) || ! shape (x + 1, y) || ! shape (x, y - 1) || ! shape (x, y + 1)))
                canvas.set (x, y, c);
}
} // namespace art

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace art
{
// A grid of square "art pixels". Everything is drawn cell by cell and only enlarged when
// rendered, so the result stays crisp pixel art at any integer scale.
class PixelCanvas
{
public:
    PixelCanvas (int widthInCells, int heightInCells);

    int getWidth() const noexcept  { return width; }
    int getHeight() const noexcept { return height; }

    bool contains (int x, int y) const noexcept { return x >= 0 && y >= 0 && x < width && y < height; }
    juce::Colour get (int x, int y) const;
    bool isFilled (int x, int y) const { return get (x, y).getAlpha() != 0; }
    void set (int x, int y, juce::Colour c);

    void fillRect (int x, int y, int w, int h, juce::Colour c);
    void fillEllipse (float cx, float cy, float rx, float ry, juce::Colour c);
    void drawLine (int x0, int y0, int x1, int y1, juce::Colour c);

    // Calls fn (x, y) for every cell whose centre lies inside the ellipse.
    template <typename Fn>
    void forEachInEllipse (float cx, float cy, float rx, float ry, Fn&& fn) const
    {
        for (int y = (int) std::floor (cy - ry); y <= (int) std::ceil (cy + ry); ++y)
            for (int x = (int) std::floor (cx - rx); x <= (int) std::ceil (cx + rx); ++x)
            {
                const auto nx = ((float) x + 0.5f - cx) / rx;
                const auto ny = ((float) y + 0.5f - cy) / ry;

                if (nx * nx + ny * ny <= 1.0f && contains (x, y))
                    fn (x, y, nx, ny);
            }
    }

    // Gives every empty cell that touches a filled one (4-neighbourhood) the colour c.
    void outline (juce::Colour c);

    // Copies the filled cells of another canvas on top of this one, offset by (dx, dy).
    void stamp (const PixelCanvas& other, int dx, int dy);

    // Each cell becomes a cellSize x cellSize block of the image at (x0, y0) + cell * cellSize.
    void renderInto (juce::Image& image, int x0, int y0, int cellSize) const;

private:
    int width, height;
    std::vector<juce::Colour> cells;
};

// Position-stable noise in 0..1, so the art is the same on every run.
float hashNoise (int x, int y, int seed);

// 4 x 4 ordered dither: true on a fraction t of the cells.
bool ditherOn (int x, int y, float t);

// Picks a colour from a dark-to-light ramp for a value t in 0..1, dithering between neighbours.
juce::Colour pickFromRamp (const std::vector<juce::Colour>& ramp, float t, int x, int y);

// The same in flat bands, with a checkerboard only along the band edges: cel shading.
juce::Colour pickBand (const std::vector<juce::Colour>& ramp, float t, int x, int y);

// Lambert-ish light for a point on a sphere seen from the front, lit from the upper left.
float sphereLight (float nx, float ny);
} // namespace art

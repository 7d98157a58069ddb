/*
 * Implements the cell grid that all the art is painted on, plus shared shading helpers. Drawing
 * calls write through set, which drops any cell outside the grid, so shapes may overhang the
 * edges. renderInto is the only step that touches a juce::Image, enlarging each cell into a square
 * block. The free functions turn positions and 0..1 values into repeatable choices: hashNoise for
 * speckle, ditherOn and the two ramp pickers for shading, and sphereLight for domed parts.
 */
#include "PixelCanvas.h"

namespace art
{
// Every cell starts as a default juce::Colour, transparent black, so isFilled is false until
// something is set.
PixelCanvas::PixelCanvas (int widthInCells, int heightInCells)
    : width (widthInCells), height (heightInCells),
      cells ((size_t) (widthInCells * heightInCells), juce::Colour())
{
}

juce::Colour PixelCanvas::get (int x, int y) const
{
    // Reading outside the grid returns the same transparent colour as an empty cell, which lets
    // outline and stamp probe neighbours past the border.
    return contains (x, y) ? cells[(size_t) (y * width + x)] : juce::Colour();
}

void PixelCanvas::set (int x, int y, juce::Colour c)
{
    if (contains (x, y))
        cells[(size_t) (y * width + x)] = c;
}

// A zero or negative w or h draws nothing; the parts beyond the grid are clipped by set.
void PixelCanvas::fillRect (int x, int y, int w, int h, juce::Colour c)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            set (i, j, c);
}

void PixelCanvas::fillEllipse (float cx, float cy, float rx, float ry, juce::Colour c)
{
    forEachInEllipse (cx, cy, rx, ry, [&] (int x, int y, float, float) { set (x, y, c); });
}

// Integer Bresenham line that includes both endpoints; dy is kept negative so one error term
// serves every direction. Example from (0, 0) to (2, 1): dx 2, dy -1, err 1, and the cells set are
// (0, 0), (1, 1), (2, 1).
void PixelCanvas::drawLine (int x0, int y0, int x1, int y1, juce::Colour c)
{
    const int dx = std::abs (x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs (y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;

    for (;;)
    {
        set (x0, y0, c);

        if (x0 == x1 && y0 == y1)
            break;

        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

void PixelCanvas::outline (juce::Colour c)
{
    // The snapshot is taken before painting, so cells coloured by this pass do not count as filled
    // and the outline stays one cell thick.
    const auto filled = cells;
    auto wasFilled = [&] (int x, int y)
    {
        return contains (x, y) && filled[(size_t) (y * width + x)].getAlpha() != 0;
    };

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (! wasFilled (x, y)
                && (wasFilled (x - 1, y) || wasFilled (x + 1, y) || wasFilled (x, y - 1) || wasFilled (x, y + 1)))
                set (x, y, c);
}

// Only the filled cells of other are copied, so its transparent cells leave this canvas as it was;
// cells that land outside are dropped by set.
void PixelCanvas::stamp (const PixelCanvas& other, int dx, int dy)
{
    for (int y = 0; y < other.height; ++y)
        for (int x = 0; x < other.width; ++x)
            if (other.isFilled (x, y))
                set (x + dx, y + dy, other.get (x, y));
}

void PixelCanvas::renderInto (juce::Image& image, int x0, int y0, int cellSize) const
{
    // x0 and y0 may be negative or push blocks past the image; each pixel is checked below and
    // only those inside the image are written.
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto c = get (x, y);

            for (int j = 0; j < cellSize; ++j)
                for (int i = 0; i < cellSize; ++i)
                {
                    const int px = x0 + x * cellSize + i, py = y0 + y * cellSize + j;

                    if (px >= 0 && py >= 0 && px < image.getWidth() && py < image.getHeight())
                        pixels.setPixelColour (px, py, c);
                }
        }
}

// Mixes position and seed into an integer hash and scales its low 16 bits to 0..1, so the same (x,
// y, seed) always gives the same value.
float hashNoise (int x, int y, int seed)
{
    auto h = (uint32_t) x * 374761393u + (uint32_t) y * 668265263u + (uint32_t) seed * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (float) (h & 0xffffu) / 65535.0f;
}

bool ditherOn (int x, int y, float t)
{
    static constexpr int bayer[4][4] = { { 0, 8, 2, 10 }, { 12, 4, 14, 6 }, { 3, 11, 1, 9 }, { 15, 7, 13, 5 } };
    // Compares 16 t with the matrix entry plus a half: t 0 lights no cell, t 1 lights all 16, and
    // t 0.5 lights the 8 cells whose entries are 0 to 7.
    return t * 16.0f > (float) bayer[y & 3][x & 3] + 0.5f;
}

juce::Colour pickFromRamp (const std::vector<juce::Colour>& ramp, float t, int x, int y)
{
    // t is clamped and placed between ramp entries; index stops at size - 2 so t 1 lands on the
    // last pair with fraction 1. Example with six colours and t 0.5: scaled 2.5, index 2, half the
    // cells take colour 3 and the rest colour 2. The ramp must hold at least two colours.
    const auto scaled = juce::jlimit (0.0f, 1.0f, t) * (float) (ramp.size() - 1);
    const auto index = juce::jmin ((int) scaled, (int) ramp.size() - 2);
    return ditherOn (x, y, scaled - (float) index) ? ramp[(size_t) index + 1] : ramp[(size_t) index];
}

juce::Colour pickBand (const std::vector<juce::Colour>& ramp, float t, int x, int y)
{
    const auto scaled = juce::jlimit (0.0f, 1.0f, t) * (float) (ramp.size() - 1);
    const auto index = juce::jmin ((int) scaled, (int) ramp.size() - 2);
    const auto frac = scaled - (float) index;
    // Fractions above 0.62 take the upper colour outright and those below 0.38 the lower; in
    // between, a checkerboard on x + y mixes them, so only a narrow seam is dithered.
    const auto upper = frac > 0.62f || (frac > 0.38f && ((x + y) & 1) == 0);
    return upper ? ramp[(size_t) index + 1] : ramp[(size_t) index];
}

float sphereLight (float nx, float ny)
{
    // nz rebuilds the facing part of a unit normal, clamped to zero at and past the rim. The dot
    // product with the fixed light is lifted by 0.15 ambient and clamped, so the centre (0, 0)
    // gives 0.15 + 0.85 x 0.66, about 0.71.
    const auto nz = std::sqrt (juce::jmax (0.0f, 1.0f - nx * nx - ny * ny));
    constexpr float lx = -0.45f, ly = -0.6f, lz = 0.66f;
    return juce::jlimit (0.0f, 1.0f, 0.15f + 0.85f * (nx * lx + ny * ly + nz * lz));
}
} // namespace art

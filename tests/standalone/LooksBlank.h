#pragma once

// One rule for "blank", shared by the window probe (a window's editor area) and the editor check
// (the offscreen drawing the window is compared with).

// Blank to a person: all but a few stray pixels (a border line, say) in the centre's colour.
// `colourAt (x, y)` gives the colour of the area's pixel (x, y), as any type with ==.
template <typename ColourAt>
bool looksBlank (int width, int height, ColourAt&& colourAt)
{
    const auto centre = colourAt (width / 2, height / 2);
    long others = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (! (colourAt (x, y) == centre))
                ++others;
    return others * 100 < (long) width * height;
}

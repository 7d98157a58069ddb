#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The pixels of a window as the X server shows them, embedded child windows included.
struct WindowPixels
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb; // 0x00RRGGBB, row by row

    std::uint32_t at (int x, int y) const { return rgb[static_cast<std::size_t> (y * width + x)]; }
};

// Empty when the window cannot be read (not mapped yet, or no display).
WindowPixels captureWindow (void* nativeWindowHandle);

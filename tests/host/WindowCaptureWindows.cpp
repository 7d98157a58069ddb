#include "WindowCapture.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// Reads the window's client area from the screen, where the plug-in's child window shows inside it.
// JUCE's Windows windows hold their repaints until the display's next vertical blank, which Wine on
// a virtual display never reports; so every window of the tree first paints what it holds now.
WindowPixels captureWindow (void* nativeWindowHandle)
{
    const auto window = static_cast<HWND> (nativeWindowHandle);
    RECT client {};
    if (window == nullptr || ! IsWindowVisible (window) || ! GetClientRect (window, &client))
        return {};

    RedrawWindow (window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);

    POINT origin { 0, 0 };
    ClientToScreen (window, &origin);
    const int width = client.right - client.left, height = client.bottom - client.top;

    HDC screen = GetDC (nullptr);
    HDC memory = CreateCompatibleDC (screen);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection (screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    WindowPixels pixels;

    if (bitmap != nullptr)
    {
        const auto previous = SelectObject (memory, bitmap);

        if (BitBlt (memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY))
        {
            const auto* row = static_cast<const std::uint32_t*> (bits);
            pixels = { width, height, {} };
            for (std::size_t i = 0, n = static_cast<std::size_t> (width * height); i < n; ++i)
                pixels.rgb.push_back (row[i] & 0xffffffu);
        }

        SelectObject (memory, previous);
        DeleteObject (bitmap);
    }

    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    return pixels;
}

/*
 * Reads an X11 window's pixels over its own display connection: it checks that the window is
 * viewable, grabs the whole window as one ZPixmap image and copies each pixel's low 24 bits, row
 * by row, into WindowPixels. unique_ptr deleters release the connection and the image on every
 * return. A missing display, a null handle, an unmapped window or a failed grab gives an empty
 * result.
 */
#include "WindowCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <memory>

WindowPixels captureWindow (void* nativeWindowHandle)
{
    const std::unique_ptr<Display, decltype (&XCloseDisplay)> display (XOpenDisplay (nullptr), &XCloseDisplay);
    if (display == nullptr || nativeWindowHandle == nullptr)
        return {};

    // The handle carries the X window id as an integer inside a pointer, so it comes back through
    // uintptr_t.
    const auto window = static_cast<::Window> (reinterpret_cast<std::uintptr_t> (nativeWindowHandle));
    XWindowAttributes attributes {};
    // XGetImage needs a viewable window, so anything else returns empty here.
    if (XGetWindowAttributes (display.get(), window, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};

    struct ImageDeleter
    {
        void operator() (XImage* image) const { XDestroyImage (image); } // a macro, so no function pointer
    };

    const std::unique_ptr<XImage, ImageDeleter> image (XGetImage (display.get(), window, 0, 0,
                                                                  static_cast<unsigned> (attributes.width),
                                                                  static_cast<unsigned> (attributes.height),
                                                                  AllPlanes, ZPixmap));
    if (image == nullptr)
        return {};

    WindowPixels pixels { attributes.width, attributes.height, {} };
    pixels.rgb.reserve (static_cast<std::size_t> (pixels.width * pixels.height));

    // XGetPixel gives each pixel in the image's own format; the mask drops the bits above the low
    // 24.
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            pixels.rgb.push_back (static_cast<std::uint32_t> (XGetPixel (image.get(), x, y)) & 0xffffffu);

    return pixels;
}

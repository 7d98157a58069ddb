// Looks at an application's window the way a person does: waits, within one deadline, until a
// window with the given title is shown at its final size with its editor area painted, and its
// picture has stayed the same for a time a person would see; saves that picture as a PNG. It also
// checks that the window takes part in WM_DELETE_WINDOW, through which a window manager closes it.
//
// usage: WindowProbe <title> <timeout seconds> <screenshot.png> <width> <height>
//                    <editor x> <editor y> <editor width> <editor height>
// Prints what it sees whenever that changes, each line with the time since it started. Ends with
// "settled: window 0x..." and exit 0; or, at the deadline, with what was not reached, the last
// picture saved, and exit 1.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include "LooksBlank.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

struct Area
{
    int x = 0, y = 0, width = 0, height = 0;
};

struct Picture
{
    Window window = 0; // pictures of two windows never agree, however alike
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    bool operator== (const Picture& other) const
    {
        return window == other.window && width == other.width && height == other.height && rgb == other.rgb;
    }

    bool isBlankWithin (Area area) const
    {
        return looksBlank (area.width, area.height, [&] (int x, int y) {
            const auto* pixel = &rgb[3 * (size_t) ((area.y + y) * width + area.x + x)];
            return std::array<unsigned char, 3> { pixel[0], pixel[1], pixel[2] };
        });
    }
};

std::string textProperty (Display* display, Window window, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string text;

    if (XGetWindowProperty (display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &remaining, &data) == Success
        && data != nullptr)
    {
        if (format == 8)
            text.assign (reinterpret_cast<char*> (data), count);
        XFree (data);
    }
    return text;
}

// Window managers read the title from _NET_WM_NAME or WM_NAME, in either encoding (STRING or UTF8_STRING).
std::string titleOf (Display* display, Window window)
{
    const auto title = textProperty (display, window, XInternAtom (display, "_NET_WM_NAME", False));
    return title.empty() ? textProperty (display, window, XA_WM_NAME) : title;
}

// The first viewable window with this title, searched from the root down.
Window findWindow (Display* display, Window parent, const std::string& title)
{
    Window root = 0, parentOfParent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) == 0)
        return 0;

    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;

        found = titleOf (display, children[i]) == title ? children[i] : findWindow (display, children[i], title);
    }

    if (children != nullptr)
        XFree (children);
    return found;
}

Picture capture (Display* display, Window window)
{
    Picture picture;
    picture.window = window;
    XWindowAttributes attributes;
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return picture;

    XImage* image = XGetImage (display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return picture;

    auto channel = [] (unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        return (unsigned char) (((pixel >> shift) & mask) * 255 / (mask == 0 ? 1 : mask));
    };

    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.rgb.reserve ((size_t) (picture.width * picture.height * 3));
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            const auto pixel = XGetPixel (image, x, y);
            picture.rgb.push_back (channel (pixel, image->red_mask));
            picture.rgb.push_back (channel (pixel, image->green_mask));
            picture.rgb.push_back (channel (pixel, image->blue_mask));
        }

    XDestroyImage (image);
    return picture;
}

bool writePng (const Picture& picture, const char* path)
{
    FILE* file = std::fopen (path, "wb");
    if (file == nullptr)
        return false;

    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;
    bool written = false;

    if (info != nullptr && setjmp (png_jmpbuf (png)) == 0)
    {
        png_init_io (png, file);
        png_set_IHDR (png, info, (png_uint_32) picture.width, (png_uint_32) picture.height, 8, PNG_COLOR_TYPE_RGB,
                      PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info (png, info);
        for (int y = 0; y < picture.height; ++y)
            png_write_row (png, picture.rgb.data() + (size_t) (y * picture.width * 3));
        png_write_end (png, nullptr);
        written = true;
    }

    png_destroy_write_struct (&png, &info);
    return std::fclose (file) == 0 && written;
}

bool acceptsDeleteWindow (Display* display, Window window, Atom deleteWindow)
{
    Atom* protocols = nullptr;
    int count = 0;
    bool found = false;
    if (XGetWMProtocols (display, window, &protocols, &count) != 0)
    {
        for (int i = 0; i < count; ++i)
            found = found || protocols[i] == deleteWindow;
        XFree (protocols);
    }
    return found;
}

long millisecondsSince (Clock::time_point start)
{
    return (long) std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
}

std::string windowId (Window window)
{
    char id[32];
    std::snprintf (id, sizeof id, "0x%lx", window);
    return id;
}
} // namespace

int main (int argc, char** argv)
{
    // Lines reach a log in the order they happened, even when the probe is ended.
    std::setvbuf (stdout, nullptr, _IOLBF, 0);
    const auto start = Clock::now();
    auto say = [start] (const std::string& what) { std::printf ("WindowProbe %ld ms: %s\n", millisecondsSince (start), what.c_str()); };

    if (argc != 10)
    {
        say ("usage: WindowProbe <title> <timeout seconds> <screenshot.png> <width> <height> <editor x> <editor y> <editor width> <editor height>");
        return 1;
    }

    const std::string title = argv[1];
    const int timeoutSeconds = std::atoi (argv[2]);
    const auto deadline = start + std::chrono::seconds (timeoutSeconds);
    const char* screenshotPath = argv[3];
    const int width = std::atoi (argv[4]), height = std::atoi (argv[5]);
    const Area editor { std::atoi (argv[6]), std::atoi (argv[7]), std::atoi (argv[8]), std::atoi (argv[9]) };
    const auto size = std::to_string (width) + " x " + std::to_string (height);
    // A picture shown this long unchanged is one a person sees, and so the window's verdict.
    constexpr auto settleTime = std::chrono::seconds (1);

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        say ("cannot open the X display");
        return 1;
    }

    // Windows come and go between two requests (a framework may replace a window it has just made):
    // a request about a window that has gone fails, and the next look starts afresh, instead of
    // Xlib's default handler ending the probe.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    // A window may be mapped small and resized later, and it paints after that. Every look checks all
    // of it again, so a window that shrinks, vanishes or changes again is waited for again.
    Window window = 0, lastSeen = 0;
    Picture picture;
    auto unchangedSince = start;
    std::string state;

    for (;;)
    {
        window = findWindow (display, DefaultRootWindow (display), title);
        auto next = window != 0 ? capture (display, window) : Picture {};
        if (! (next == picture))
            unchangedSince = Clock::now();
        picture = std::move (next);

        if (window != 0 && window != lastSeen)
            say ("window " + windowId (window) + " \"" + title + "\" appeared");
        lastSeen = window != 0 ? window : lastSeen;

        std::string now;
        if (window == 0)
            now = lastSeen != 0 ? "the window has gone" : "no window titled \"" + title + "\" has appeared";
        else if (picture.width == 0)
            now = "the window cannot be read";
        else if (picture.width != width || picture.height != height)
            now = "the window is " + std::to_string (picture.width) + " x " + std::to_string (picture.height) + ", not " + size;
        else if (picture.isBlankWithin (editor))
            now = "the window is " + size + ", its editor area still blank";
        else if (Clock::now() - unchangedSince < settleTime)
            now = "the window is " + size + " and painted, its picture not yet unchanged for 1 s";
        else
            break;

        if (now != state)
            say (state = now);

        if (Clock::now() > deadline)
        {
            // Saved to show what the window showed last.
            if (picture.width > 0)
                writePng (picture, screenshotPath);
            say ("not ready after " + std::to_string (timeoutSeconds) + " s: " + state);
            return 1;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (window != 0 ? 100 : 50));
    }

    say ("settled: window " + windowId (window) + " at " + size + ", its picture unchanged for "
         + std::to_string (std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - unchangedSince).count()) + " ms");
    if (! writePng (picture, screenshotPath))
    {
        say (std::string ("cannot write ") + screenshotPath);
        return 1;
    }

    if (! acceptsDeleteWindow (display, window, XInternAtom (display, "WM_DELETE_WINDOW", False)))
    {
        say ("the window does not take part in WM_DELETE_WINDOW");
        return 1;
    }

    XCloseDisplay (display);
    return 0;
}

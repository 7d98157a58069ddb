// Looks at an application's window the way a person does: waits, within one deadline, until a
// window with the given title is shown at least at the given size and its picture has settled, and
// saves that picture as a PNG. It also checks that the window takes part in WM_DELETE_WINDOW,
// through which a window manager closes it.
//
// usage: WindowProbe <title> <timeout seconds> <screenshot.png> <minimum width> <minimum height>
// Prints the window's id ("settled: window 0x...") and exits 0 when all of that worked; otherwise
// prints which of it was not reached, with the last size and state seen, and exits 1.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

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

struct Picture
{
    Window window = 0; // pictures of two windows never agree, however alike
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    bool operator== (const Picture& other) const
    {
        return window == other.window && width == other.width && height == other.height && rgb == other.rgb;
    }

    // Blank to a person: all but a few stray pixels (a border line, say) in the centre's colour.
    bool isBlank() const
    {
        const auto pixels = rgb.size() / 3;
        const auto centre = 3 * (size_t) ((height / 2) * width + width / 2);
        size_t others = 0;
        for (size_t i = 0; i < rgb.size(); i += 3)
            if (rgb[i] != rgb[centre] || rgb[i + 1] != rgb[centre + 1] || rgb[i + 2] != rgb[centre + 2])
                ++others;
        return others * 100 < pixels;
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

int fail (const std::string& why)
{
    std::fprintf (stderr, "WindowProbe: %s\n", why.c_str());
    return 1;
}

long millisecondsSince (Clock::time_point start)
{
    return (long) std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 6)
        return fail ("usage: WindowProbe <title> <timeout seconds> <screenshot.png> <minimum width> <minimum height>");

    const std::string title = argv[1];
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds (std::atoi (argv[2]));
    const char* screenshotPath = argv[3];
    const int minimumWidth = std::atoi (argv[4]), minimumHeight = std::atoi (argv[5]);

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return fail ("cannot open the X display");

    // Windows come and go between two requests (a framework may replace a window it has just made):
    // a request about a window that has gone fails, and the next look starts afresh, instead of
    // Xlib's default handler ending the probe.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    // A window may be mapped small and resized later, and it paints after that. Every look starts
    // afresh, so a window that shrinks, vanishes or changes again is waited for again.
    Window window = 0;
    Picture picture, previous;
    std::string state;
    bool appeared = false, grown = false;

    for (;;)
    {
        window = findWindow (display, DefaultRootWindow (display), title);
        previous = std::move (picture);
        picture = window != 0 ? capture (display, window) : Picture {};
        const bool bigEnough = picture.width >= minimumWidth && picture.height >= minimumHeight;

        if (window != 0 && ! appeared)
            std::printf ("window 0x%lx \"%s\" appeared after %ld ms\n", window, title.c_str(), millisecondsSince (start));
        if (bigEnough && ! grown)
            std::printf ("window at %d x %d after %ld ms\n", picture.width, picture.height, millisecondsSince (start));
        appeared = appeared || window != 0;
        grown = grown || bigEnough;

        const auto size = std::to_string (picture.width) + " x " + std::to_string (picture.height);

        if (window == 0)
            state = appeared ? "the window had gone" : "no window titled \"" + title + "\" had appeared";
        else if (picture.width == 0)
            state = "the window could not be read";
        else if (! bigEnough)
            state = "the window was " + size + ", smaller than " + argv[4] + " x " + argv[5];
        else if (picture.isBlank())
            state = "the window, at " + size + ", was still blank";
        else if (! (picture == previous))
            state = "the window's picture, at " + size + ", was still changing";
        else
            break;

        if (Clock::now() > deadline)
        {
            // Saved to show what the window showed last.
            if (picture.width > 0)
                writePng (picture, screenshotPath);
            return fail ("not ready after " + std::string (argv[2]) + " s: " + state);
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (window != 0 ? 250 : 50));
    }

    std::printf ("settled: window 0x%lx at %d x %d after %ld ms\n", window, picture.width, picture.height, millisecondsSince (start));
    if (! writePng (picture, screenshotPath))
        return fail (std::string ("cannot write ") + screenshotPath);

    const Atom deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
    if (! acceptsDeleteWindow (display, window, deleteWindow))
        return fail ("the window does not take part in WM_DELETE_WINDOW");

    XCloseDisplay (display);
    return 0;
}

// Looks at an application's window the way a person does: waits for a window with the given title
// to appear, waits until its picture has settled and saves that picture as a PNG. It also checks
// that the window takes part in WM_DELETE_WINDOW, through which a window manager closes it.
//
// usage: WindowProbe <title> <timeout seconds> <screenshot.png> <minimum width> <minimum height>
// Prints the window's id ("window 0x...") and exits 0 when all of that worked; otherwise prints
// why and exits 1.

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
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    bool operator== (const Picture& other) const { return width == other.width && height == other.height && rgb == other.rgb; }

    bool isOneColour() const
    {
        for (size_t i = 3; i < rgb.size(); ++i)
            if (rgb[i] != rgb[i % 3])
                return false;
        return true;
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
    const auto deadline = Clock::now() + std::chrono::seconds (std::atoi (argv[2]));
    const char* screenshotPath = argv[3];
    const int minimumWidth = std::atoi (argv[4]), minimumHeight = std::atoi (argv[5]);
    const auto start = Clock::now();

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return fail ("cannot open the X display");

    Window window = 0;
    while ((window = findWindow (display, DefaultRootWindow (display), title)) == 0)
    {
        if (Clock::now() > deadline)
            return fail ("no window titled \"" + title + "\" appeared");
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    std::printf ("window 0x%lx \"%s\" appeared after %ld ms\n", window, title.c_str(), millisecondsSince (start));

    // Painting happens after the window appears: wait until two pictures a moment apart agree.
    Picture picture = capture (display, window), previous;
    const auto settled = [&] { return picture == previous && ! picture.isOneColour(); };
    while (! settled() && Clock::now() < deadline)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (250));
        previous = picture;
        picture = capture (display, window);
    }

    // Saved either way, to show what the window showed.
    if (! writePng (picture, screenshotPath))
        return fail (std::string ("cannot write ") + screenshotPath);
    if (! settled())
        return fail (std::string (picture.isOneColour() ? "the window still showed a single colour" : "the window's picture was still changing")
                     + " " + argv[2] + " s after the start");
    std::printf ("picture of %d x %d settled after %ld ms\n", picture.width, picture.height, millisecondsSince (start));

    if (picture.width < minimumWidth || picture.height < minimumHeight)
        return fail ("the window is smaller than " + std::to_string (minimumWidth) + " x " + std::to_string (minimumHeight));

    const Atom deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
    if (! acceptsDeleteWindow (display, window, deleteWindow))
        return fail ("the window does not take part in WM_DELETE_WINDOW");

    XCloseDisplay (display);
    return 0;
}

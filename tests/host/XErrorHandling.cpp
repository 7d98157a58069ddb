#include <X11/Xlib.h>

// Hosts on Linux keep X errors from ending the process, and so does this one: Xlib's default
// handler exits on the first error, and without a window manager some of the atoms that the
// framework sets on its windows do not exist. Neither the framework (outside a standalone
// application) nor the plug-in installs a handler of its own.
namespace
{
const auto previousHandler = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
} // namespace

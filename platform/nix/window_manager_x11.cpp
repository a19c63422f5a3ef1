/*
 * Reads properties of the X11 root window to tell whether a window manager is running and whether
 * it can maximise, and draws a border round a window that has no frame. Everything goes through
 * Qt's own display connection; without one, a window manager is taken to be present and able to
 * maximise.
 */
#include "platform/window_manager.h"

#include <QGuiApplication>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace velmora {

namespace {

// The window a window's _NET_SUPPORTING_WM_CHECK names, or None. No error handler is needed:
// asking about a window that is gone only fails the request.
::Window checkWindowOf(Display* display, ::Window window, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    ::Window named = None;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && type == XA_WINDOW && format == 32 && count == 1) {
        // Xlib hands out format 32 items as unsigned long, 8 bytes each on 64-bit Linux, so
        // reading them as 32-bit values would be wrong.
        named = static_cast<::Window>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return named;
}

int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

bool windowManagerRuns() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 == nullptr || x11->display() == nullptr) {
        return true;
    }
    Display* display = x11->display();
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const ::Window named = checkWindowOf(display, DefaultRootWindow(display), check);
    if (named == None) {
        return false;
    }
    // A window manager that was killed leaves the root's property behind: its check window,
    // gone with it, no longer names itself.
    XSync(display, False);
    // The sync above lets errors of earlier requests reach the previous handler. From here the
    // window asked about may be gone, and Xlib's default handler would end the program.
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(ignoreErrors);
    // If the root names window 0x400001, that window's own property must name 0x400001 too.
    const bool live = checkWindowOf(display, named, check) == named;
    // Brings in any error still outstanding before the previous handler returns.
    XSync(display, False);
    XSetErrorHandler(previous);
    return live;
}

bool windowManagerIgnoresMaximised() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    // Not on X11 (Wayland, offscreen): the system maximises.
    if (x11 != nullptr && x11->display() != nullptr && windowManagerRuns()) {
        Display* display = x11->display();
        const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
        const Atom wanted[2] = {XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                                XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        int found = 0;
        // The length counts 32-bit units, so up to 4096 atoms are read.
        if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False,
                               XA_ATOM, &type, &format, &count, &after, &data) == Success &&
            data != nullptr && format == 32) {
            const auto* atoms = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count; ++i) {
                found += atoms[i] == wanted[0] || atoms[i] == wanted[1] ? 1 : 0;
            }
        }
        if (data != nullptr) {
            XFree(data);
        }
        // Both directions are needed: with only the vertical atom listed, found is 1 and the
        // answer is true. A missing list counts as 0.
        return found < 2;
    }
    return false;
}

void outlineUnframedWindow(QWindow* window) {
    // Unlike the queries above, this needs an existing QGuiApplication.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->display() == nullptr || window == nullptr) {
        return;
    }
    Display* display = x11->display();
    // winId() creates the native window if there is none yet.
    const auto id = static_cast<::Window>(window->winId());
    // The server draws the border outside the window: nothing inside it moves.
    XSetWindowBorder(display, id, BlackPixel(display, DefaultScreen(display)));
    XSetWindowBorderWidth(display, id, 1);
    // No reply is awaited, so without the flush the requests could stay in Xlib's buffer.
    XFlush(display);
}

} // namespace velmora

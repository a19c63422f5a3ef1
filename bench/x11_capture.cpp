/*
 * Finds a program's windows in the X window tree and watches what they show by hashing captured
 * pixels. windowsOf narrows the tree by process id and visibility, findWindowOf picks from its
 * result, and waitForStableScreen polls windowGeometry and fingerprint until the picture holds
 * still. windowsOf also replaces the process-wide X error handler, which stays replaced for later
 * calls.
 */
#include "bench/x11_capture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <unistd.h>
#include <vector>

namespace bench {

namespace {

// Xlib's default handler ends the program on an error such as a window that vanished between two
// requests. With this one the request just fails, and the callers test its result.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

long pidOf(Display* d, Window w) {
    static const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (count == 1) {
            // Xlib hands over 32-bit property items as an array of long, whatever the size of
            // long, hence the cast.
            pid = long(*reinterpret_cast<unsigned long*>(data));
        }
        XFree(data);
    }
    return pid;
}

// Adds the windows below w, not w itself, going depth levels further down: depth 0 gives the
// children, depth 1 the grandchildren too. A window that is already gone adds nothing.
void collect(Display* d, Window w, int depth, std::vector<Window>& out) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count) == 0) {
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        out.push_back(children[i]);
        if (depth > 0) {
            collect(d, children[i], depth - 1, out);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
}

} // namespace

std::vector<Window> windowsOf(Display* d, pid_t pid) {
    XSetErrorHandler(ignoreErrors);
    std::vector<Window> windows, found;
    collect(d, DefaultRootWindow(d), 1, windows); // frames and the clients inside them
    for (Window w : windows) {
        XWindowAttributes a{};
        if (pidOf(d, w) == pid && XGetWindowAttributes(d, w, &a) != 0 &&
            a.map_state == IsViewable) {
            found.push_back(w);
        }
    }
    return found;
}

Window findWindowOf(Display* d, pid_t pid) {
    for (Window w : windowsOf(d, pid)) {
        XWindowAttributes a{};
        // Narrow windows are passed over, so a program's small helper window is not taken for its
        // main one.
        if (XGetWindowAttributes(d, w, &a) != 0 && a.width > 200) {
            return w;
        }
    }
    return 0;
}

double waitForStableScreen(Display* d, Window w, double start) {
    // Stable: the same picture for this long, polled often.
    constexpr double kStableMs = 60;
    constexpr double kPollMs = 4;
    constexpr double kGiveUpMs = 20000;
    Fingerprint last;
    double since = 0;
    while (nowMs() - start < kGiveUpMs) {
        int x = 0, y = 0;
        unsigned width = 0, height = 0;
        windowGeometry(d, w, x, y, width, height);
        const Fingerprint now = fingerprint(d, w, 0, 0, width, height);
        const double t = nowMs();
        // Only the 24 colour bits are compared with black. A failed capture also counts as
        // unpainted, as its fingerprint keeps the defaults: uniform, with a first pixel of 0.
        const bool unpainted = now.uniform && (now.firstPixel & 0xFFFFFF) == 0;
        // Any change restarts the wait. The first round ends up here too, since last is not yet
        // valid and an invalid fingerprint equals nothing.
        if (unpainted || !(now == last)) {
            last = now;
            since = t;
        } else if (t - since >= kStableMs) {
            // The wait itself is not part of the result: a picture first seen at 1000 ms and still
            // there at 1060 gives 1000.
            return since;
        }
        usleep(useconds_t(kPollMs * 1000));
    }
    return -1;
}

Fingerprint fingerprint(Display* d, Window w, int x, int y, unsigned width, unsigned height) {
    Fingerprint f;
    XImage* image = XGetImage(d, w, x, y, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return f;
    }
    std::uint64_t hash = 1469598103934665603ull;
    const unsigned long first = XGetPixel(image, 0, 0);
    // Every second pixel of every second row is read, a quarter of the area, to keep polling
    // quick; a change confined to the skipped pixels goes unnoticed.
    for (int row = 0; row < int(height); row += 2) {
        for (int col = 0; col < int(width); col += 2) {
            const unsigned long p = XGetPixel(image, col, row);
            f.uniform = f.uniform && p == first;
            hash = (hash ^ p) * 1099511628211ull;
        }
    }
    XDestroyImage(image);
    f.hash = hash;
    f.firstPixel = first;
    f.valid = true;
    return f;
}

bool windowGeometry(Display* d, Window w, int& rootX, int& rootY, unsigned& width,
                    unsigned& height) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, w, &a) == 0) {
        return false;
    }
    Window child = 0;
    // The position in the attributes is relative to the parent, which may be a window manager's
    // frame, so the window's own corner is translated to the root.
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &rootX, &rootY, &child);
    width = unsigned(a.width);
    height = unsigned(a.height);
    return true;
}

} // namespace bench

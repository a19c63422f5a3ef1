// Reads X server state for the end-to-end test: "layout" prints the locked XKB group and the
// server's layouts, "pointer" prints the pointer position on the root window.
#include <cstdio> // the rules header uses FILE

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XKBrules.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: x11_probe layout|pointer\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        std::fprintf(stderr, "x11_probe: no X server\n");
        return 1;
    }
    int status = 0;
    if (std::strcmp(argv[1], "layout") == 0) {
        XkbStateRec state{};
        XkbGetState(d, XkbUseCoreKbd, &state);
        char* rules = nullptr;
        XkbRF_VarDefsRec defs{};
        XkbRF_GetNamesProp(d, &rules, &defs);
        std::printf("%d %s\n", state.locked_group, defs.layout != nullptr ? defs.layout : "");
        std::free(rules);
        std::free(defs.model);
        std::free(defs.layout);
        std::free(defs.variant);
        std::free(defs.options);
    } else if (std::strcmp(argv[1], "pointer") == 0) {
        Window root = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
        std::printf("%d %d\n", x, y);
    } else {
        status = 2;
    }
    XCloseDisplay(d);
    return status;
}

#include "platform/dialog_border.h"

#include <QGuiApplication>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace velmora {

namespace {
// The Motif window-manager hints, as window managers read them.
constexpr long kHintsFunctions = 1L << 0;
constexpr long kHintsDecorations = 1L << 1;
constexpr long kFunctionMove = 1L << 2;
constexpr long kFunctionClose = 1L << 5;
constexpr long kDecorBorder = 1L << 1;
constexpr long kDecorTitle = 1L << 3;
} // namespace

void giveDialogBorder(QWindow* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->display() == nullptr || window == nullptr) {
        return;
    }
    Display* display = x11->display();
    // Qt's own hints always allow resizing by the edges and, for a close button, add the window
    // menu (the icon): these say exactly a caption and a close button. The window manager reads
    // them when the window is mapped, and computes the allowed actions from them.
    const long hints[5] = {kHintsFunctions | kHintsDecorations, kFunctionMove | kFunctionClose,
                           kDecorBorder | kDecorTitle, 0, 0};
    const Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, static_cast<::Window>(window->winId()), atom, atom, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(hints), 5);
    XFlush(display);
}

} // namespace velmora

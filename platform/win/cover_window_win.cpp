#include "platform/cover_window.h"

#include <QWindow>

#include <windows.h>

namespace velmora {

void makeCoverWindow(QWindow* window) {
    if (window == nullptr) {
        return;
    }
    auto* hwnd = reinterpret_cast<HWND>(window->winId());
    // A tool window has no taskbar button and is left out of Alt+Tab; one that does not
    // activate keeps the focus where it is when clicked.
    const LONG_PTR exStyle =
        GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST;
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, exStyle);
}

} // namespace velmora

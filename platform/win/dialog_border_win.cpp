#include "platform/dialog_border.h"

#include <QWindow>

#include <windows.h>

namespace velmora {

void giveDialogBorder(QWindow* window) {
    if (window == nullptr) {
        return;
    }
    auto* hwnd = reinterpret_cast<HWND>(window->winId());
    // A dialog frame: caption and system menu (for the close button), no minimise or maximise
    // box, no sizing border; the modal-frame style drops the icon from the caption.
    LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    style &= ~LONG_PTR(WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME);
    style |= WS_CAPTION | WS_SYSMENU;
    SetWindowLongPtrW(hwnd, GWL_STYLE, style);
    const LONG_PTR exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | WS_EX_DLGMODALFRAME;
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, exStyle);
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, 0);
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, 0);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace velmora

#include "platform/win/win32_system_menu.h"

#include <windows.h>

namespace velmora::win {

void appendAboutEntry(WId window, int command) {
    HMENU menu = GetSystemMenu(reinterpret_cast<HWND>(window), FALSE);
    if (menu == nullptr) {
        return;
    }
    // 0xFFFF as the position: with MF_SEPARATOR alone it is read as a command no entry has,
    // with MF_BYPOSITION it lies past the last entry; either way the entry goes at the end.
    const auto id = static_cast<UINT_PTR>(command);
    InsertMenuW(menu, 0xFFFF, MF_SEPARATOR, id, nullptr);
    InsertMenuW(menu, 0xFFFF, MF_BYPOSITION | MF_STRING, id, L"О программе");
}

std::optional<int> systemCommandOf(const void* message) {
    const auto* msg = static_cast<const MSG*>(message);
    if (msg == nullptr || msg->message != WM_SYSCOMMAND) {
        return std::nullopt;
    }
    return static_cast<int>(msg->wParam);
}

} // namespace velmora::win

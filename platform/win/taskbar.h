#pragma once

#include "platform/win/win32_calls.h"

namespace velmora::win {

inline constexpr char kTaskbarClass[] = "Shell_TrayWnd";

// Hides and shows the desktop's taskbar, the top-level window of class "Shell_TrayWnd", found
// afresh each time since the shell may have restarted. No taskbar: nothing happens.
void hideTaskbar(const Win32Calls& calls);
void showTaskbar(const Win32Calls& calls);

// Whether this process has hidden the taskbar and not shown it yet: the last-resort restores
// (console events, a crash) act only then. Safe to read from any thread.
bool taskbarHiddenByUs();
// Shows the taskbar if this process hid it; for the last-resort paths.
void restoreTaskbarIfHidden();

} // namespace velmora::win

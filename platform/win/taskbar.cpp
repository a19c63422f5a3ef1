/*
 * Hides and shows the taskbar and tracks that in one process-wide atomic flag.
 */
#include "platform/win/taskbar.h"

#include <atomic>

namespace velmora::win {
namespace {

std::atomic<bool> hidden{false};

void setTaskbarShown(const Win32Calls& calls, int command) {
    if (HWND taskbar = calls.findWindow(kTaskbarClass, nullptr)) {
        calls.showWindow(taskbar, command);
    }
}

} // namespace

void hideTaskbar(const Win32Calls& calls) {
    // Set before the hiding, so that a restore arriving in between still acts.
    hidden = true;
    setTaskbarShown(calls, SW_HIDE);
}

void showTaskbar(const Win32Calls& calls) {
    setTaskbarShown(calls, SW_SHOW);
    hidden = false;
}

bool taskbarHiddenByUs() {
    return hidden;
}

void restoreTaskbarIfHidden() {
    // The exchange lets only one of several concurrent callers do the showing.
    if (hidden.exchange(false)) {
        setTaskbarShown(systemCalls(), SW_SHOW);
    }
}

} // namespace velmora::win

/*
 * Keeps a maximised window over the whole monitor while this process has the taskbar hidden. One
 * path rewrites the size proposed in WM_WINDOWPOSCHANGING, the other resizes a window that is
 * maximised already; both use the same test and the same rectangle, so they agree.
 */
#include "platform/win/full_monitor.h"

#include "platform/win/taskbar.h"

#include <windows.h>

namespace velmora::win {
namespace {

// The maximised rectangle over the whole monitor: the caption at the monitor's top edge and the
// border, as thick as the window's bottom border, outside the other edges and above.
bool fullMonitorRect(HWND window, RECT* out) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT outer{};
    RECT client{};
    POINT clientCorner{};
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor) ||
        !GetWindowRect(window, &outer) || !GetClientRect(window, &client) ||
        !ClientToScreen(window, &clientCorner)) {
        return false;
    }
    // With the client area starting at x 0 and the window's left edge at -8, side is 8; if the
    // bottom border is 8 too, a 1920×1080 monitor at the origin gives -8, -8, 1928, 1088.
    const LONG side = clientCorner.x - outer.left;
    const LONG bottom = outer.bottom - (clientCorner.y + client.bottom);
    const RECT& full = monitor.rcMonitor;
    *out = RECT{full.left - side, full.top - bottom, full.right + side, full.bottom + bottom};
    return true;
}

bool keepsFullMonitor(HWND window) {
    return taskbarHiddenByUs() && IsZoomed(window);
}

} // namespace

void fillMonitorWhenMaximised(const void* message) {
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_WINDOWPOSCHANGING || !keepsFullMonitor(msg->hwnd)) {
        return;
    }
    auto* position = reinterpret_cast<WINDOWPOS*>(msg->lParam);
    RECT full{};
    // A change that keeps the size is left as it is.
    if ((position->flags & SWP_NOSIZE) != 0 || !fullMonitorRect(msg->hwnd, &full)) {
        return;
    }
    position->x = full.left;
    position->y = full.top;
    position->cx = full.right - full.left;
    position->cy = full.bottom - full.top;
    // With this flag still set, the new x and y would be ignored.
    position->flags &= ~UINT(SWP_NOMOVE);
}

void refitMaximised(WId window) {
    const HWND hwnd = reinterpret_cast<HWND>(window);
    RECT full{};
    if (!keepsFullMonitor(hwnd) || !fullMonitorRect(hwnd, &full)) {
        return;
    }
    SetWindowPos(hwnd, nullptr, full.left, full.top, full.right - full.left, full.bottom - full.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

} // namespace velmora::win

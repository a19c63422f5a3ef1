#pragma once

#include <QtGui/qwindowdefs.h>

namespace velmora::win {

// A maximised window covers the work area, which still leaves out the taskbar's strip after the
// taskbar is hidden. While this process keeps the taskbar hidden, the main window is maximised
// over the whole monitor instead.

// For WM_WINDOWPOSCHANGING (a native MSG): a maximised window is sized to the monitor.
// The window's default handling follows in every case.
void fillMonitorWhenMaximised(const void* message);
// Refits a window that is maximised already, once the taskbar has been hidden.
void refitMaximised(WId window);

} // namespace velmora::win

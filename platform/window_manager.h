#pragma once

class QWindow;

namespace velmora {

// Whether a window manager runs on the display the program's windows are on: one that frames,
// places, maximises and focuses them. On X11 it is there while the root window names a live
// check window (_NET_SUPPORTING_WM_CHECK); a bare X session has none, and the program then does
// that work itself. Elsewhere (Windows, Wayland, offscreen) the system always does it.
bool windowManagerRuns();

// Whether a window manager runs that cannot maximise a window (one that does not name the
// maximised states among those it supports, as some kiosk window managers, which size every
// window themselves): the window then has the size it gives it. False where none runs.
bool windowManagerIgnoresMaximised();

// Where no window manager frames a dialog, the window system draws a one-pixel line round it,
// so that it stands apart from the window under it. Does nothing elsewhere than on X11.
void outlineUnframedWindow(QWindow* window);

} // namespace velmora

#pragma once

class QWindow;

namespace velmora {

// Whether a window manager runs on the display the program's windows are on: one that frames,
// places, maximises and focuses them. On X11 it is there while the root window names a live
// check window (_NET_SUPPORTING_WM_CHECK); a bare X session has none, and the program then does
// that work itself. Elsewhere (Windows, Wayland, offscreen) the system always does it.
bool windowManagerRuns();

// Where no window manager frames a dialog, the window system draws a one-pixel line round it,
// so that it stands apart from the window under it. Does nothing elsewhere than on X11.
void outlineUnframedWindow(QWindow* window);

} // namespace velmora

#pragma once

class QWindow;

namespace velmora {

// Tells the window system that a top-level window is a cover over a monitor: never in a
// taskbar, a pager or the task switcher, never activated. Call it once the native window
// exists and before it is first shown. Elsewhere than on X11 or Windows it does nothing.
void makeCoverWindow(QWindow* window);

} // namespace velmora

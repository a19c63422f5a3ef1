#pragma once

class QWindow;

namespace velmora {

// Tells the window system that a top-level window has a dialog's border: a caption with a
// close button only, no icon, no minimise or maximise, not resizable by its edges. Call it once
// the native window exists and before it is first shown. Elsewhere than on X11 or Windows
// (offscreen, Wayland) it does nothing.
void giveDialogBorder(QWindow* window);

} // namespace velmora

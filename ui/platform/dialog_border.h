#pragma once

class QWidget;

namespace velmora {

// Tells the window system that a top-level window has a dialog's border: a caption with a
// close button only, no icon, no minimise or maximise, not resizable by its edges. Call it once
// the window's native window exists and before it is first shown. Elsewhere than on X11 or
// Windows (offscreen, Wayland) it does nothing.
void giveDialogBorder(QWidget* window);

} // namespace velmora

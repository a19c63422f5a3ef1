#pragma once

class QWidget;

namespace velmora {

// Alt+F4 that reaches the window closes it, as the window manager's would. Where a window
// manager runs it takes the key first, except for the moments it lets go of its keys: it grabs
// them anew after every keymap change, and the program adds its layouts just after its first
// screen. Where none runs, the key is the only way the keyboard has to close the window.
void closeOnAltF4(QWidget* window);

} // namespace velmora

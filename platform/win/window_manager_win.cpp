#include "platform/window_manager.h"

namespace velmora {

// The desktop window manager is always there on Windows.
bool windowManagerRuns() {
    return true;
}

bool windowManagerIgnoresMaximised() {
    return false;
}

void outlineUnframedWindow(QWindow*) {}

} // namespace velmora

#pragma once

#include "platform/workstation.h"

#include <memory>

namespace velmora {

// The workstation layer for the desktop the program runs on: Win32 on Windows; X11 where Qt
// runs on xcb and the server answers; otherwise one that only plays the sounds.
std::unique_ptr<Workstation> makeWorkstation();

} // namespace velmora

#pragma once

#include <QtGui/qwindowdefs.h>

#include <optional>

namespace velmora::win {

// Appends, at the end of the window's system menu, a separator and then the text entry
// "О программе", both with the given command identifier.
void appendAboutEntry(WId window, int command);

// The command identifier of a WM_SYSCOMMAND native message (an MSG), compared whole by the
// caller; nothing for any other message.
std::optional<int> systemCommandOf(const void* message);

} // namespace velmora::win

#pragma once

class QWidget;

namespace velmora::win {

// Brings the taskbar back however the process ends, as far as Windows lets a program know:
// Ctrl+C and Ctrl+Break close the window normally (its close handler restores the taskbar);
// closing the console, logging off and shutting down, the end of the session, an unhandled
// exception and std::terminate show the taskbar directly before the process goes. Only one
// guard at a time; it removes what it installed when destroyed. Without a window, Ctrl+C and
// Ctrl+Break end the process as by default, after the taskbar is shown.
class ShutdownGuard {
public:
    explicit ShutdownGuard(QWidget* window);
    ~ShutdownGuard();
    ShutdownGuard(const ShutdownGuard&) = delete;
    ShutdownGuard& operator=(const ShutdownGuard&) = delete;
};

} // namespace velmora::win

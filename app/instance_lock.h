#pragma once

#include <QtGui/qwindowdefs.h>

#include <memory>

namespace velmora {

// A station runs one test at a time. The lock is the operating system's (a named mutex on
// Windows, a file lock in the user's runtime folder elsewhere), so it goes with the process
// however the process ends, a kill or a crash included.
class InstanceLock {
public:
    enum class Outcome {
        Acquired,   // this process is the one run
        HeldByOther // another run is going on: bring it forward and end
    };

    // Takes the lock. When the lock cannot be made at all (no runtime folder, refused by the
    // system), the start goes on as if it had been taken: a station without the rule beats a
    // station where the program cannot start.
    static std::unique_ptr<InstanceLock> acquire();

    virtual ~InstanceLock() = default;
    virtual Outcome outcome() const = 0;
    // Names the window a later start brings forward; called once it is on screen.
    virtual void publishWindow(WId window) = 0;
    // For a start that found the lock held: brings the running window to the front.
    virtual void raiseRunningWindow() = 0;
};

} // namespace velmora

#include "app/instance_lock.h"

#include "app/win/taskbar_guard.h"

#include <windows.h>

namespace velmora {
namespace {

// Per log-on session: the desktop the program locks down is the session's.
constexpr wchar_t kMutexName[] = L"Local\\Velmora.Instance";
// Marks the main window among the top-level windows of that title.
constexpr wchar_t kWindowMark[] = L"Velmora.Instance";
constexpr wchar_t kWindowTitle[] = L"Velmora";

BOOL CALLBACK raiseIfMarked(HWND window, LPARAM found) {
    wchar_t title[16] = {};
    GetWindowTextW(window, title, 16);
    if (lstrcmpW(title, kWindowTitle) != 0 || GetPropW(window, kWindowMark) == nullptr) {
        return TRUE;
    }
    if (IsIconic(window)) {
        ShowWindow(window, SW_RESTORE);
    }
    SetForegroundWindow(window);
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

class MutexInstanceLock final : public InstanceLock {
public:
    MutexInstanceLock() {
        // The mutex is never owned: that it exists is the lock. The taskbar guard keeps a
        // handle to it until it is done, so a start while a killed run's taskbar is still
        // being restored waits for nothing and finds the lock held.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        mutex_ = CreateMutexW(&inherit, FALSE, kMutexName);
        const DWORD error = GetLastError();
        if ((mutex_ != nullptr && error == ERROR_ALREADY_EXISTS) ||
            (mutex_ == nullptr && error == ERROR_ACCESS_DENIED)) {
            outcome_ = Outcome::HeldByOther;
        }
    }
    ~MutexInstanceLock() override {
        if (mutex_ != nullptr) {
            CloseHandle(mutex_);
        }
    }
    MutexInstanceLock(const MutexInstanceLock&) = delete;
    MutexInstanceLock& operator=(const MutexInstanceLock&) = delete;

    Outcome outcome() const override { return outcome_; }

    void publishWindow(WId window) override {
        if (outcome_ == Outcome::Acquired) {
            SetPropW(reinterpret_cast<HWND>(window), kWindowMark, reinterpret_cast<HANDLE>(1));
        }
    }

    void raiseRunningWindow() override {
        bool found = false;
        EnumWindows(&raiseIfMarked, reinterpret_cast<LPARAM>(&found));
    }

    void* handle() const { return mutex_; }

private:
    HANDLE mutex_ = nullptr;
    Outcome outcome_ = Outcome::Acquired;
};

} // namespace

std::unique_ptr<InstanceLock> InstanceLock::acquire() {
    auto lock = std::make_unique<MutexInstanceLock>();
    if (lock->outcome() == Outcome::Acquired) {
        win::startTaskbarGuard(lock->handle());
    }
    return lock;
}

} // namespace velmora

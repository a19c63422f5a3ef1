#include "platform/win/win32_workstation.h"

#include "platform/win/pointer_position.h"
#include "platform/win/task_keys_hook.h"
#include "platform/win/taskbar.h"

#include <mmsystem.h>

#include <string>

namespace velmora::win {

Win32Workstation::~Win32Workstation() {
    releaseTaskKeys();
    calls_.playSound(nullptr, nullptr, 0);
}

void Win32Workstation::hideTaskbar() {
    // The keys are held before the taskbar goes, and let go only after it is back, so that
    // there is no moment with the taskbar hidden and Win or Alt+Tab still working.
    holdTaskKeys();
    win::hideTaskbar(calls_);
    // Neither the display nor the system sleeps, and no screen saver or lock starts, while the
    // test runs; the state belongs to this thread and ends with it.
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
}

void Win32Workstation::showTaskbar() {
    SetThreadExecutionState(ES_CONTINUOUS);
    win::showTaskbar(calls_);
    releaseTaskKeys();
}

void Win32Workstation::activateKeyboardLayout(std::string_view layoutName) {
    calls_.loadKeyboardLayout(std::string(layoutName).c_str(), KLF_ACTIVATE);
}

void Win32Workstation::playSound(std::string_view resourceName) {
    // Asynchronous: a new sound stops the one still playing. A missing resource gives the
    // system's default sound.
    calls_.playSound(std::string(resourceName).c_str(), calls_.moduleHandle(nullptr),
                     SND_RESOURCE | SND_ASYNC);
}

void Win32Workstation::moveMouse(std::uint16_t x, std::uint16_t y) {
    const DWORD dx = normalisedPointerCoordinate(x, calls_.systemMetrics(SM_CXSCREEN));
    const DWORD dy = normalisedPointerCoordinate(y, calls_.systemMetrics(SM_CYSCREEN));
    calls_.mouseEvent(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, dx, dy, 0, 0);
}

} // namespace velmora::win

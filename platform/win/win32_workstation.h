#pragma once

#include "platform/win/win32_calls.h"
#include "platform/workstation.h"

namespace velmora::win {

// The workstation layer on Windows: the taskbar by its window class, keyboard layouts by
// their layout names, sounds from the executable's WAVE resources, the pointer by one absolute
// move. While the taskbar is hidden, the task keys are held (task_keys_hook.h) and the station
// is kept awake. No result is examined; a missing facility changes nothing.
class Win32Workstation final : public Workstation {
public:
    explicit Win32Workstation(const Win32Calls& calls = systemCalls()) : calls_(calls) {}
    // Stops a sound still playing: the process must not end with the sound service's thread
    // mid-clip (under wine that crashes the exit now and then).
    ~Win32Workstation() override;
    Win32Workstation(const Win32Workstation&) = delete;
    Win32Workstation& operator=(const Win32Workstation&) = delete;

    void hideTaskbar() override;
    void showTaskbar() override;
    void activateKeyboardLayout(std::string_view layoutName) override;
    void playSound(std::string_view resourceName) override;
    void moveMouse(std::uint16_t x, std::uint16_t y) override;

private:
    const Win32Calls& calls_;
};

} // namespace velmora::win

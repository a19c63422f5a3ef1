#pragma once

#include <cstdint>
#include <string_view>

namespace velmora {

// The effects the program has on the workstation around it. Each platform has its own
// implementation; none of them reports failure, and a missing facility is a quiet no-op.
class Workstation {
public:
    virtual ~Workstation() = default;

    // Hides the panels: the taskbar on Windows, every dock window on X11.
    virtual void hideTaskbar() = 0;
    // Shows again exactly what hideTaskbar hid.
    virtual void showTaskbar() = 0;
    // Activates a keyboard layout by its Windows layout name ("00000409", "00000419").
    virtual void activateKeyboardLayout(std::string_view layoutName) = 0;
    // Plays an embedded sound by resource name, case-insensitively ("ID_start"), without
    // waiting; a new sound stops one still playing.
    virtual void playSound(std::string_view resourceName) = 0;
    // Puts the pointer at pixel (x, y) of the primary screen.
    virtual void moveMouse(std::uint16_t x, std::uint16_t y) = 0;
};

// For desktops where none of the effects is available.
class NullWorkstation final : public Workstation {
public:
    void hideTaskbar() override {}
    void showTaskbar() override {}
    void activateKeyboardLayout(std::string_view) override {}
    void playSound(std::string_view) override {}
    void moveMouse(std::uint16_t, std::uint16_t) override {}
};

} // namespace velmora

#pragma once

#include "sound_player.h"
#include "workstation.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace velmora {

// The workstation effects on an X11 desktop, over a connection of its own to the X server:
// panels (dock windows) withdrawn and mapped again, XKB layouts added and locked, the pointer
// warped, and the cues played through Qt Multimedia.
class X11Workstation final : public Workstation {
public:
    // Null when the X server cannot be reached.
    static std::unique_ptr<X11Workstation> open(const char* displayName = nullptr);
    ~X11Workstation() override;

    void hideTaskbar() override;
    void showTaskbar() override;
    void activateKeyboardLayout(std::string_view layoutName) override;
    void playSound(std::string_view resourceName) override;
    void moveMouse(std::uint16_t x, std::uint16_t y) override;

    // For tests: the panels currently hidden, and the XKB state.
    std::vector<unsigned long> hiddenPanels() const { return hidden_; }
    std::vector<std::string> serverLayouts() const;
    int lockedGroup() const;

private:
    explicit X11Workstation(void* display);
    bool ensureLayouts(const std::vector<std::string>& wanted);
    void prepareLayouts();
    bool lockLayout(const std::string& layout);

    void* display_; // Display*
    std::vector<unsigned long> hidden_;
    std::string wantedLayout_;
    bool layoutsPrepared_ = false;
    SoundPlayer sounds_;
    QObject timerContext_;
};

} // namespace velmora

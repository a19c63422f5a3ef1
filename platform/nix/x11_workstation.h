#pragma once

#include "platform/nix/sound_player.h"
#include "platform/workstation.h"

#include <QObject>

#include <memory>
#include <string>
#include <thread>
#include <vector>

class QSocketNotifier;

namespace velmora {

// The workstation effects on an X11 desktop, over a connection of its own to the X server:
// panels (dock windows) of every screen withdrawn and mapped again, XKB layouts added and locked,
// the pointer warped, and the cues played by the sound player, which works on any desktop.
//
// Every panel it hides is first put in the connection's save-set, so the X server maps it again
// when the connection closes for any reason, a killed or crashed process included. While panels
// are hidden, a dock window that appears later (a panel restarted) is hidden too. When the X
// server goes away the process ends at once with status 1, whatever its other threads are doing.
class X11Workstation final : public Workstation {
public:
    // Null when the X server cannot be reached.
    static std::unique_ptr<X11Workstation> open(const char* displayName = nullptr);
    // On the display the application's windows are on (as given to Qt, "-display" included).
    static std::unique_ptr<X11Workstation> openOnApplicationDisplay();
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
    // Hides every mapped panel: a window of the dock type, on every screen of the display.
    void hidePanels();
    void hidePanelsOf(unsigned long root, int screen);
    bool isHiddenDock(unsigned long window) const;
    void handleEvents();
    bool ensureLayouts(const std::vector<std::string>& wanted);
    void prepareLayouts();
    bool lockLayout(const std::string& layout);

    void* display_; // Display*
    std::vector<unsigned long> hidden_;
    bool hiding_ = false;
    std::unique_ptr<QSocketNotifier> events_;
    int stopWatch_[2] = {-1, -1}; // wakes the connection watch to end it
    std::thread connectionWatch_;
    std::string wantedLayout_;
    bool layoutsPrepared_ = false;
    QObject timerContext_;
};

} // namespace velmora

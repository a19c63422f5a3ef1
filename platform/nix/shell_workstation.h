#pragma once

#include "platform/nix/kwin_panel_hold.h"
#include "platform/nix/unlock_watch.h"
#include "platform/workstation.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>

namespace velmora {

// The address of a session bus that is already running: the one named in the environment, or
// the per-user socket in the runtime folder. Never one that would be started on demand
// ("autolaunch:"), so that no bus daemon of ours outlives the program.
std::optional<std::string> runningSessionBus(const char* environmentAddress,
                                             const char* runtimeDir);

// Whether the bus at a local address answers the first step of its handshake within the time:
// a socket that takes the connection and never answers would hold up the start.
enum class BusAnswer { Answered, NoBus, Silent };
BusAnswer busAnswers(const std::string& address, int timeoutMs);

// The program's own connection to the session bus once ShellWorkstation::open or
// PlasmaWorkstation::open has made it; not connected when no running bus answered.
QDBusConnection programSessionBus();

// Which kind of session the program runs in, from its environment: a Wayland session stays one
// when Qt itself runs through Xwayland.
struct SessionKind {
    bool wayland = false;
    bool shellDrawsPanel = false; // GNOME Shell or Cinnamon
    bool kde = false;
};
SessionKind sessionKind(const char* sessionType, const char* waylandDisplay,
                        const char* currentDesktop);
SessionKind currentSessionKind();

// The workstation effects on a desktop whose shell draws its own panel (GNOME Shell and
// Cinnamon, on X11 and on Wayland), obtained from the Velmora extension of that shell over the
// session bus. The extension undoes everything when the program ends, however it ends, because
// it watches the program's bus connection and window. Sounds, and the effects the extension
// does not offer (its Capabilities), are left to the workstation given; a layout left to it is
// set there again whenever a lock screen goes while the program holds.
class ShellWorkstation final : public Workstation {
public:
    static constexpr const char* kService = "org.velmora.Workstation";
    static constexpr const char* kPath = "/org/velmora/Workstation";
    static constexpr const char* kInterface = "org.velmora.Workstation1";

    // Null when no session bus is running or no extension answers on it; the local workstation
    // is taken over only when it is not null.
    static std::unique_ptr<ShellWorkstation> open(std::unique_ptr<Workstation>& local);
    ~ShellWorkstation() override;

    void hideTaskbar() override;
    void showTaskbar() override;
    void activateKeyboardLayout(std::string_view layoutName) override;
    void playSound(std::string_view resourceName) override;
    void moveMouse(std::uint16_t x, std::uint16_t y) override;

private:
    ShellWorkstation(const QDBusConnection& bus, std::unique_ptr<Workstation> local,
                     const QStringList& capabilities);
    void send(const QString& method, const QVariantList& arguments = {});
    void hold();

    QDBusConnection bus_;
    std::unique_ptr<Workstation> local_;
    bool layouts_;
    bool pointer_;
    bool held_ = false;
    bool released_ = false;
    std::string localLayout_; // the last one the program set where layouts stay local
    std::unique_ptr<UnlockWatch> unlockWatch_;
};

// A KDE Plasma Wayland session, through KWin's own interfaces: the keyboard layouts switched
// by the compositor among the user's configured ones when both "us" and "ru" are among them,
// and the panels kept off the screen by a KWin script while the program's window is there.
class PlasmaWorkstation final : public Workstation {
public:
    // Null when the session bus is missing, or when KWin offers neither its scripting nor a
    // keyboard service with "us" and "ru" configured; the cues are taken over only when it is
    // not null.
    static std::unique_ptr<PlasmaWorkstation> open(std::unique_ptr<Workstation>& cues);
    ~PlasmaWorkstation() override;

    bool switchesLayouts() const { return layouts_.has_value(); }
    bool holdsPanels() const { return panels_ != nullptr; }

    void hideTaskbar() override;
    void showTaskbar() override;
    void activateKeyboardLayout(std::string_view layoutName) override;
    void playSound(std::string_view resourceName) override;
    void moveMouse(std::uint16_t, std::uint16_t) override {}

private:
    struct Layouts {
        uint us;
        uint ru;
    };
    PlasmaWorkstation(const QDBusConnection& bus, std::unique_ptr<Workstation> cues,
                      std::optional<Layouts> layouts, std::unique_ptr<KwinPanelHold> panels);

    QDBusConnection bus_;
    std::unique_ptr<Workstation> cues_;
    std::optional<Layouts> layouts_;
    std::unique_ptr<KwinPanelHold> panels_;
};

} // namespace velmora

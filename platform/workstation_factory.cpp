#include "platform/workstation_factory.h"

#ifdef _WIN32
#include "platform/win/win32_workstation.h"
#else
#include "platform/nix/awake_workstation.h"
#include "platform/nix/idle_inhibitor.h"
#include "platform/nix/shell_workstation.h"
#include "platform/nix/sound_player.h"
#include "platform/nix/x11_workstation.h"

#include <QGuiApplication>

#include <cstdio>
#endif

namespace velmora {

#ifndef _WIN32
namespace {

// Only the cues: for sessions where the program has no say over the desktop.
std::unique_ptr<Workstation> cuesOnly() {
    return std::make_unique<SoundingWorkstation>(std::make_unique<NullWorkstation>());
}

void sayNotLockedDown(const char* why) {
    std::fprintf(stderr, "velmora: the desktop is not locked down: %s\n", why);
}

std::unique_ptr<Workstation> desktopWorkstation(const SessionKind& session, bool x11Desktop) {
    std::unique_ptr<X11Workstation> x11;
    if (x11Desktop) {
        x11 = X11Workstation::openOnApplicationDisplay();
    }
    std::unique_ptr<Workstation> local;
    if (x11) {
        local = std::move(x11);
    } else {
        local = cuesOnly();
    }
    // The extension of our own in a shell that draws its panel, wherever it answers; what it
    // does not offer is done here.
    if (auto shell = ShellWorkstation::open(local)) {
        return shell;
    }
    // Without it, such a shell undoes what the X11 layer would do to the layouts and has no
    // panel that layer could hide: the desktop is left alone.
    if (session.shellDrawsPanel) {
        local = cuesOnly();
    }
    if (session.wayland && session.kde) {
        if (auto plasma = PlasmaWorkstation::open(local)) {
            if (!plasma->holdsPanels()) {
                sayNotLockedDown("only the keyboard layout is switched on this Wayland desktop");
            } else if (!plasma->switchesLayouts()) {
                std::fprintf(stderr, "velmora: the keyboard layout is not switched: us and ru "
                                     "are not both among the desktop's layouts\n");
            }
            return plasma;
        }
    }
    if (session.shellDrawsPanel) {
        sayNotLockedDown("the Velmora extension of the desktop's shell is not enabled");
    } else if (session.wayland) {
        sayNotLockedDown("the program has no hold on this Wayland desktop");
    }
    return local;
}

// Whatever else the desktop allows, the station is kept from idling into its screen saver or
// lock: through the session's own services, and through the X server the person sees.
std::unique_ptr<Workstation> keptAwake(std::unique_ptr<Workstation> desktop, bool x11Desktop) {
    void* display = nullptr;
    if (x11Desktop) {
        if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            display = x11->display();
        }
    }
    return std::make_unique<AwakeWorkstation>(
        std::move(desktop), std::make_unique<IdleInhibitor>(programSessionBus(), display));
}

} // namespace
#endif

std::unique_ptr<Workstation> makeWorkstation() {
#ifdef _WIN32
    return std::make_unique<win::Win32Workstation>();
#else
    const SessionKind session = currentSessionKind();
    // Through Xwayland the X server is not the compositor: its panels, layouts and pointer are
    // not the ones the person sees, so under Wayland no X11 call is made.
    const bool x11Desktop =
        !session.wayland && QGuiApplication::platformName() == QLatin1String("xcb");
    return keptAwake(desktopWorkstation(session, x11Desktop), x11Desktop);
#endif
}

} // namespace velmora

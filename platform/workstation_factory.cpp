#include "platform/workstation_factory.h"

#ifdef _WIN32
#include "platform/win/win32_workstation.h"
#else
#include "platform/nix/sound_player.h"
#include "platform/nix/x11_workstation.h"

#include <QGuiApplication>
#endif

namespace velmora {

std::unique_ptr<Workstation> makeWorkstation() {
#ifdef _WIN32
    return std::make_unique<win::Win32Workstation>();
#else
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto x11 = X11Workstation::openOnApplicationDisplay()) {
            return x11;
        }
    }
    // Wayland, or no display server: the sounds still play.
    return std::make_unique<SoundingWorkstation>(std::make_unique<NullWorkstation>());
#endif
}

} // namespace velmora

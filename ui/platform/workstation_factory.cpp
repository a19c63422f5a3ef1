/*
 * Chooses the X11 workstation when Qt runs on xcb and it opens, and otherwise a NullWorkstation,
 * so callers never get null.
 */
#include "workstation_factory.h"

#include "x11_workstation.h"

#include <QGuiApplication>

namespace velmora {

std::unique_ptr<Workstation> makeWorkstation() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto x11 = X11Workstation::openOnApplicationDisplay()) {
            return x11;
        }
    }
    return std::make_unique<NullWorkstation>();
}

} // namespace velmora

/*
 * Ties the ActiveChanged signal of five lock-screen interfaces to one slot, which runs the
 * callback when the signal carries false.
 */
#include "platform/nix/unlock_watch.h"

#include <QString>

#include <array>
#include <utility>

namespace velmora {

namespace {

constexpr std::array kLockScreens = {
    "org.cinnamon.ScreenSaver", "org.gnome.ScreenSaver",       "org.mate.ScreenSaver",
    "org.xfce.ScreenSaver",     "org.freedesktop.ScreenSaver",
};

} // namespace

UnlockWatch::UnlockWatch(const QDBusConnection& bus, std::function<void()> unlocked)
    : bus_(bus), unlocked_(std::move(unlocked)) {
    for (const char* lockScreen : kLockScreens) {
        bus_.connect(QString(), QString(), QString::fromLatin1(lockScreen),
                     QStringLiteral("ActiveChanged"), this, SLOT(activeChanged(bool)));
    }
}

UnlockWatch::~UnlockWatch() {
    // The arguments must repeat those of the constructor exactly, or the match stays in place.
    for (const char* lockScreen : kLockScreens) {
        bus_.disconnect(QString(), QString(), QString::fromLatin1(lockScreen),
                        QStringLiteral("ActiveChanged"), this, SLOT(activeChanged(bool)));
    }
}

void UnlockWatch::activeChanged(bool active) {
    // True means the lock has come on. Two interfaces announcing the same unlock run the callback
    // twice.
    if (!active) {
        unlocked_();
    }
}

} // namespace velmora

#include "app/nix/session_bus.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

// An address that names no bus: a connection to it fails at once, and nothing is started.
constexpr char kNoBus[] = "unix:path=/nonexistent/velmora-no-session-bus";

} // namespace

void useOnlyAnExistingSessionBus() {
    // Without an address the D-Bus library autolaunches a bus for the X display (dbus-launch),
    // which outlives the program; Qt's accessibility bridge asks for the bus when the window is
    // first shown. A given address is used as it is, unless it asks for that same autolaunch.
    const QByteArray given = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!given.isEmpty() && !given.contains("autolaunch:")) {
        return;
    }
    // The user's bus at its well-known place, where a session has one.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/')) {
        const QByteArray socket = runtime + "/bus";
        struct stat st = {};
        if (::stat(socket.constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
            st.st_uid == ::getuid()) {
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket);
            return;
        }
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", kNoBus);
}

} // namespace velmora

#pragma once

#include <QDBusConnection>
#include <QString>

#include <vector>

namespace velmora {

struct IdleService;

// Keeps the station awake while held: no screen saver, no blanking, no lock for being idle.
// It asks every idle service the session runs (the session manager's idle inhibitor, which
// GNOME's and Cinnamon's screen savers obey, and the freedesktop screen saver), and on X11 the
// server suspends its own screen saver and DPMS timers.
//
// Each of these lets go by itself when the process ends however it ends: a bus service drops
// the inhibitors of a connection that closes, and the X server restarts the timers of a
// client that disconnects. DPMS is never switched off outright (DPMSDisable), since that
// setting would outlive a killed program.
class IdleInhibitor {
public:
    // x11Display: an Xlib Display* of the desktop the person sees, or null (Wayland, none).
    IdleInhibitor(const QDBusConnection& bus, void* x11Display);
    ~IdleInhibitor();
    IdleInhibitor(const IdleInhibitor&) = delete;
    IdleInhibitor& operator=(const IdleInhibitor&) = delete;

    void hold();
    void release();

private:
    struct Cookie {
        const IdleService* service;
        uint value;
    };

    QDBusConnection bus_;
    void* x11Display_;
    bool held_ = false;
    bool x11Suspended_ = false;
    std::vector<Cookie> cookies_;
};

} // namespace velmora

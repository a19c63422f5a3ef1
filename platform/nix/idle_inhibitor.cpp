/*
 * Suspends the X11 screen saver and asks the running D-Bus idle services to hold off, keeping what
 * is needed to undo each step. hold() records a cookie per service that agreed, and release()
 * hands the cookies back and resumes the X11 saver. The held_ flag makes repeated calls to either
 * one harmless.
 */
#include "platform/nix/idle_inhibitor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace velmora {

// Kept outside the unnamed namespace because the header declares this type for Cookie.
struct IdleService {
    const char* service;
    const char* path;
    const char* interface;
    const char* uninhibit; // the two spell it differently
    bool sessionManager;   // Inhibit(app, toplevel, reason, flags), else Inhibit(app, reason)
};

namespace {

// Inhibit and uninhibit calls block the calling thread, so this limits the wait for a service that
// does not answer.
constexpr int kCallTimeoutMs = 1000;
// The session manager's flag for "the session must not be marked idle".
constexpr uint kInhibitIdle = 8;
const char kReason[] = "A test is in progress";

constexpr IdleService kServices[] = {
    {"org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager",
     "Uninhibit", true},
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
     "UnInhibit", false},
};

} // namespace

IdleInhibitor::IdleInhibitor(const QDBusConnection& bus, void* x11Display)
    : bus_(bus), x11Display_(x11Display) {}

// The release may still use the X11 display, so a display passed in must stay open until this
// object is gone.
IdleInhibitor::~IdleInhibitor() {
    release();
}

void IdleInhibitor::hold() {
    if (held_) {
        return;
    }
    // Holds are not counted: one release() ends them all. The flag is set even if no service
    // agrees, so a second hold() does not ask again.
    held_ = true;
    if (x11Display_ != nullptr) {
        auto* d = static_cast<Display*>(x11Display_);
        int event = 0, error = 0;
        if (XScreenSaverQueryExtension(d, &event, &error)) {
            XScreenSaverSuspend(d, True);
            // A saver already on is taken off: the test is what must be seen.
            XResetScreenSaver(d);
            XFlush(d);
            // Remembered so that release() resumes the saver only if it was suspended here.
            x11Suspended_ = true;
        }
    }
    QDBusConnectionInterface* names = bus_.isConnected() ? bus_.interface() : nullptr;
    // Without a session bus the X11 suspension above still stands.
    if (names == nullptr) {
        return;
    }
    for (const IdleService& s : kServices) {
        // Only a service that runs: one started on demand would be no part of this session.
        const QDBusReply<bool> there = names->isServiceRegistered(QString::fromLatin1(s.service));
        if (!there.isValid() || !there.value()) {
            continue;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(s.service), QString::fromLatin1(s.path),
            QString::fromLatin1(s.interface), QStringLiteral("Inhibit"));
        if (s.sessionManager) {
            // The argument types must match the service's signature, hence the unsigned 0U and the
            // uint flag.
            call.setArguments(
                {QStringLiteral("velmora"), 0U, QString::fromUtf8(kReason), kInhibitIdle});
        } else {
            call.setArguments({QStringLiteral("velmora"), QString::fromUtf8(kReason)});
        }
        const QDBusReply<uint> cookie = bus_.call(call, QDBus::Block, kCallTimeoutMs);
        // A refused or timed-out call leaves no cookie, and the loop goes on to the next service.
        if (cookie.isValid()) {
            // The cookie keeps a pointer into kServices, which is valid because that table lives
            // as long as the program.
            cookies_.push_back({&s, cookie.value()});
        }
    }
}

void IdleInhibitor::release() {
    if (!held_) {
        return;
    }
    held_ = false;
    for (const Cookie& c : cookies_) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(c.service->service), QString::fromLatin1(c.service->path),
            QString::fromLatin1(c.service->interface), QString::fromLatin1(c.service->uninhibit));
        call.setArguments({c.value});
        // The reply is not checked, and the cookies are dropped either way.
        bus_.call(call, QDBus::Block, kCallTimeoutMs);
    }
    cookies_.clear();
    if (x11Suspended_) {
        auto* d = static_cast<Display*>(x11Display_);
        XScreenSaverSuspend(d, False);
        // Xlib buffers requests, so the flush sends the resume now rather than at some later call.
        XFlush(d);
        x11Suspended_ = false;
    }
}

} // namespace velmora

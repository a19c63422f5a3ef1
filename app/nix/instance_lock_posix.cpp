#include "app/instance_lock.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace velmora {
namespace {

// One run per display: the lockdown is the display's, and test desktops side by side are
// stations of their own. Nothing to lock on a platform without a desktop (offscreen).
std::string stationKey() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 == nullptr || x11->display() == nullptr) {
            return {};
        }
        // "host:N.S" → N: the screens of one server are one station.
        std::string name = DisplayString(x11->display());
        name = name.substr(name.rfind(':') + 1);
        name = name.substr(0, name.find('.'));
        return "x" + name;
    }
    if (platform.startsWith(QLatin1String("wayland"))) {
        const char* socket = std::getenv("WAYLAND_DISPLAY");
        std::string name = socket != nullptr && socket[0] != '\0' ? socket : "wayland-0";
        return name.substr(name.rfind('/') + 1);
    }
    return {};
}

// In the user's runtime folder, which only the user can write and which the system empties
// at log-out; without one, a name of the user's own in /tmp.
std::string lockPath(const std::string& key) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        return std::string(runtime) + "/velmora-" + key + ".lock";
    }
    return "/tmp/velmora-" + std::to_string(getuid()) + "-" + key + ".lock";
}

int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

class FileInstanceLock final : public InstanceLock {
public:
    FileInstanceLock() {
        const std::string key = stationKey();
        if (key.empty() || key.find('/') != std::string::npos) {
            return;
        }
        // Never through a symbolic link; the descriptor stays open, and locked, to the end.
        fd_ = open(lockPath(key).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            outcome_ = Outcome::HeldByOther;
        }
    }
    ~FileInstanceLock() override {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    FileInstanceLock(const FileInstanceLock&) = delete;
    FileInstanceLock& operator=(const FileInstanceLock&) = delete;

    Outcome outcome() const override { return outcome_; }

    void publishWindow(WId window) override {
        if (fd_ < 0 || outcome_ != Outcome::Acquired) {
            return;
        }
        const std::string text = std::to_string(window) + "\n";
        if (ftruncate(fd_, 0) == 0) {
            [[maybe_unused]] const ssize_t written = pwrite(fd_, text.data(), text.size(), 0);
        }
    }

    void raiseRunningWindow() override {
        const auto* x11 = qGuiApp != nullptr
                              ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                              : nullptr;
        if (fd_ < 0 || x11 == nullptr || x11->display() == nullptr) {
            return;
        }
        char text[32] = {};
        const ssize_t got = pread(fd_, text, sizeof text - 1, 0);
        char* end = nullptr;
        const unsigned long id = got > 0 ? std::strtoul(text, &end, 10) : 0;
        if (id == 0 || end == nullptr || *end != '\n') {
            return; // the running one has no window on screen yet
        }
        Display* d = x11->display();
        const Window window = id;
        XSync(d, False);
        XErrorHandler previous = XSetErrorHandler(ignoreXError);
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(d, window, &attributes) != 0) {
            // The window manager's way (it may refuse focus to a window without the rights), and
            // the X server's own for a desktop without one.
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2; // from a pager: honoured as the user's own request
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(d, attributes.root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &event);
            XMapRaised(d, window);
        }
        XSync(d, False);
        XSetErrorHandler(previous);
    }

private:
    int fd_ = -1;
    Outcome outcome_ = Outcome::Acquired;
};

} // namespace

std::unique_ptr<InstanceLock> InstanceLock::acquire() {
    return std::make_unique<FileInstanceLock>();
}

} // namespace velmora

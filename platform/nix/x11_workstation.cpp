#include "platform/nix/x11_workstation.h"

#include "platform/nix/keyboard_layouts.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XKBrules.h>

namespace velmora {

namespace {

Display* dpy(void* d) {
    return static_cast<Display*>(d);
}

// Windows can vanish between being listed and being asked about; such errors are expected.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

class ErrorsIgnored {
public:
    explicit ErrorsIgnored(Display* d) : display_(d), previous_(XSetErrorHandler(ignoreXError)) {}
    ~ErrorsIgnored() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    ErrorsIgnored(const ErrorsIgnored&) = delete;
    ErrorsIgnored& operator=(const ErrorsIgnored&) = delete;

private:
    Display* display_;
    XErrorHandler previous_;
};

std::vector<Window> windowListProperty(Display* d, Window w, Atom property) {
    std::vector<Window> result;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 4096, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            const auto* windows = reinterpret_cast<const unsigned long*>(data);
            result.assign(windows, windows + count);
        }
        XFree(data);
    }
    return result;
}

bool hasWindowType(Display* d, Window w, Atom typeProperty, Atom wanted) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(d, w, typeProperty, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            const auto* atoms = reinterpret_cast<const unsigned long*>(data);
            found = std::find(atoms, atoms + count, wanted) != atoms + count;
        }
        XFree(data);
    }
    return found;
}

std::vector<Window> childrenOf(Display* d, Window w) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(d, w, &root, &parent, &children, &count) != 0 && children != nullptr) {
        result.assign(children, children + count);
        XFree(children);
    }
    return result;
}

std::vector<std::string> splitCommas(const char* text) {
    std::vector<std::string> parts;
    std::string current;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        if (*p == ',') {
            parts.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    if (text != nullptr && *text != '\0') {
        parts.push_back(current);
    }
    return parts;
}

std::string joinCommas(const std::vector<std::string>& parts) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        joined += (i > 0 ? "," : "") + parts[i];
    }
    return joined;
}

// The rules names the server was last given, as setxkbmap reads them.
struct RulesNames {
    char* rules = nullptr;
    XkbRF_VarDefsRec defs{};

    explicit RulesNames(Display* d) {
        if (!XkbRF_GetNamesProp(d, &rules, &defs) || rules == nullptr) {
            std::free(rules);
            rules = strdup("evdev");
        }
        if (defs.model == nullptr) {
            defs.model = strdup("pc105");
        }
        if (defs.layout == nullptr) {
            defs.layout = strdup("us");
        }
    }
    ~RulesNames() {
        std::free(rules);
        std::free(defs.model);
        std::free(defs.layout);
        std::free(defs.variant);
        std::free(defs.options);
    }
    RulesNames(const RulesNames&) = delete;
    RulesNames& operator=(const RulesNames&) = delete;
};

constexpr int kMaxGroups = 4;
constexpr int kLockAttempts = 5;
constexpr int kConnectionLostStatus = 1;

[[noreturn]] void endForLostConnection() {
    static const char message[] = "velmora: the connection to the X server is lost\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, message, sizeof message - 1);
    // Nothing is left to restore on a server that is gone, and this may run on the watch
    // thread while the window's thread is still inside Qt: end here, without exit handlers.
    ::_exit(kConnectionLostStatus);
}

// Xlib calls it on any connection of the process that breaks, Qt's own included.
int onIOError(Display*) {
    endForLostConnection();
}

// Waits for the server's end of the connection to close, however busy or stuck the window's
// thread may be; a wake on the stop pipe ends the watch.
void watchConnection(int connectionFd, int stopFd) {
    pollfd fds[2] = {{connectionFd, POLLRDHUP, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            continue; // interrupted
        }
        if (fds[1].revents != 0) {
            return;
        }
        if ((fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
            endForLostConnection();
        }
    }
}

} // namespace

std::unique_ptr<X11Workstation> X11Workstation::open(const char* displayName) {
    Display* d = XOpenDisplay(displayName);
    if (d == nullptr) {
        return nullptr;
    }
    // Without XKB only the layouts are out of reach; every XKB call then fails quietly.
    return std::unique_ptr<X11Workstation>(new X11Workstation(d));
}

std::unique_ptr<X11Workstation> X11Workstation::openOnApplicationDisplay() {
    const auto* x11 = qGuiApp != nullptr
                          ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    if (x11 == nullptr || x11->display() == nullptr) {
        return nullptr;
    }
    return open(DisplayString(x11->display()));
}

X11Workstation::X11Workstation(void* display) : display_(display) {
    Display* d = dpy(display_);
    XSetIOErrorHandler(onIOError);
    if (::pipe2(stopWatch_, O_CLOEXEC) == 0) {
        connectionWatch_ = std::thread(watchConnection, ConnectionNumber(d), stopWatch_[0]);
    }
    // Events of our own connection (new and destroyed windows, the client list) arrive here.
    events_ = std::make_unique<QSocketNotifier>(ConnectionNumber(d), QSocketNotifier::Read);
    QObject::connect(events_.get(), &QSocketNotifier::activated, &timerContext_,
                     [this] { handleEvents(); });
    // Events that a call of ours has already read off the socket wake no socket notifier.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &timerContext_,
                         [this] {
                             if (XQLength(dpy(display_)) > 0) {
                                 handleEvents();
                             }
                         });
    }
}

X11Workstation::~X11Workstation() {
    events_.reset();
    if (connectionWatch_.joinable()) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(stopWatch_[1], &byte, 1);
        connectionWatch_.join();
    }
    for (int fd : stopWatch_) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // Closing also maps again, through the save-set, any panel still hidden.
    XCloseDisplay(dpy(display_));
}

void X11Workstation::hideTaskbar() {
    Display* d = dpy(display_);
    ErrorsIgnored guard(d);
    hiding_ = true;
    // New windows mapped, windows destroyed, and changes of the managed clients' list, on every
    // screen of the display: each may have panels of its own.
    for (int screen = 0; screen < ScreenCount(d); ++screen) {
        XSelectInput(d, RootWindow(d, screen), SubstructureNotifyMask | PropertyChangeMask);
    }
    hidePanels();
}

void X11Workstation::handleEvents() {
    Display* d = dpy(display_);
    const Atom clientList = XInternAtom(d, "_NET_CLIENT_LIST", False);
    bool look = false;
    while (XPending(d) > 0) {
        XEvent event{};
        XNextEvent(d, &event);
        switch (event.type) {
        case DestroyNotify:
            // Its id may come back for a new window (a panel restarted), which must be hidden.
            std::erase(hidden_, event.xdestroywindow.window);
            break;
        case MapNotify:
        case ReparentNotify:
            look = true;
            break;
        case PropertyNotify:
            look = look || event.xproperty.atom == clientList;
            break;
        default:
            break;
        }
    }
    if (look && hiding_) {
        ErrorsIgnored guard(d);
        hidePanels();
    }
}

void X11Workstation::hidePanels() {
    Display* d = dpy(display_);
    for (int screen = 0; screen < ScreenCount(d); ++screen) {
        hidePanelsOf(RootWindow(d, screen), screen);
    }
}

void X11Workstation::hidePanelsOf(unsigned long root, int screen) {
    Display* d = dpy(display_);
    const Atom clientList = XInternAtom(d, "_NET_CLIENT_LIST", False);
    const Atom typeProperty = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);

    // Panels are managed clients (listed by the window manager, reparented into a frame) or
    // plain children of the root where no window manager runs.
    std::vector<Window> candidates = windowListProperty(d, root, clientList);
    for (Window top : childrenOf(d, root)) {
        candidates.push_back(top);
        for (Window inner : childrenOf(d, top)) {
            candidates.push_back(inner);
        }
    }
    std::set<Window> seen;
    for (Window w : candidates) {
        if (!seen.insert(w).second) {
            continue;
        }
        // A window hidden before is looked at like any other: mapped again, it is hidden
        // again, and its id may belong to a new window by now (a framed panel's destruction
        // is told to its frame, not to the root).
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(d, w, &attributes) == 0 || attributes.map_state != IsViewable) {
            continue; // unmapped dock windows are none of ours to touch
        }
        if (hasWindowType(d, w, typeProperty, dock)) {
            // Into the save-set before it is hidden, so that no end of ours leaves it hidden.
            XAddToSaveSet(d, w);
            XWithdrawWindow(d, w, screen);
            if (std::find(hidden_.begin(), hidden_.end(), w) == hidden_.end()) {
                hidden_.push_back(w);
            }
        }
    }
}

bool X11Workstation::isHiddenDock(unsigned long window) const {
    Display* d = dpy(display_);
    XWindowAttributes attributes{};
    return XGetWindowAttributes(d, window, &attributes) != 0 &&
           attributes.map_state == IsUnmapped &&
           hasWindowType(d, window, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False),
                         XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False));
}

void X11Workstation::showTaskbar() {
    Display* d = dpy(display_);
    ErrorsIgnored guard(d);
    hiding_ = false;
    for (int screen = 0; screen < ScreenCount(d); ++screen) {
        XSelectInput(d, RootWindow(d, screen), NoEventMask);
    }
    for (Window w : hidden_) {
        // An id kept from a panel that has gone may name another client's window by now:
        // only a dock window still unmapped is ours to map.
        if (isHiddenDock(w)) {
            XMapWindow(d, w);
        }
        XRemoveFromSaveSet(d, w);
    }
    hidden_.clear();
}

std::vector<std::string> X11Workstation::serverLayouts() const {
    RulesNames names(dpy(display_));
    return splitCommas(names.defs.layout);
}

int X11Workstation::lockedGroup() const {
    XkbStateRec state{};
    if (XkbGetState(dpy(display_), XkbUseCoreKbd, &state) != Success) {
        return -1;
    }
    return state.locked_group;
}

bool X11Workstation::ensureLayouts(const std::vector<std::string>& wanted) {
    Display* d = dpy(display_);
    RulesNames names(d);
    std::vector<std::string> layouts = splitCommas(names.defs.layout);
    std::vector<std::string> variants = splitCommas(names.defs.variant);
    variants.resize(layouts.size());
    bool changed = false;
    // With every group taken, the run's layouts replace the last groups it does not need.
    std::size_t replaceable = layouts.size();
    const auto isWanted = [&wanted](const std::string& layout) {
        return std::find(wanted.begin(), wanted.end(), layout) != wanted.end();
    };
    for (const std::string& layout : wanted) {
        if (std::find(layouts.begin(), layouts.end(), layout) != layouts.end()) {
            continue;
        }
        if (layouts.size() < kMaxGroups) {
            layouts.push_back(layout);
            variants.emplace_back();
            changed = true;
            continue;
        }
        while (replaceable > 0 && isWanted(layouts[replaceable - 1])) {
            --replaceable;
        }
        if (replaceable == 0) {
            break;
        }
        --replaceable;
        layouts[replaceable] = layout;
        variants[replaceable].clear();
        changed = true;
    }
    if (!changed) {
        return true;
    }

    // What setxkbmap does: the rules turn the names into keymap components, the server loads
    // them, and the names are written back for the next reader.
    const std::string rulesPath = "/usr/share/X11/xkb/rules/" + std::string(names.rules);
    XkbRF_RulesPtr rules =
        XkbRF_Load(const_cast<char*>(rulesPath.c_str()), const_cast<char*>(""), True, True);
    if (rules == nullptr) {
        return false;
    }
    std::string layoutText = joinCommas(layouts);
    std::string variantText = joinCommas(variants);
    XkbRF_VarDefsRec defs = names.defs;
    defs.layout = layoutText.data();
    defs.variant =
        variantText.find_first_not_of(',') == std::string::npos ? nullptr : variantText.data();
    XkbComponentNamesRec components{};
    const bool resolved = XkbRF_GetComponents(rules, &defs, &components);
    bool loaded = false;
    if (resolved) {
        XkbDescPtr keymap =
            XkbGetKeyboardByName(d, XkbUseCoreKbd, &components, XkbGBN_AllComponentsMask,
                                 XkbGBN_AllComponentsMask & ~XkbGBN_GeometryMask, True);
        if (keymap != nullptr) {
            XkbFreeKeyboard(keymap, XkbAllComponentsMask, True);
            loaded = XkbRF_SetNamesProp(d, names.rules, &defs);
        }
    }
    for (char* part : {components.keymap, components.keycodes, components.types, components.compat,
                       components.symbols, components.geometry}) {
        std::free(part);
    }
    XkbRF_Free(rules, True);
    XSync(d, False);
    return loaded;
}

bool X11Workstation::lockLayout(const std::string& layout) {
    Display* d = dpy(display_);
    const std::vector<std::string> layouts = serverLayouts();
    const auto it = std::find(layouts.begin(), layouts.end(), layout);
    if (it == layouts.end()) {
        return false;
    }
    const auto group = static_cast<unsigned int>(it - layouts.begin());
    // A lock sent while the server is still settling a new keymap can be lost: check it took.
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        XkbLockGroup(d, XkbUseCoreKbd, group);
        XSync(d, False);
        if (lockedGroup() == int(group)) {
            return true;
        }
    }
    return false;
}

void X11Workstation::activateKeyboardLayout(std::string_view layoutName) {
    const std::string_view xkb = xkbLayoutFor(layoutName);
    if (xkb.empty()) {
        return;
    }
    ErrorsIgnored guard(dpy(display_));
    wantedLayout_ = std::string(xkb);
    if (!lockLayout(wantedLayout_)) {
        prepareLayouts();
        lockLayout(wantedLayout_);
    }
    if (!layoutsPrepared_) {
        // Every other layout the run will want is added once the window is up (a keymap load
        // takes the server tens of milliseconds), so that later switches only lock a group and
        // never reload the keymap right behind a key press.
        QTimer::singleShot(0, &timerContext_, [this] {
            ErrorsIgnored again(dpy(display_));
            prepareLayouts();
            lockLayout(wantedLayout_);
        });
    }
    // Look again shortly: a keymap the server was still applying may have dropped the lock.
    for (int delay : {60, 250}) {
        QTimer::singleShot(delay, &timerContext_, [this, wanted = wantedLayout_] {
            if (wanted == wantedLayout_) {
                ErrorsIgnored again(dpy(display_));
                lockLayout(wanted);
            }
        });
    }
}

void X11Workstation::prepareLayouts() {
    if (layoutsPrepared_) {
        return;
    }
    std::vector<std::string> all;
    for (const auto& layout : kKeyboardLayouts) {
        all.emplace_back(layout.xkbLayout);
    }
    layoutsPrepared_ = ensureLayouts(all);
}

void X11Workstation::playSound(std::string_view resourceName) {
    SoundPlayer::instance().play(resourceName);
}

void X11Workstation::moveMouse(std::uint16_t x, std::uint16_t y) {
    Display* d = dpy(display_);
    ErrorsIgnored guard(d);
    int left = 0, top = 0;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const qreal ratio = screen->devicePixelRatio();
        left = int(screen->geometry().x() * ratio);
        top = int(screen->geometry().y() * ratio);
    }
    XWarpPointer(d, 0, DefaultRootWindow(d), 0, 0, 0, 0, left + x, top + y);
    XFlush(d);
}

} // namespace velmora

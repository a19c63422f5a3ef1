#include "platform/nix/shell_workstation.h"

#include "platform/nix/keyboard_layouts.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr int kReleaseTimeoutMs = 1000;
constexpr int kQueryTimeoutMs = 2000;
// A bus that takes the connection but has not answered its handshake by then is taken for
// hung. On a two-core station loaded with four busy loops a bus answered within 16 ms at worst
// (a median of 0.3 ms), so this is only ever reached by a bus that does not answer at all.
constexpr int kAnswerTimeoutMs = 2000;
// Answers slower than this are said on stderr, with the decision taken.
constexpr int kSlowAnswerMs = 500;
// The extension answers on the shell's own main loop, which a loaded station keeps busy for
// seconds just after the shell has started (2.4 s seen beside a two-core CPU hog, on two
// outputs): once the extension owns its name, its answer is waited for this long.
constexpr int kExtensionAnswerTimeoutMs = 10000;
const QString kConnectionName = QStringLiteral("velmora-session");

long long msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

bool hasText(const char* value) {
    return value != nullptr && *value != '\0';
}

bool containsWord(std::string_view list, std::string_view word) {
    // XDG_CURRENT_DESKTOP is a colon-separated list ("ubuntu:GNOME").
    while (!list.empty()) {
        const auto end = list.find(':');
        if (list.substr(0, end) == word) {
            return true;
        }
        if (end == std::string_view::npos) {
            break;
        }
        list.remove_prefix(end + 1);
    }
    return false;
}

// The value of key in a bus address's first alternative ("unix:path=/run/bus,guid=..."),
// percent escapes undone; empty when absent.
std::string addressValue(std::string_view address, std::string_view key) {
    address = address.substr(0, address.find(';'));
    const auto colon = address.find(':');
    if (colon == std::string_view::npos) {
        return {};
    }
    std::string_view pairs = address.substr(colon + 1);
    while (!pairs.empty()) {
        const auto end = pairs.find(',');
        const std::string_view pair = pairs.substr(0, end);
        if (pair.substr(0, key.size()) == key && pair.size() > key.size() &&
            pair[key.size()] == '=') {
            std::string value;
            const std::string_view raw = pair.substr(key.size() + 1);
            const auto hex = [](char c) {
                return c >= '0' && c <= '9'   ? c - '0'
                       : c >= 'a' && c <= 'f' ? c - 'a' + 10
                       : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                              : -1;
            };
            for (std::size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] == '%' && i + 2 < raw.size() && hex(raw[i + 1]) >= 0 &&
                    hex(raw[i + 2]) >= 0) {
                    value += char(hex(raw[i + 1]) * 16 + hex(raw[i + 2]));
                    i += 2;
                } else {
                    value += raw[i];
                }
            }
            return value;
        }
        if (end == std::string_view::npos) {
            break;
        }
        pairs.remove_prefix(end + 1);
    }
    return {};
}

// A connection of our own to a bus that already runs; not connected when there is none, or
// when it does not answer at once: the bus library would wait half a minute for it, with the
// window not yet up.
QDBusConnection connectRunningSessionBus() {
    const auto address =
        runningSessionBus(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"));
    // The shell's extension and KDE's keyboard service are looked for on one bus: a hung one
    // must not hold up the start twice.
    static std::string hung;
    const bool answers = [&address] {
        if (!address || *address == hung) {
            return false;
        }
        const auto started = std::chrono::steady_clock::now();
        const BusAnswer answer = busAnswers(*address, kAnswerTimeoutMs);
        const bool answered = answer == BusAnswer::Answered;
        const long long ms = msSince(started);
        if (answer == BusAnswer::Silent) {
            hung = *address;
            std::fprintf(stderr,
                         "velmora: the session bus took the connection but did not answer within "
                         "%d ms: it is taken for hung and not used\n",
                         kAnswerTimeoutMs);
        } else if (answered && ms > kSlowAnswerMs) {
            std::fprintf(stderr,
                         "velmora: the session bus answered slowly (after %lld ms): it is used\n",
                         ms);
        }
        return answered;
    }();
    if (!answers) {
        return QDBusConnection(QStringLiteral("velmora-none"));
    }
    return QDBusConnection::connectToBus(QString::fromStdString(*address), kConnectionName);
}

} // namespace

QDBusConnection programSessionBus() {
    return QDBusConnection(kConnectionName);
}

std::optional<std::string> runningSessionBus(const char* environmentAddress,
                                             const char* runtimeDir) {
    if (hasText(environmentAddress)) {
        const std::string_view address(environmentAddress);
        // Any of the alternatives may be tried, so one that starts a bus rules them all out.
        if (address.find("autolaunch:") != std::string_view::npos ||
            address.find("launchd:") != std::string_view::npos) {
            return std::nullopt;
        }
        return std::string(address);
    }
    if (hasText(runtimeDir) && runtimeDir[0] == '/') {
        const std::string socket = std::string(runtimeDir) + "/bus";
        struct stat info = {};
        if (::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
            return "unix:path=" + socket;
        }
    }
    return std::nullopt;
}

BusAnswer busAnswers(const std::string& address, int timeoutMs) {
    // Only a local socket: the first alternative's path or abstract name.
    if (address.rfind("unix:", 0) != 0) {
        return BusAnswer::NoBus;
    }
    sockaddr_un target{};
    target.sun_family = AF_UNIX;
    std::string name = addressValue(address, "path");
    std::size_t offset = 0;
    if (name.empty()) {
        name = addressValue(address, "abstract");
        offset = 1; // the abstract namespace starts with a NUL
    }
    if (name.empty() || name.size() + offset >= sizeof(target.sun_path)) {
        return BusAnswer::NoBus;
    }
    std::copy(name.begin(), name.end(), target.sun_path + offset);
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return BusAnswer::NoBus;
    }
    BusAnswer answer = BusAnswer::NoBus;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), length) == 0) {
        // The first step of the bus's own handshake; any reply shows a bus that answers.
        std::string hexUid;
        for (const char digit : std::to_string(::getuid())) {
            static constexpr char kHex[] = "0123456789abcdef";
            hexUid += kHex[(unsigned(digit) >> 4) & 0xF];
            hexUid += kHex[unsigned(digit) & 0xF];
        }
        const std::string hello = std::string(1, '\0') + "AUTH EXTERNAL " + hexUid + "\r\n";
        if (::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) == ssize_t(hello.size())) {
            pollfd wait{fd, POLLIN, 0};
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
            int ready = 0;
            do { // a signal meanwhile is no verdict on the bus
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                ready = ::poll(&wait, 1, int(std::max<long long>(0, left.count())));
            } while (ready < 0 && errno == EINTR);
            char reply[64];
            if (ready == 0) {
                answer = BusAnswer::Silent;
            } else if (ready == 1 && ::recv(fd, reply, sizeof reply, 0) > 0) {
                answer = BusAnswer::Answered;
            }
        }
    }
    ::close(fd);
    return answer;
}

SessionKind sessionKind(const char* sessionType, const char* waylandDisplay,
                        const char* currentDesktop) {
    SessionKind kind;
    kind.wayland = (hasText(sessionType) && std::string_view(sessionType) == "wayland") ||
                   hasText(waylandDisplay);
    const std::string_view desktops = hasText(currentDesktop) ? currentDesktop : "";
    // GNOME Flashback's panel is a dock window of its own, which the X11 layer hides.
    kind.shellDrawsPanel =
        (containsWord(desktops, "GNOME") && !containsWord(desktops, "GNOME-Flashback")) ||
        containsWord(desktops, "X-Cinnamon") || containsWord(desktops, "Cinnamon");
    kind.kde = containsWord(desktops, "KDE");
    return kind;
}

SessionKind currentSessionKind() {
    return sessionKind(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"),
                       std::getenv("XDG_CURRENT_DESKTOP"));
}

std::unique_ptr<ShellWorkstation> ShellWorkstation::open(std::unique_ptr<Workstation>& local) {
    QDBusConnection bus = connectRunningSessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) {
        return nullptr;
    }
    QDBusMessage owner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    owner.setArguments({QString::fromLatin1(kService)});
    const QDBusReply<bool> there = bus.call(owner, QDBus::Block, kQueryTimeoutMs);
    if (!there.isValid() || !there.value()) {
        return nullptr;
    }
    const QDBusMessage query = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
        QStringLiteral("Capabilities"));
    const auto asked = std::chrono::steady_clock::now();
    const QDBusReply<QStringList> capabilities =
        bus.call(query, QDBus::Block, kExtensionAnswerTimeoutMs);
    const long long ms = msSince(asked);
    if (!capabilities.isValid()) {
        std::fprintf(stderr,
                     "velmora: the desktop's extension did not answer (%s, after %lld ms): the "
                     "workstation is held without it\n",
                     qPrintable(capabilities.error().name()), ms);
        return nullptr;
    }
    if (ms > kSlowAnswerMs) {
        std::fprintf(stderr,
                     "velmora: the desktop's extension answered slowly (after %lld ms): "
                     "it is used\n",
                     ms);
    }
    return std::unique_ptr<ShellWorkstation>(
        new ShellWorkstation(bus, std::move(local), capabilities.value()));
}

ShellWorkstation::ShellWorkstation(const QDBusConnection& bus, std::unique_ptr<Workstation> local,
                                   const QStringList& capabilities)
    : bus_(bus), local_(std::move(local)), layouts_(capabilities.contains(QLatin1String("layout"))),
      pointer_(capabilities.contains(QLatin1String("pointer"))) {
    if (!layouts_) {
        unlockWatch_ = std::make_unique<UnlockWatch>(bus_, [this] {
            if (held_ && local_ && !localLayout_.empty()) {
                local_->activateKeyboardLayout(localLayout_);
            }
        });
    }
}

ShellWorkstation::~ShellWorkstation() {
    showTaskbar();
}

void ShellWorkstation::send(const QString& method, const QVariantList& arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kInterface), method);
    call.setArguments(arguments);
    // Calls go out in order and the window never waits for them.
    bus_.send(call);
}

void ShellWorkstation::hold() {
    // The first effect asks for the desktop, whichever it is: the layout is set before the
    // taskbar is hidden.
    if (!held_ && !released_) {
        held_ = true;
        send(QStringLiteral("Hold"));
    }
}

void ShellWorkstation::hideTaskbar() {
    hold();
}

void ShellWorkstation::showTaskbar() {
    if (!held_) {
        return;
    }
    held_ = false;
    released_ = true;
    // Waited for, briefly, so that the call is out before the process ends; the extension lets
    // go by itself anyway when the program's connection closes.
    const QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("Release"));
    bus_.call(call, QDBus::Block, kReleaseTimeoutMs);
}

void ShellWorkstation::activateKeyboardLayout(std::string_view layoutName) {
    if (!layouts_) {
        hold();
        if (local_) {
            local_->activateKeyboardLayout(layoutName);
        }
        if (!xkbLayoutFor(layoutName).empty()) {
            localLayout_ = layoutName;
        }
        return;
    }
    const std::string_view xkb = xkbLayoutFor(layoutName);
    if (!xkb.empty()) {
        hold();
        send(QStringLiteral("SetLayout"), {QString::fromLatin1(xkb.data(), qsizetype(xkb.size()))});
    }
}

void ShellWorkstation::playSound(std::string_view resourceName) {
    if (local_) {
        local_->playSound(resourceName);
    }
}

void ShellWorkstation::moveMouse(std::uint16_t x, std::uint16_t y) {
    hold();
    if (!pointer_) {
        if (local_) {
            local_->moveMouse(x, y);
        }
        return;
    }
    send(QStringLiteral("MovePointer"), {int(x), int(y)});
}

namespace {

// The first "us" and the first "ru" among the layouts KWin's keyboard service numbers; none
// when either is missing or the service does not answer.
std::optional<std::pair<uint, uint>> kdeLayouts(const QDBusConnection& bus) {
    const QDBusMessage query = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.keyboard"), QStringLiteral("/Layouts"),
        QStringLiteral("org.kde.KeyboardLayouts"), QStringLiteral("getLayoutsList"));
    const QDBusMessage reply = bus.call(query, QDBus::Block, kQueryTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        return std::nullopt;
    }
    // a(sss): the short layout name, the label the user gave it and its long name, in the
    // order the compositor numbers them.
    const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
    if (list.currentType() != QDBusArgument::ArrayType) {
        return std::nullopt;
    }
    std::optional<uint> us;
    std::optional<uint> ru;
    list.beginArray();
    for (uint index = 0; !list.atEnd(); ++index) {
        QString layout;
        QString label;
        QString name;
        list.beginStructure();
        list >> layout >> label >> name;
        list.endStructure();
        if (layout == QLatin1String("us") && !us) {
            us = index;
        }
        if (layout == QLatin1String("ru") && !ru) {
            ru = index;
        }
    }
    list.endArray();
    if (!us || !ru) {
        return std::nullopt;
    }
    return std::pair{*us, *ru};
}

} // namespace

std::unique_ptr<PlasmaWorkstation> PlasmaWorkstation::open(std::unique_ptr<Workstation>& cues) {
    QDBusConnection bus = connectRunningSessionBus();
    if (!bus.isConnected()) {
        return nullptr;
    }
    std::optional<Layouts> layouts;
    int layoutBefore = -1;
    if (const auto found = kdeLayouts(bus)) {
        layouts = Layouts{found->first, found->second};
        const QDBusReply<uint> active =
            bus.call(QDBusMessage::createMethodCall(
                         QStringLiteral("org.kde.keyboard"), QStringLiteral("/Layouts"),
                         QStringLiteral("org.kde.KeyboardLayouts"), QStringLiteral("getLayout")),
                     QDBus::Block, kQueryTimeoutMs);
        if (active.isValid()) {
            layoutBefore = int(active.value());
        }
    }
    std::unique_ptr<KwinPanelHold> panels;
    if (KwinPanelHold::answers(bus)) {
        panels = std::make_unique<KwinPanelHold>(bus, qint64(::getpid()), layoutBefore);
    }
    if (!layouts && !panels) {
        return nullptr;
    }
    return std::unique_ptr<PlasmaWorkstation>(
        new PlasmaWorkstation(bus, std::move(cues), layouts, std::move(panels)));
}

PlasmaWorkstation::PlasmaWorkstation(const QDBusConnection& bus, std::unique_ptr<Workstation> cues,
                                     std::optional<Layouts> layouts,
                                     std::unique_ptr<KwinPanelHold> panels)
    : bus_(bus), cues_(std::move(cues)), layouts_(layouts), panels_(std::move(panels)) {}

PlasmaWorkstation::~PlasmaWorkstation() = default;

void PlasmaWorkstation::hideTaskbar() {
    if (panels_) {
        panels_->hold();
    }
}

void PlasmaWorkstation::showTaskbar() {
    if (panels_) {
        panels_->release();
    }
}

void PlasmaWorkstation::activateKeyboardLayout(std::string_view layoutName) {
    const std::string_view xkb = xkbLayoutFor(layoutName);
    if (xkb.empty() || !layouts_) {
        return;
    }
    // The hold first, so that the user's layout is put back however the program ends.
    if (panels_) {
        panels_->hold();
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.keyboard"), QStringLiteral("/Layouts"),
        QStringLiteral("org.kde.KeyboardLayouts"), QStringLiteral("setLayout"));
    call.setArguments({xkb == "us" ? layouts_->us : layouts_->ru});
    bus_.send(call);
}

void PlasmaWorkstation::playSound(std::string_view resourceName) {
    if (cues_) {
        cues_->playSound(resourceName);
    }
}

} // namespace velmora

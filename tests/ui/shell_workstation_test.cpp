#include "platform/nix/shell_workstation.h"
#include "recording_workstation.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace velmora;
using velmora::testing::RecordingWorkstation;

// The program's side of the shell extension, against a stand-in extension on a private bus:
// what goes to the shell, in which order, and what stays with the local workstation.
class FakeExtension : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.velmora.Workstation1")
public:
    explicit FakeExtension(QStringList capabilities,
                           std::chrono::milliseconds answerDelay = std::chrono::milliseconds(0))
        : capabilities_(std::move(capabilities)), answerDelay_(answerDelay) {}

    QStringList calls() const {
        QMutexLocker lock(&mutex_);
        return calls_;
    }

public slots:
    QStringList Capabilities() {
        // As a shell still busy with its start answers (on the stand-in's own thread).
        std::this_thread::sleep_for(answerDelay_);
        return capabilities_;
    }
    void Hold() { record(QStringLiteral("Hold")); }
    void Release() { record(QStringLiteral("Release")); }
    void SetLayout(const QString& layout) { record(QStringLiteral("SetLayout ") + layout); }
    void MovePointer(int x, int y) { record(QStringLiteral("MovePointer %1,%2").arg(x).arg(y)); }

private:
    void record(const QString& call) {
        QMutexLocker lock(&mutex_);
        calls_ << call;
    }

    const QStringList capabilities_;
    const std::chrono::milliseconds answerDelay_;
    mutable QMutex mutex_;
    QStringList calls_;
};

// KDE Plasma's keyboard service on Wayland: the configured layouts and the one switched to.
struct LayoutNames {
    QString shortName;
    QString displayName;
    QString longName;
};
Q_DECLARE_METATYPE(LayoutNames)

QDBusArgument& operator<<(QDBusArgument& argument, const LayoutNames& names) {
    argument.beginStructure();
    argument << names.shortName << names.displayName << names.longName;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, LayoutNames& names) {
    argument.beginStructure();
    argument >> names.shortName >> names.displayName >> names.longName;
    argument.endStructure();
    return argument;
}

class FakeKdeKeyboard : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KeyboardLayouts")
public:
    explicit FakeKdeKeyboard(QList<LayoutNames> layouts) : layouts_(std::move(layouts)) {}

    QList<uint> switched() const {
        QMutexLocker lock(&mutex_);
        return switched_;
    }

public slots:
    QList<LayoutNames> getLayoutsList() { return layouts_; }
    uint getLayout() { return 0; }
    bool setLayout(uint index) {
        QMutexLocker lock(&mutex_);
        switched_ << index;
        return true;
    }

private:
    const QList<LayoutNames> layouts_;
    mutable QMutex mutex_;
    QList<uint> switched_;
};

// KWin's scripting interface: the scripts loaded by name, and what each run found in its file.
// A script that unloads itself when it has run (the release script) is unloaded on running.
class FakeKwinScripting : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")
public:
    struct Run {
        QString name;
        QString path;
        QString text;
    };

    QStringList calls() const {
        QMutexLocker lock(&mutex_);
        return calls_;
    }
    QList<Run> runs() const {
        QMutexLocker lock(&mutex_);
        return runs_;
    }
    void preload(const QString& name) {
        QMutexLocker lock(&mutex_);
        loaded_.append({name, QString()});
    }
    void run(int id) {
        QMutexLocker lock(&mutex_);
        if (id < 0 || id >= loaded_.size()) {
            return;
        }
        const auto [name, path] = loaded_.at(id);
        calls_ << QStringLiteral("run ") + name;
        QFile file(path);
        const QString text =
            file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        runs_.append({name, path, text});
        if (name.contains(QLatin1String("release"))) {
            loaded_.removeAt(id);
        }
    }

public slots:
    int loadScript(const QString& path, const QString& name) {
        QMutexLocker lock(&mutex_);
        calls_ << QStringLiteral("load ") + name;
        if (indexOf(name) >= 0) {
            return -1;
        }
        loaded_.append({name, path});
        return int(loaded_.size()) - 1;
    }
    bool unloadScript(const QString& name) {
        QMutexLocker lock(&mutex_);
        calls_ << QStringLiteral("unload ") + name;
        const qsizetype at = indexOf(name);
        if (at >= 0) {
            loaded_.removeAt(at);
        }
        return at >= 0;
    }
    bool isScriptLoaded(const QString& name) {
        QMutexLocker lock(&mutex_);
        return indexOf(name) >= 0;
    }

private:
    qsizetype indexOf(const QString& name) const {
        for (qsizetype i = 0; i < loaded_.size(); ++i) {
            if (loaded_.at(i).first == name) {
                return i;
            }
        }
        return -1;
    }

    mutable QMutex mutex_;
    QList<std::pair<QString, QString>> loaded_; // name, path; the index is the script's id
    QStringList calls_;
    QList<Run> runs_;
};

// One loaded script's own object, /Scripting/Script<id>.
class FakeKwinScript : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Script")
public:
    FakeKwinScript(FakeKwinScripting* scripting, int id) : scripting_(scripting), id_(id) {}

public slots:
    void run() { scripting_->run(id_); }

private:
    FakeKwinScripting* scripting_;
    int id_;
};

// KWin's scripting served on a connection, with the objects of the first scripts it loads.
bool serveScripting(QDBusConnection& kwin, FakeKwinScripting* scripting, QThread* thread,
                    std::vector<std::unique_ptr<FakeKwinScript>>& objects) {
    if (!kwin.registerObject(QStringLiteral("/Scripting"), scripting,
                             QDBusConnection::ExportAllSlots)) {
        return false;
    }
    for (int id = 0; id < 2; ++id) {
        objects.push_back(std::make_unique<FakeKwinScript>(scripting, id));
        objects.back()->moveToThread(thread);
        if (!kwin.registerObject(QStringLiteral("/Scripting/Script%1").arg(id),
                                 objects.back().get(), QDBusConnection::ExportAllSlots)) {
            return false;
        }
    }
    return kwin.registerService(QStringLiteral("org.kde.KWin"));
}

// A local socket bound at a path; -1 when it cannot be made.
int listeningSocket(const QByteArray& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || std::size_t(path.size()) >= sizeof(address.sun_path)) {
        return -1;
    }
    std::copy(path.begin(), path.end(), address.sun_path);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A session bus that answers late, as one does on a loaded station: each connection to its
// socket is passed on to the real bus only after a delay, and then relayed both ways.
class LateBus {
public:
    LateBus(const QByteArray& path, const QString& upstream, std::chrono::milliseconds delay)
        : listener_(listeningSocket(path)) {
        // dbus-daemon --session listens on an abstract name or a path.
        const QString key = upstream.contains(QLatin1String("abstract="))
                                ? QStringLiteral("abstract=")
                                : QStringLiteral("path=");
        const QString name = upstream.section(key, 1).section(QLatin1Char(','), 0, 0);
        target_.sun_family = AF_UNIX;
        const std::size_t offset = key.startsWith(QLatin1String("abstract")) ? 1 : 0;
        const QByteArray bytes = name.toLocal8Bit();
        std::copy(bytes.begin(), bytes.end(), target_.sun_path + offset);
        length_ = socklen_t(offsetof(sockaddr_un, sun_path) + offset + std::size_t(bytes.size()));
        thread_ = std::thread([this, delay] { serve(delay); });
    }
    ~LateBus() {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    bool listening() const { return listener_ >= 0; }

private:
    void serve(std::chrono::milliseconds delay) {
        std::vector<std::thread> relays;
        for (;;) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0 || stop_) {
                break;
            }
            relays.emplace_back([this, client, delay] { relay(client, delay); });
        }
        for (auto& relay : relays) {
            relay.join();
        }
    }
    void relay(int client, std::chrono::milliseconds delay) {
        std::this_thread::sleep_for(delay);
        const int bus = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (bus >= 0 && ::connect(bus, reinterpret_cast<const sockaddr*>(&target_), length_) == 0) {
            pollfd ends[2] = {{client, POLLIN, 0}, {bus, POLLIN, 0}};
            char buffer[4096];
            while (!stop_ && ::poll(ends, 2, 100) >= 0) {
                bool closed = false;
                for (int i = 0; i < 2 && !closed; ++i) {
                    if (ends[i].revents == 0) {
                        continue;
                    }
                    const ssize_t n = ::recv(ends[i].fd, buffer, sizeof buffer, 0);
                    closed =
                        n <= 0 || ::send(ends[1 - i].fd, buffer, std::size_t(n), MSG_NOSIGNAL) != n;
                }
                if (closed) {
                    break;
                }
            }
        }
        if (bus >= 0) {
            ::close(bus);
        }
        ::close(client);
    }

    int listener_;
    sockaddr_un target_{};
    socklen_t length_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Stops a thread however the test function ends. The stand-ins served from it are deleted
// once it has stopped and while their connection is still in use: deleted after the
// connection had been let go, they now and then crashed the bus's own thread (Qt 6.8) as it
// heard of their deletion.
struct StoppingThread : QThread {
    ~StoppingThread() override { stop(); }
    void stop() {
        quit();
        wait();
    }
};

// Counts a lock screen's ActiveChanged signals as the program's own connection receives them:
// once it has seen one, the program's handlers have had it too.
class SignalCounter : public QObject {
    Q_OBJECT
public:
    int seen = 0;
public slots:
    void activeChanged(bool) { ++seen; }
};

class ShellWorkstationTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void effects_data();
    void effects();
    void layoutAfterUnlock_data();
    void layoutAfterUnlock();
    void noExtensionLeavesTheLocalWorkstation();
    void slowAnswersAreUsed_data();
    void slowAnswersAreUsed();
    void kdeLayouts_data();
    void kdeLayouts();
    void plasmaPanels();

private:
    QProcess bus_;
    QString address_;
};

void ShellWorkstationTest::initTestCase() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        QSKIP("dbus-daemon is not installed");
    }
    bus_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
    QVERIFY(bus_.waitForStarted());
    QTRY_VERIFY(bus_.canReadLine());
    address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    QVERIFY(!address_.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
}

void ShellWorkstationTest::cleanupTestCase() {
    if (bus_.state() != QProcess::NotRunning) {
        bus_.terminate();
        bus_.waitForFinished();
    }
}

void ShellWorkstationTest::effects_data() {
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QStringList>("toShell");
    QTest::addColumn<QStringList>("toLocal");
    // The layout comes before the taskbar at start: the desktop is held from the first call.
    QTest::newRow("GNOME Shell: everything in the shell")
        << QStringList{"panel", "layout", "pointer"}
        << QStringList{"Hold", "SetLayout us", "SetLayout ru", "MovePointer 0,0", "Release"}
        << QStringList{"sound ID_start"};
    QTest::newRow("Cinnamon: layout and pointer stay local")
        << QStringList{"panel"} << QStringList{"Hold", "Release"}
        << QStringList{"layout 00000409", "sound ID_start", "layout 00000419", "layout 00000000",
                       "mouse 0,0"};
}

void ShellWorkstationTest::effects() {
    QFETCH(QStringList, capabilities);
    QFETCH(QStringList, toShell);
    QFETCH(QStringList, toLocal);
    // The stand-in answers on a thread of its own, as the shell would: the program waits for
    // the reply to Release. It is deleted after its thread has stopped.
    auto extensionOwner = std::make_unique<FakeExtension>(capabilities);
    FakeExtension* extension = extensionOwner.get();
    StoppingThread thread;
    thread.start();
    extension->moveToThread(&thread);
    {
        QDBusConnection shell = QDBusConnection::connectToBus(address_, QStringLiteral("shell"));
        QVERIFY(shell.registerObject(QString::fromLatin1(ShellWorkstation::kPath), extension,
                                     QDBusConnection::ExportAllSlots));
        QVERIFY(shell.registerService(QString::fromLatin1(ShellWorkstation::kService)));

        auto recording = std::make_unique<RecordingWorkstation>();
        RecordingWorkstation* local = recording.get();
        std::unique_ptr<Workstation> given = std::move(recording);
        auto workstation = ShellWorkstation::open(given);
        QVERIFY(workstation != nullptr);
        QVERIFY(given == nullptr);
        // The creation handler's order, then the cues of a whole run, then the close.
        workstation->activateKeyboardLayout("00000409");
        workstation->playSound("ID_start");
        workstation->hideTaskbar();
        workstation->activateKeyboardLayout("00000419");
        workstation->activateKeyboardLayout("00000000"); // no layout the program knows
        workstation->moveMouse(0, 0);
        workstation->showTaskbar();
        workstation->showTaskbar(); // a second close sends nothing more
        QTRY_COMPARE(extension->calls(), toShell);
        QStringList localCalls;
        for (const auto& call : local->calls) {
            localCalls << QString::fromStdString(call);
        }
        QCOMPARE(localCalls, toLocal);
        workstation.reset();
        QCOMPARE(extension->calls(), toShell);
        shell.unregisterService(QString::fromLatin1(ShellWorkstation::kService));
        thread.stop();
        extensionOwner.reset();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("shell"));
}

void ShellWorkstationTest::layoutAfterUnlock_data() {
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QStringList>("toLocal");
    // A lock screen may leave its own layout for the password: where the layout is set
    // locally it is set again once the lock screen goes, while the program holds.
    QTest::newRow("Cinnamon: set again after unlocking")
        << QStringList{"panel"}
        << QStringList{"layout 00000419", "sound ID_start", "layout 00000419"};
    QTest::newRow("GNOME Shell: the extension keeps it")
        << QStringList{"panel", "layout"} << QStringList{"sound ID_start"};
}

void ShellWorkstationTest::layoutAfterUnlock() {
    QFETCH(QStringList, capabilities);
    QFETCH(QStringList, toLocal);
    auto extensionOwner = std::make_unique<FakeExtension>(capabilities);
    StoppingThread thread;
    thread.start();
    extensionOwner->moveToThread(&thread);
    {
        QDBusConnection shell = QDBusConnection::connectToBus(address_, QStringLiteral("shell"));
        QVERIFY(shell.registerObject(QString::fromLatin1(ShellWorkstation::kPath),
                                     extensionOwner.get(), QDBusConnection::ExportAllSlots));
        QVERIFY(shell.registerService(QString::fromLatin1(ShellWorkstation::kService)));
        auto recording = std::make_unique<RecordingWorkstation>();
        RecordingWorkstation* local = recording.get();
        std::unique_ptr<Workstation> given = std::move(recording);
        auto workstation = ShellWorkstation::open(given);
        QVERIFY(workstation != nullptr);
        SignalCounter counter;
        QVERIFY(programSessionBus().connect(
            QString(), QString(), QStringLiteral("org.cinnamon.ScreenSaver"),
            QStringLiteral("ActiveChanged"), &counter, SLOT(activeChanged(bool))));
        // Match rules go to the bus without a reply: a call answered after them means the bus
        // routes the signals below to the program's connection.
        QVERIFY(programSessionBus().interface()->isServiceRegistered(
            QString::fromLatin1(ShellWorkstation::kService)));
        const auto lockScreen = [&](bool active) {
            QDBusMessage signal = QDBusMessage::createSignal(
                QStringLiteral("/org/cinnamon/ScreenSaver"),
                QStringLiteral("org.cinnamon.ScreenSaver"), QStringLiteral("ActiveChanged"));
            signal << active;
            const int before = counter.seen;
            QVERIFY(shell.send(signal));
            QTRY_COMPARE(counter.seen, before + 1);
        };
        workstation->activateKeyboardLayout("00000419");
        workstation->playSound("ID_start");
        lockScreen(true);
        lockScreen(false);
        workstation->showTaskbar();
        lockScreen(false); // the hold has ended: the layout is the desktop's again
        QStringList localCalls;
        for (const auto& call : local->calls) {
            localCalls << QString::fromStdString(call);
        }
        QCOMPARE(localCalls, toLocal);
        workstation.reset();
        shell.unregisterService(QString::fromLatin1(ShellWorkstation::kService));
        thread.stop();
        extensionOwner.reset();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("shell"));
    QDBusConnection::disconnectFromBus(QStringLiteral("velmora-session"));
}

void ShellWorkstationTest::noExtensionLeavesTheLocalWorkstation() {
    std::unique_ptr<Workstation> given = std::make_unique<RecordingWorkstation>();
    QVERIFY(ShellWorkstation::open(given) == nullptr);
    QVERIFY(given != nullptr);
    // No bus named, none in the runtime folder: no bus is started for us.
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", "/nonexistent/velmora-runtime");
    QVERIFY(ShellWorkstation::open(given) == nullptr);
    QVERIFY(given != nullptr);
    // A socket that takes the connection and never answers, like a hung bus: given up on at
    // once rather than waited for while the window is not yet up.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray path = folder.filePath(QStringLiteral("silent")).toLocal8Bit();
    const int silent = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(silent >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(std::size_t(path.size()) < sizeof(address.sun_path));
    std::copy(path.begin(), path.end(), address.sun_path);
    QVERIFY(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0);
    QVERIFY(::listen(silent, 4) == 0);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(ShellWorkstation::open(given) == nullptr);
    QVERIFY(PlasmaWorkstation::open(given) == nullptr);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(given != nullptr);
    ::close(silent);
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
    qputenv("XDG_RUNTIME_DIR", runtime);
}

void ShellWorkstationTest::slowAnswersAreUsed_data() {
    QTest::addColumn<int>("busDelayMs");
    QTest::addColumn<int>("extensionDelayMs");
    // Slow is not hung: the extension is found and used, not taken for absent (which would
    // leave the desktop's own panel and keys to the subject).
    QTest::newRow("the bus answers its handshake a second late") << 1000 << 0;
    QTest::newRow("the shell, busy with its start, answers 2.5 s late") << 0 << 2500;
}

void ShellWorkstationTest::slowAnswersAreUsed() {
    QFETCH(int, busDelayMs);
    QFETCH(int, extensionDelayMs);
    auto extensionOwner = std::make_unique<FakeExtension>(
        QStringList{"panel"}, std::chrono::milliseconds(extensionDelayMs));
    FakeExtension* extension = extensionOwner.get();
    StoppingThread thread;
    thread.start();
    extension->moveToThread(&thread);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    {
        QDBusConnection shell = QDBusConnection::connectToBus(address_, QStringLiteral("shell"));
        QVERIFY(shell.registerObject(QString::fromLatin1(ShellWorkstation::kPath), extension,
                                     QDBusConnection::ExportAllSlots));
        QVERIFY(shell.registerService(QString::fromLatin1(ShellWorkstation::kService)));
        const QByteArray path = folder.filePath(QStringLiteral("late")).toLocal8Bit();
        std::optional<LateBus> late;
        if (busDelayMs > 0) {
            late.emplace(path, address_, std::chrono::milliseconds(busDelayMs));
            QVERIFY(late->listening());
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path);
        }
        std::unique_ptr<Workstation> given = std::make_unique<RecordingWorkstation>();
        auto workstation = ShellWorkstation::open(given);
        QVERIFY(workstation != nullptr);
        workstation->hideTaskbar();
        QTRY_COMPARE(extension->calls(), QStringList{"Hold"});
        workstation.reset();
        QCOMPARE(extension->calls(), (QStringList{"Hold", "Release"}));
        QDBusConnection::disconnectFromBus(QStringLiteral("velmora-session"));
        shell.unregisterService(QString::fromLatin1(ShellWorkstation::kService));
        thread.stop();
        extensionOwner.reset();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("shell"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}

void ShellWorkstationTest::kdeLayouts_data() {
    QTest::addColumn<QStringList>("configured");
    QTest::addColumn<QList<uint>>("switched"); // empty: the compositor's layouts are left alone
    QTest::addColumn<bool>("scripting");       // KWin's scripting answers: the panels are held
    for (const bool scripting : {false, true}) {
        const char* kwin = scripting ? ", KWin scripting" : "";
        QTest::addRow("us and ru among others%s", kwin)
            << QStringList{"de", "us", "ru"} << QList<uint>{1, 2} << scripting;
        QTest::addRow("the first of two us layouts%s", kwin)
            << QStringList{"ru", "us", "us"} << QList<uint>{1, 0} << scripting;
        QTest::addRow("no ru%s", kwin) << QStringList{"us", "de"} << QList<uint>{} << scripting;
        QTest::addRow("nothing configured%s", kwin) << QStringList{} << QList<uint>{} << scripting;
    }
}

void ShellWorkstationTest::kdeLayouts() {
    QFETCH(QStringList, configured);
    QFETCH(QList<uint>, switched);
    QFETCH(bool, scripting);
    qDBusRegisterMetaType<LayoutNames>();
    qDBusRegisterMetaType<QList<LayoutNames>>();
    QList<LayoutNames> layouts;
    for (const QString& layout : configured) {
        layouts.append({layout, QString(), layout.toUpper()});
    }
    auto keyboardOwner = std::make_unique<FakeKdeKeyboard>(layouts);
    FakeKdeKeyboard* keyboard = keyboardOwner.get();
    auto scriptsOwner = std::make_unique<FakeKwinScripting>();
    FakeKwinScripting* scripts = scriptsOwner.get();
    std::vector<std::unique_ptr<FakeKwinScript>> objects;
    StoppingThread thread;
    thread.start();
    keyboard->moveToThread(&thread);
    scripts->moveToThread(&thread);
    {
        QDBusConnection kwin = QDBusConnection::connectToBus(address_, QStringLiteral("kwin"));
        QVERIFY(kwin.registerObject(QStringLiteral("/Layouts"), keyboard,
                                    QDBusConnection::ExportAllSlots));
        QVERIFY(kwin.registerService(QStringLiteral("org.kde.keyboard")));
        if (scripting) {
            QVERIFY(serveScripting(kwin, scripts, &thread, objects));
        }
        std::unique_ptr<Workstation> given = std::make_unique<RecordingWorkstation>();
        auto workstation = PlasmaWorkstation::open(given);
        QCOMPARE(workstation != nullptr, !switched.isEmpty() || scripting);
        QCOMPARE(given == nullptr, workstation != nullptr);
        if (workstation) {
            QCOMPARE(workstation->switchesLayouts(), !switched.isEmpty());
            QCOMPARE(workstation->holdsPanels(), scripting);
            workstation->activateKeyboardLayout("00000409");
            workstation->activateKeyboardLayout("00000419");
            QTRY_COMPARE(keyboard->switched(), switched);
            // Switching layouts takes the hold, which knows the user's layout to put back.
            const QString hold = QStringLiteral("velmora-hold-%1").arg(::getpid());
            const bool held = scripting && !switched.isEmpty();
            QCOMPARE(scripts->calls().contains("run " + hold), held);
            if (held) {
                QCOMPARE(scripts->runs().at(0).text,
                         kwinHoldScript(::getpid(), hold, 0, programSessionBus().baseService()));
            }
        }
        workstation.reset();
        if (scripting) {
            kwin.unregisterService(QStringLiteral("org.kde.KWin"));
        }
        kwin.unregisterService(QStringLiteral("org.kde.keyboard"));
        thread.stop();
        objects.clear();
        scriptsOwner.reset();
        keyboardOwner.reset();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("kwin"));
}

void ShellWorkstationTest::plasmaPanels() {
    // The panels are held by a script KWin reads from a file of ours that is on no disk, once
    // however often asked; letting go unloads the hold before the release script runs (else
    // the hold would move the panels away again), and waits until that one has been read.
    auto scriptsOwner = std::make_unique<FakeKwinScripting>();
    FakeKwinScripting* scripts = scriptsOwner.get();
    std::vector<std::unique_ptr<FakeKwinScript>> objects;
    StoppingThread thread;
    thread.start();
    scripts->moveToThread(&thread);
    const QString hold = QStringLiteral("velmora-hold-%1").arg(::getpid());
    const QString release = QStringLiteral("velmora-release-%1").arg(::getpid());
    // One left behind by an earlier process with the same id.
    scripts->preload(hold);
    {
        QDBusConnection kwin = QDBusConnection::connectToBus(address_, QStringLiteral("kwin"));
        QVERIFY(serveScripting(kwin, scripts, &thread, objects));
        auto recording = std::make_unique<RecordingWorkstation>();
        RecordingWorkstation* cues = recording.get();
        std::unique_ptr<Workstation> given = std::move(recording);
        auto workstation = PlasmaWorkstation::open(given);
        QVERIFY(workstation != nullptr);
        QVERIFY(workstation->holdsPanels());
        QVERIFY(!workstation->switchesLayouts());
        workstation->hideTaskbar();
        workstation->hideTaskbar();
        workstation->activateKeyboardLayout("00000419"); // no layouts: nothing to KWin
        workstation->playSound("ID_start");
        QCOMPARE(cues->calls, std::vector<std::string>{"sound ID_start"});
        QCOMPARE(scripts->calls(), (QStringList{"unload " + hold, "load " + hold, "run " + hold}));
        const auto held = scripts->runs().at(0);
        QVERIFY2(held.path.startsWith(QLatin1String("/proc/")), qPrintable(held.path));
        QVERIFY2(QFile::symLinkTarget(held.path).contains(QLatin1String("memfd:")),
                 qPrintable(QFile::symLinkTarget(held.path)));
        QCOMPARE(held.text,
                 kwinHoldScript(::getpid(), hold, -1, programSessionBus().baseService()));
        QVERIFY(held.text.contains(QStringLiteral("const pid = %1;").arg(::getpid())));
        QVERIFY(held.text.contains(QStringLiteral("const self = \"%1\";").arg(hold)));
        // Bound to this connection's own name, not to a name another process could take.
        const QString unique = programSessionBus().baseService();
        QVERIFY2(unique.startsWith(QLatin1Char(':')), qPrintable(unique));
        QVERIFY(held.text.contains(QStringLiteral("const bus = \"%1\";").arg(unique)));

        workstation->showTaskbar();
        QCOMPARE(scripts->calls(),
                 (QStringList{"unload " + hold, "load " + hold, "run " + hold, "unload " + hold,
                              "load " + release, "run " + release}));
        QCOMPARE(scripts->runs().at(1).text,
                 kwinReleaseScript(::getpid(), release, -1, programSessionBus().baseService()));
        // Once let go, nothing is held again, and the end adds nothing.
        workstation->hideTaskbar();
        workstation.reset();
        QCOMPARE(scripts->calls().size(), 6);
        kwin.unregisterService(QStringLiteral("org.kde.KWin"));
        thread.stop();
        objects.clear();
        scriptsOwner.reset();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("kwin"));
    QDBusConnection::disconnectFromBus(QStringLiteral("velmora-session"));
}

QTEST_GUILESS_MAIN(ShellWorkstationTest)
#include "shell_workstation_test.moc"

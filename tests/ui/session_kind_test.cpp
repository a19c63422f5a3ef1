/*
 * Table-driven checks of two functions that take environment values as arguments:
 * runningSessionBus, which yields a bus address or none, and sessionKind, which yields three
 * flags. Each row of a data function supplies the inputs and the expected result, and the test
 * function of the same name runs once per row. The values are passed in directly, so the real
 * environment of the machine is not changed. The bus test also builds a fresh runtime folder for
 * each row, holding a socket, a plain file or nothing.
 */
#include "platform/nix/shell_workstation.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace velmora;

// Which bus and which kind of session the program believes it has, from its environment.
class SessionKindTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: the one ending in _data fills the table before the other runs
    // on its rows.
    void sessionBus_data();
    void sessionBus();
    void kind_data();
    void kind();
};

namespace {

// A listening socket at path, as a running bus leaves one in the runtime folder.
bool makeSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    // Zeroed first, so the path copied in below is already followed by its terminating null.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    // Equality is refused too, since a path that fills sun_path exactly leaves no room for the
    // terminator.
    if (std::size_t(bytes.size()) >= sizeof(address.sun_path)) {
        ::close(fd);
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), address.sun_path);
    // Binding is what creates the socket file. Nothing listens on it, so a row that expects its
    // address needs the file to be recognised without a connection.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd); // the socket file stays
    return bound;
}

} // namespace

void SessionKindTest::sessionBus_data() {
    QTest::addColumn<QByteArray>("environmentAddress");
    QTest::addColumn<QString>("runtimeContent"); // "socket", "file" or "" in <runtime>/bus
    QTest::addColumn<bool>("relativeRuntime");
    QTest::addColumn<QString>("expected"); // "<runtime>" stands for the folder; "" for none
    QTest::newRow("the environment's address") << QByteArray("unix:path=/run/user/1000/bus") << ""
                                               << false << "unix:path=/run/user/1000/bus";
    // A usable socket lies in the runtime folder here, yet none is expected: a refused address
    // does not fall back to it.
    QTest::newRow("an address that starts a bus")
        << QByteArray("autolaunch:") << "socket" << false << "";
    // Alternatives are separated by semicolons, and a single autolaunch entry rules out the whole
    // list, even behind a plain path.
    QTest::newRow("one alternative starts a bus")
        << QByteArray("unix:path=/nonexistent/bus;autolaunch:") << "" << false << "";
    QTest::newRow("the environment wins over the runtime folder")
        << QByteArray("unix:abstract=/tmp/dbus-x") << "socket" << false
        << "unix:abstract=/tmp/dbus-x";
    QTest::newRow("the runtime folder's socket")
        << QByteArray() << "socket" << false << "unix:path=<runtime>/bus";
    // That the name exists is not enough; it has to be a socket.
    QTest::newRow("a file that is no socket") << QByteArray() << "file" << false << "";
    QTest::newRow("no bus at all") << QByteArray() << "" << false << "";
    QTest::newRow("a relative runtime folder") << QByteArray() << "socket" << true << "";
}

void SessionKindTest::sessionBus() {
    QFETCH(QByteArray, environmentAddress);
    QFETCH(QString, runtimeContent);
    QFETCH(bool, relativeRuntime);
    QFETCH(QString, expected);
    // A short name keeps the socket path within sun_path: /tmp/vbus.XXXXXX/bus is 20 bytes. The
    // folder and its content go when the function returns, also after a failed check.
    QTemporaryDir runtime(QDir::tempPath() + QStringLiteral("/vbus.XXXXXX"));
    QVERIFY(runtime.isValid());
    const QString bus = runtime.filePath(QStringLiteral("bus"));
    if (runtimeContent == QLatin1String("socket")) {
        QVERIFY(makeSocket(bus));
    } else if (runtimeContent == QLatin1String("file")) {
        QFile file(bus);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QByteArray folder = runtime.path().toLocal8Bit();
    if (relativeRuntime) {
        // With the temporary folder as current directory the relative name does lead to the
        // socket, so only its being relative can be the reason for finding no bus.
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
        folder = QDir::temp().relativeFilePath(runtime.path()).toLocal8Bit();
    }
    // An empty column is passed as null, the way getenv reports an unset variable.
    const auto address =
        runningSessionBus(environmentAddress.isEmpty() ? nullptr : environmentAddress.constData(),
                          folder.constData());
    expected.replace(QLatin1String("<runtime>"), runtime.path());
    // No address becomes a null QString, which compares equal to the empty text in the table.
    QCOMPARE(address ? QString::fromStdString(*address) : QString(), expected);
}

void SessionKindTest::kind_data() {
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("currentDesktop");
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<bool>("shellDrawsPanel");
    QTest::addColumn<bool>("kde");
    QTest::newRow("GNOME on X11") << QByteArray("x11") << QByteArray() << QByteArray("GNOME")
                                  << false << true << false;
    // The desktop is a colon-separated list, and GNOME counts as its second entry too.
    QTest::newRow("GNOME on Wayland, Qt through Xwayland")
        << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray("ubuntu:GNOME") << true
        << true << false;
    QTest::newRow("a Wayland display without a session type")
        << QByteArray() << QByteArray("wayland-0") << QByteArray() << true << false << false;
    QTest::newRow("Cinnamon") << QByteArray("x11") << QByteArray() << QByteArray("X-Cinnamon")
                              << false << true << false;
    // GNOME is an entry here as well, so finding it does not settle the flag: the Flashback entry
    // beside it turns it off.
    QTest::newRow("GNOME Flashback's panel is a dock window")
        << QByteArray("x11") << QByteArray() << QByteArray("GNOME-Flashback:GNOME") << false
        << false << false;
    QTest::newRow("a name that only contains GNOME")
        << QByteArray("x11") << QByteArray() << QByteArray("NOTGNOME") << false << false << false;
    QTest::newRow("KDE Plasma on Wayland") << QByteArray("wayland") << QByteArray("wayland-0")
                                           << QByteArray("KDE") << true << false << true;
    QTest::newRow("XFCE") << QByteArray("x11") << QByteArray() << QByteArray("XFCE") << false
                          << false << false;
    QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << false << false
                                 << false;
}

void SessionKindTest::kind() {
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, currentDesktop);
    // The returned pointer refers to the caller's byte array, which must outlive the call; the
    // fetched columns do.
    const auto orNull = [](const QByteArray& value) {
        return value.isEmpty() ? nullptr : value.constData();
    };
    const SessionKind kind =
        sessionKind(orNull(sessionType), orNull(waylandDisplay), orNull(currentDesktop));
    // QTEST fetches the expected value itself from the column named.
    QTEST(kind.wayland, "wayland");
    QTEST(kind.shellDrawsPanel, "shellDrawsPanel");
    QTEST(kind.kde, "kde");
}

QTEST_GUILESS_MAIN(SessionKindTest)
#include "session_kind_test.moc"

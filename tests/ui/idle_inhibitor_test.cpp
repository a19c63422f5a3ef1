/*
 * Runs IdleInhibitor against two fake D-Bus services and compares the calls they received with an
 * expected list. initTestCase starts a private dbus-daemon and keeps its address; services() opens
 * two connections to it, one that exports the fakes and one that is handed to the inhibitor. The
 * fakes answer on a thread of their own and write to a mutex-guarded log, which the test thread
 * polls.
 */
#include "platform/nix/idle_inhibitor.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace velmora;

// What a stand-in idle service was asked, as "Inhibit <flags>" and "Uninhibit <cookie>".
class CallLog {
public:
    void add(const QString& call) {
        QMutexLocker lock(&mutex_);
        calls_ << call;
    }
    QStringList calls() const {
        // Returns a copy made under the lock, so the caller can compare it while the service
        // thread goes on adding.
        QMutexLocker lock(&mutex_);
        return calls_;
    }

private:
    mutable QMutex mutex_;
    QStringList calls_;
};

class FakeSessionManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")
public:
    CallLog log;
public slots:
    // The slot's parameter types become the D-Bus signature, here string, uint32, string, uint32
    // with a uint32 reply, so changing one stops a caller's message from matching.
    uint Inhibit(const QString&, uint, const QString& reason, uint flags) {
        // An empty reason turns "Inhibit 8" into "Inhibit 8 no reason", which fails the
        // comparison.
        log.add(
            QStringLiteral("Inhibit %1%2").arg(flags).arg(reason.isEmpty() ? " no reason" : ""));
        // Differs from the 7 of the other fake, so a cookie handed to the wrong service shows in
        // the log.
        return 41;
    }
    void Uninhibit(uint cookie) { log.add(QStringLiteral("Uninhibit %1").arg(cookie)); }
};

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    CallLog log;
public slots:
    uint Inhibit(const QString&, const QString& reason) {
        log.add(QStringLiteral("Inhibit%1").arg(reason.isEmpty() ? " no reason" : ""));
        return 7;
    }
    // D-Bus member names are case-sensitive and this interface spells it UnInhibit; the logged
    // wording is the same as the other fake's.
    void UnInhibit(uint cookie) { log.add(QStringLiteral("Uninhibit %1").arg(cookie)); }
};

// Stops a thread however the test function ends.
struct StoppingThread : QThread {
    ~StoppingThread() override {
        quit();
        wait();
    }
};

// The inhibitor against stand-ins for the session's idle services on a private bus: each
// service that runs is asked once for the whole hold, and let go with its own cookie.
class IdleInhibitorTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void services_data();
    void services();

private:
    QProcess bus_;
    QString address_;
};

void IdleInhibitorTest::initTestCase() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        QSKIP("dbus-daemon is not installed");
    }
    // --nofork keeps the daemon as the direct child that terminate() reaches, and
    // --print-address=1 writes the address to standard output, where bus_ reads it.
    bus_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
    QVERIFY(bus_.waitForStarted());
    QTRY_VERIFY(bus_.canReadLine());
    address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    QVERIFY(!address_.isEmpty());
}

void IdleInhibitorTest::cleanupTestCase() {
    if (bus_.state() != QProcess::NotRunning) {
        bus_.terminate();
        bus_.waitForFinished();
    }
}

void IdleInhibitorTest::services_data() {
    QTest::addColumn<bool>("sessionManager");
    QTest::addColumn<bool>("screenSaver");
    QTest::newRow("GNOME or Cinnamon: the session manager") << true << false;
    QTest::newRow("another desktop: the freedesktop screen saver") << false << true;
    QTest::newRow("both") << true << true;
    QTest::newRow("neither: nothing to ask, nothing fails") << false << false;
}

void IdleInhibitorTest::services() {
    QFETCH(bool, sessionManager);
    QFETCH(bool, screenSaver);
    auto manager = std::make_unique<FakeSessionManager>();
    auto saver = std::make_unique<FakeScreenSaver>();
    // Declared after the fakes and so destroyed before them: its event loop has ended by the time
    // they are deleted, also when a QVERIFY returns early.
    StoppingThread thread;
    thread.start();
    manager->moveToThread(&thread);
    saver->moveToThread(&thread);
    {
        QDBusConnection services =
            QDBusConnection::connectToBus(address_, QStringLiteral("services"));
        if (sessionManager) {
            // The object is exported before the name is claimed, so a client that sees the name on
            // the bus also finds the object.
            QVERIFY(services.registerObject(QStringLiteral("/org/gnome/SessionManager"),
                                            manager.get(), QDBusConnection::ExportAllSlots));
            QVERIFY(services.registerService(QStringLiteral("org.gnome.SessionManager")));
        }
        if (screenSaver) {
            QVERIFY(services.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                            saver.get(), QDBusConnection::ExportAllSlots));
            QVERIFY(services.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        }
        {
            QDBusConnection program =
                QDBusConnection::connectToBus(address_, QStringLiteral("program"));
            IdleInhibitor inhibitor(program, nullptr);
            inhibitor.hold();
            inhibitor.hold(); // held already: nothing more is asked
            inhibitor.release();
            inhibitor.release();
            inhibitor.hold(); // a new hold after a release, let go by the destructor
        }
        // The first hold() gives "Inhibit 8" and the first release() "Uninhibit 41"; their repeats
        // add nothing. The last hold() gives the second "Inhibit 8", and leaving the inner block
        // destroys the inhibitor, which gives the second "Uninhibit 41".
        const QStringList managerCalls =
            sessionManager ? QStringList{"Inhibit 8", "Uninhibit 41", "Inhibit 8", "Uninhibit 41"}
                           : QStringList{};
        const QStringList saverCalls =
            screenSaver ? QStringList{"Inhibit", "Uninhibit 7", "Inhibit", "Uninhibit 7"}
                        : QStringList{};
        QTRY_COMPARE(manager->log.calls(), managerCalls);
        QTRY_COMPARE(saver->log.calls(), saverCalls);
        services.unregisterService(QStringLiteral("org.gnome.SessionManager"));
        services.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }
    // Done after the block above, because a named connection stays open while a QDBusConnection
    // object still refers to it. The next row opens both names afresh.
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
    QDBusConnection::disconnectFromBus(QStringLiteral("services"));
}

QTEST_GUILESS_MAIN(IdleInhibitorTest)
#include "idle_inhibitor_test.moc"

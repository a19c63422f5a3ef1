#include "platform/nix/keyboard_layouts.h"
#include "platform/nix/x11_workstation.h"
#include "ui/about_box.h"
#include "ui/error_box.h"

#include <QMessageBox>
#include <QTimer>

#include <QLineEdit>
#include <QProcess>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace velmora;

// The X11 workstation layer against a real X server (started for this test, without a window
// manager: panels are then plain children of the root).
class X11WorkstationTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void panelsAreWithdrawnAndMappedAgain();
    void panelAppearingLaterIsHiddenToo();
    void panelMappedAgainIsHiddenAgain_data();
    void panelMappedAgainIsHiddenAgain();
    void panelsComeBackWhenTheConnectionCloses();
    void opensOnTheApplicationsDisplay();
    void neededLayoutsReplaceGroupsWhenAllAreTaken();
    void russianIsAddedAndLocked();
    void russianIsAddedEvenWhenAskedForFirst();
    void typedKeysArriveAsCyrillicAfterSwitch();
    void fastTapsNeverLeaveLatin();
    void pointerGoesWhereAsked();
    void dialogsHaveACloseButtonOnly_data();
    void dialogsHaveACloseButtonOnly();

private:
    Window makeDock(bool mapped, Display* owner = nullptr, Window parent = 0);
    bool isViewable(Window w);
    void resetLayouts();
    void setLayouts(const QString& layouts);
    void tapKey(unsigned keycode, int holdMs);

    Display* display_ = nullptr;
};

void X11WorkstationTest::initTestCase() {
    display_ = XOpenDisplay(nullptr);
    QVERIFY2(display_ != nullptr, "the X server of this test does not answer");
    int event = 0, error = 0, major = 0, minor = 0;
    QVERIFY2(XTestQueryExtension(display_, &event, &error, &major, &minor), "no XTest");
}

void X11WorkstationTest::cleanupTestCase() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

void X11WorkstationTest::init() {
    resetLayouts();
}

void X11WorkstationTest::resetLayouts() {
    setLayouts(QStringLiteral("us"));
}

void X11WorkstationTest::setLayouts(const QString& layouts) {
    QCOMPARE(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts}),
             0);
}

Window X11WorkstationTest::makeDock(bool mapped, Display* owner, Window parent) {
    Display* d = owner != nullptr ? owner : display_;
    const Window w =
        XCreateSimpleWindow(d, parent != 0 ? parent : DefaultRootWindow(d), 0, 0, 200, 24, 0, 0, 0);
    const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(d, w, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    if (mapped) {
        XMapWindow(d, w);
    }
    XSync(d, False);
    return w;
}

bool X11WorkstationTest::isViewable(Window w) {
    XSync(display_, False);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, w, &attributes);
    return attributes.map_state == IsViewable;
}

void X11WorkstationTest::tapKey(unsigned keycode, int holdMs) {
    XTestFakeKeyEvent(display_, keycode, True, 0);
    XFlush(display_);
    QTest::qWait(holdMs);
    XTestFakeKeyEvent(display_, keycode, False, 0);
    XFlush(display_);
}

void X11WorkstationTest::panelsAreWithdrawnAndMappedAgain() {
    const Window panel = makeDock(true);
    const Window sleeping = makeDock(false);
    const Window ordinary =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(display_, ordinary);
    QVERIFY(isViewable(panel));

    auto workstation = X11Workstation::open();
    QVERIFY(workstation);
    workstation->hideTaskbar();
    QVERIFY(!isViewable(panel));
    QVERIFY(isViewable(ordinary));
    QCOMPARE(workstation->hiddenPanels(), std::vector<unsigned long>{panel});
    workstation->showTaskbar();
    QVERIFY(isViewable(panel));
    QVERIFY(!isViewable(sleeping)); // never ours to map
    QVERIFY(workstation->hiddenPanels().empty());

    for (Window w : {panel, sleeping, ordinary}) {
        XDestroyWindow(display_, w);
    }
    XSync(display_, False);
    // With no panel at all, hiding and showing do nothing.
    workstation->hideTaskbar();
    QVERIFY(workstation->hiddenPanels().empty());
    workstation->showTaskbar();
}

void X11WorkstationTest::panelAppearingLaterIsHiddenToo() {
    auto workstation = X11Workstation::open();
    workstation->hideTaskbar();
    // A panel restarted while the program runs: its new window is hidden as soon as it maps.
    const Window late = makeDock(true);
    QTRY_VERIFY(!isViewable(late));
    QCOMPARE(workstation->hiddenPanels(), std::vector<unsigned long>{late});
    workstation->showTaskbar();
    QVERIFY(isViewable(late));
    // Once the panels are back, new ones are left alone.
    const Window after = makeDock(true);
    QTest::qWait(100);
    QVERIFY(isViewable(after));
    for (Window w : {late, after}) {
        XDestroyWindow(display_, w);
    }
}

void X11WorkstationTest::panelMappedAgainIsHiddenAgain_data() {
    // What maps after the panel was hidden: the panel itself again, or, after a panel in a
    // frame went away (its end is told to the frame, not to the root), a new client's window
    // under the same id.
    QTest::addColumn<QString>("after");
    QTest::newRow("the panel mapped again") << "same panel";
    QTest::newRow("a restarted panel with the framed one's id") << "new panel";
    QTest::newRow("an ordinary window with the framed one's id") << "ordinary window";
}

void X11WorkstationTest::panelMappedAgainIsHiddenAgain() {
    QFETCH(QString, after);
    const Window frame =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 24, 0, 0, 0);
    XMapWindow(display_, frame);
    XSync(display_, False);
    // The panel's client, and the client that follows it.
    Display* clients[2] = {XOpenDisplay(nullptr), nullptr};
    const auto cleanup = qScopeGuard([&] {
        for (Display* client : clients) {
            if (client != nullptr) {
                XCloseDisplay(client);
            }
        }
        XDestroyWindow(display_, frame);
        XSync(display_, False);
    });
    QVERIFY(clients[0] != nullptr);
    const Window panel = makeDock(true, clients[0], after == "same panel" ? 0 : frame);
    auto workstation = X11Workstation::open();
    workstation->hideTaskbar();
    QVERIFY(!isViewable(panel));

    Window again = panel;
    if (after == "same panel") {
        XMapWindow(clients[0], panel);
        XSync(clients[0], False);
    } else {
        XCloseDisplay(std::exchange(clients[0], nullptr)); // its window goes with it
        clients[1] = XOpenDisplay(nullptr);
        QVERIFY(clients[1] != nullptr);
        Display* next = clients[1];
        again = after == "new panel"
                    ? makeDock(false, next)
                    : XCreateSimpleWindow(next, DefaultRootWindow(next), 0, 0, 50, 50, 0, 0, 0);
        XSync(next, False);
        if (again != panel) {
            QSKIP("the server gave the new client other window ids");
        }
        if (after == "new panel") {
            XMapWindow(next, again);
            XSync(next, False);
        }
    }
    if (after == "ordinary window") {
        workstation->showTaskbar();
        QTest::qWait(100);
        QVERIFY2(!isViewable(again), "another client's window mapped at the end");
    } else {
        QTRY_VERIFY2(!isViewable(again), "a dock mapped during the run stays shown");
        QTest::qWait(100);
        QVERIFY(!isViewable(again));
        workstation->showTaskbar();
        QVERIFY(isViewable(again));
    }
}

void X11WorkstationTest::panelsComeBackWhenTheConnectionCloses() {
    // However the process ends, its connection closes; the server then maps the panels again.
    const Window panel = makeDock(true);
    auto workstation = X11Workstation::open();
    workstation->hideTaskbar();
    QVERIFY(!isViewable(panel));
    workstation.reset(); // without showTaskbar
    QTRY_VERIFY(isViewable(panel));
    XDestroyWindow(display_, panel);
}

void X11WorkstationTest::opensOnTheApplicationsDisplay() {
    // The display Qt was given, not whatever $DISPLAY says.
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":65000");
    auto workstation = X11Workstation::openOnApplicationDisplay();
    qputenv("DISPLAY", display);
    QVERIFY(workstation);
    const Window panel = makeDock(true);
    workstation->hideTaskbar();
    QVERIFY(!isViewable(panel));
    workstation->showTaskbar();
    XDestroyWindow(display_, panel);
}

void X11WorkstationTest::neededLayoutsReplaceGroupsWhenAllAreTaken() {
    setLayouts(QStringLiteral("de,fr,es,it"));
    auto workstation = X11Workstation::open();
    const auto active = [&workstation] {
        return workstation->serverLayouts().at(std::size_t(workstation->lockedGroup()));
    };
    workstation->activateKeyboardLayout("00000409");
    QCOMPARE(active(), std::string("us"));
    workstation->activateKeyboardLayout("00000419");
    QCOMPARE(active(), std::string("ru"));
    // The first groups are kept.
    const std::vector<std::string> layouts = workstation->serverLayouts();
    QCOMPARE(layouts.size(), std::size_t(4));
    QCOMPARE(layouts.at(0), std::string("de"));
    QCOMPARE(layouts.at(1), std::string("fr"));
}

void X11WorkstationTest::russianIsAddedEvenWhenAskedForFirst() {
    auto workstation = X11Workstation::open();
    workstation->activateKeyboardLayout("00000419");
    QCOMPARE(workstation->lockedGroup(), 1);
    QCOMPARE(workstation->serverLayouts(), (std::vector<std::string>{"us", "ru"}));
}

void X11WorkstationTest::russianIsAddedAndLocked() {
    auto workstation = X11Workstation::open();
    QCOMPARE(workstation->serverLayouts(), std::vector<std::string>{"us"});
    workstation->activateKeyboardLayout("00000409");
    QCOMPARE(workstation->lockedGroup(), 0);
    // The other layouts are added once the event loop runs, off the path to the first screen.
    QTRY_COMPARE(workstation->serverLayouts(), (std::vector<std::string>{"us", "ru"}));
    QCOMPARE(workstation->lockedGroup(), 0);
    workstation->activateKeyboardLayout("00000419");
    QCOMPARE(workstation->lockedGroup(), 1);
    // A layout the program does not know changes nothing.
    workstation->activateKeyboardLayout("00000407");
    QCOMPARE(workstation->lockedGroup(), 1);
    QCOMPARE(workstation->serverLayouts(), (std::vector<std::string>{"us", "ru"}));
}

void X11WorkstationTest::typedKeysArriveAsCyrillicAfterSwitch() {
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    edit.setFocus();

    auto workstation = X11Workstation::open();
    workstation->activateKeyboardLayout("00000409");
    tapKey(24, 30); // the key that is Q in the US layout
    QTRY_COMPARE(edit.text(), QStringLiteral("q"));
    workstation->activateKeyboardLayout("00000419");
    QTest::qWait(50);
    for (unsigned keycode : {24u, 25u, 26u}) { // Q W E: й ц у
        tapKey(keycode, 30);
    }
    QTRY_COMPARE(edit.text(), QStringLiteral("qйцу"));
}

void X11WorkstationTest::fastTapsNeverLeaveLatin() {
    // The sign-in Enter is a short tap right before the switch; the switch must hold every time.
    for (int round = 0; round < 20; ++round) {
        resetLayouts();
        auto workstation = X11Workstation::open();
        tapKey(36, 12);
        workstation->activateKeyboardLayout("00000409");
        tapKey(36, 12);
        workstation->activateKeyboardLayout("00000419");
        QTest::qWait(300); // past the program's own second look
        QVERIFY2(workstation->lockedGroup() == 1, qPrintable(QString::number(round)));
    }
}

void X11WorkstationTest::pointerGoesWhereAsked() {
    auto workstation = X11Workstation::open();
    for (QPoint target : {QPoint(100, 50), QPoint(0, 0)}) {
        workstation->moveMouse(std::uint16_t(target.x()), std::uint16_t(target.y()));
        Window root = 0, child = 0;
        int x = -1, y = -1, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &wx, &wy,
                      &mask);
        QCOMPARE(QPoint(x, y), target);
    }
}

// What the window manager is told of the dialogs' borders: moved and closed, nothing else; a
// border and a caption without the window menu (its icon), minimise or maximise buttons.
void X11WorkstationTest::dialogsHaveACloseButtonOnly_data() {
    QTest::addColumn<bool>("errorBox");
    QTest::newRow("About box") << false;
    QTest::newRow("error box") << true;
}

void X11WorkstationTest::dialogsHaveACloseButtonOnly() {
    QFETCH(bool, errorBox);
    std::vector<long> hints;
    auto read = [&](QWidget* dialog) {
        const Atom atom = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XSync(display_, False);
        if (XGetWindowProperty(display_, static_cast<Window>(dialog->winId()), atom, 0, 5, False,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data != nullptr) {
            const auto* values = reinterpret_cast<const long*>(data);
            hints.assign(values, values + count);
            XFree(data);
        }
    };
    if (errorBox) {
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                poll.stop();
                read(box);
                box->close();
            }
        });
        poll.start();
        showFrameworkError(nullptr, QStringLiteral("''x'' is not a valid date"));
    } else {
        AboutBox about;
        about.showFromMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        read(&about);
    }
    constexpr long kFunctionsAndDecorations = 0x3, kMoveAndClose = 0x4 | 0x20,
                   kBorderAndTitle = 0x2 | 0x8;
    QCOMPARE(hints,
             (std::vector<long>{kFunctionsAndDecorations, kMoveAndClose, kBorderAndTitle, 0, 0}));
}

QTEST_MAIN(X11WorkstationTest)
#include "x11_workstation_test.moc"

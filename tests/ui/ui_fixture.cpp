/*
 * Starts one program session for a test and drives it with simulated mouse and key events. The
 * constructor prepares the application once, builds the session, completes its creation before or
 * after the first frame, and leaves the window shown and active. The helpers build on each other:
 * the ready screen is reached through the About box, the typed subject and a Return. A polling
 * timer handles modal dialogs, which block the caller.
 */
#include "tests/ui/ui_fixture.h"

#include "ui/answer_scale.h"
#include "ui/system_menu.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTimer>

namespace velmora::testing {

UiSession::UiSession(FixedCredentials credentials, Creation creation)
    : credentials_(std::move(credentials)) {
    // Static, so that a second session in the same process does not prepare the application again.
    static bool prepared = false;
    if (!prepared) {
        prepareApplication();
        prepared = true;
    }
    // The session is given the workstation and the clock, which the class declares before
    // session_: they are built first and destroyed after it.
    session_ = std::make_unique<Session>(workstation, credentials_, clock);
    if (creation == BeforeShow) {
        session_->complete();
    } else {
        window().completeCreationAfterFirstPaint();
    }
    QObject::connect(&window(), &MainWindow::closed, [this] { closed_ = true; });
    window().show();
    if (creation == AfterFirstFrame && !QTest::qWaitFor([this] { return window().isCreated(); })) {
        qWarning("creation did not complete after the first frame");
    }
    window().activateWindow();
    if (!QTest::qWaitForWindowActive(&window())) {
        qWarning("main window did not become active");
    }
}

UiSession::~UiSession() = default;

void UiSession::openAboutFromMenu() {
    // A right click where no control is: the background of the screen in front, sent through
    // the window as the platform delivers it, which turns it into a context-menu request.
    QTest::mouseClick(window().windowHandle(), Qt::RightButton, {}, QPoint(4, 4));
    QMenu* menu = window().systemMenu();
    QVERIFY2(QTest::qWaitForWindowExposed(menu), "window menu did not open");
    QAction* about = menu->actions().constLast();
    QCOMPARE(about->text(), QStringLiteral("О программе"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(about).center());
}

void UiSession::clickAboutOk() {
    click(aboutBox().okButton());
    QVERIFY(QTest::qWaitForWindowActive(&window()));
}

void UiSession::typeText(const QString& text) {
    for (QChar c : text) {
        // Looked up again for each character, as a key may move the focus.
        QWidget* target =
            QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window();
        if (c.unicode() < 0x80) {
            QTest::keyClick(target, char(c.unicode()));
        } else {
            // Test's own key table knows only ASCII: send the character as text.
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

void UiSession::click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void UiSession::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // An open popup comes before the focus widget, and within it the popup's own focus widget, if
    // it has one.
    QWidget* target = QApplication::activePopupWidget();
    if (target == nullptr) {
        target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window();
    } else if (target->focusWidget() != nullptr) {
        target = target->focusWidget();
    }
    QTest::keyClick(target, key, modifiers);
}

void UiSession::fillSubject(const QString& code, const QString& name) {
    openAboutFromMenu();
    clickAboutOk();
    typeText(code);
    key(Qt::Key_Tab);
    typeText(name);
}

void UiSession::toReadyScreen(const QString& code, const QString& name) {
    fillSubject(code, name);
    key(Qt::Key_Return);
}

void UiSession::pressScale(int n) {
    click(window().scale()->button(n));
}

void whenModalShown(std::function<void(QWidget*)> action) {
    // Call this before the step that opens the dialog: the timer fires in the dialog's own event
    // loop, while that step is still blocked.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before the action runs, since an action that waits on events would otherwise
            // be started again 10 ms later.
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

void saveScreen(QWidget* w, const QString& name) {
    QString dir = qEnvironmentVariable("VELMORA_SCREENS_DIR");
    if (dir.isEmpty()) {
        dir = QDir::currentPath() + QStringLiteral("/screens");
    }
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace velmora::testing

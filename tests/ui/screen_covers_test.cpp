/*
 * Tests the covers by looking them up from outside, as visible top-level widgets named
 * "screenCover", and comparing their geometry with the screens Qt reports. Each test starts its
 * own UiSession and needs a desktop with two screens. Changes that pass through the window system
 * are awaited with the QTRY macros, and plain checks follow once the state has settled.
 */
#include "tests/ui/ui_fixture.h"

#include "ui/about_box.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>

using namespace velmora;
using namespace velmora::testing;

// Two monitors side by side, the test on the primary (left) one: the other one is covered by a
// plain window of ours for the run, which takes nothing from the test, and the About box opens
// on the test's monitor.
class ScreenCoversTest : public QObject {
    Q_OBJECT
private slots:
    void otherMonitorCoveredForTheRun();
    void clickOnTheCoverReachesNothing();
    void coversFollowTheTestsMonitor();
    void aboutBoxOnTheTestsMonitor();
};

namespace {

QList<QWidget*> shownCovers() {
    QList<QWidget*> covers;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("screenCover") && w->isVisible()) {
            covers << w;
        }
    }
    return covers;
}

// Gives the first screen the window is not on, or null when there is only one.
QScreen* otherScreen(const QWidget& window) {
    for (QScreen* s : QGuiApplication::screens()) {
        if (s != window.screen()) {
            return s;
        }
    }
    return nullptr;
}

} // namespace

void ScreenCoversTest::otherMonitorCoveredForTheRun() {
    // With exactly two screens, one cover is the right count; more screens would break the checks
    // below.
    QCOMPARE(QGuiApplication::screens().size(), 2);
    UiSession ui;
    QCOMPARE(ui.window().screen(), QGuiApplication::primaryScreen());
    const QList<QWidget*> covers = shownCovers();
    QCOMPARE(covers.size(), 1);
    QWidget* cover = covers.first();
    QCOMPARE(cover->geometry(), otherScreen(ui.window())->geometry());
    QCOMPARE(cover->screen(), otherScreen(ui.window()));
    const Qt::WindowFlags flags = cover->windowFlags();
    for (const Qt::WindowType flag : {Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint,
                                      Qt::WindowDoesNotAcceptFocus, Qt::Tool}) {
        // Qt::Tool is made of several bits, and testFlag passes only when all of them are set. A
        // failure prints the flag in hexadecimal.
        QVERIFY2(flags.testFlag(flag), qPrintable(QString::number(int(flag), 16)));
    }
    QCOMPARE(cover->palette().color(QPalette::Window),
             ui.window().palette().color(QPalette::Window));
    QCOMPARE(QApplication::activeWindow(), &ui.window());
    ui.window().close();
    QTRY_VERIFY(shownCovers().isEmpty());
}

void ScreenCoversTest::clickOnTheCoverReachesNothing() {
    UiSession ui;
    ui.toReadyScreen();
    const auto stage = ui.state().Stage;
    // On an empty list value(0) gives null, so a lack of covers fails the next check instead of
    // being dereferenced.
    QWidget* cover = shownCovers().value(0);
    QVERIFY(cover != nullptr);
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QTest::mouseClick(cover, button, {}, cover->rect().center());
    }
    // The clicks must neither activate the cover nor move the run on; the stage was noted before
    // them for this comparison.
    QCOMPARE(QApplication::activeWindow(), &ui.window());
    QCOMPARE(ui.state().Stage, stage);
    QVERIFY(shownCovers().size() == 1);
}

void ScreenCoversTest::coversFollowTheTestsMonitor() {
    // The window taken to the other monitor after all: that one is uncovered, the first one
    // covered.
    UiSession ui;
    // Both screens are noted before the move, because afterwards the window's own screen is the
    // other one.
    QScreen* first = ui.window().screen();
    QScreen* other = otherScreen(ui.window());
    QVERIFY(other != nullptr);
    ui.window().windowHandle()->setScreen(other);
    QTRY_COMPARE(ui.window().screen(), other);
    // Waiting for the count alone could pass on the old cover; the geometry check then proves that
    // the remaining one lies on the first screen.
    QTRY_COMPARE(shownCovers().size(), 1);
    QCOMPARE(shownCovers().first()->geometry(), first->geometry());
}

void ScreenCoversTest::aboutBoxOnTheTestsMonitor() {
    UiSession ui;
    ui.openAboutFromMenu();
    QTRY_VERIFY(ui.aboutBox().isVisible());
    const QRect test = ui.window().screen()->geometry();
    QVERIFY2(test.contains(ui.aboutBox().frameGeometry()),
             qPrintable(QStringLiteral("%1,%2").arg(ui.aboutBox().x()).arg(ui.aboutBox().y())));
    // Centres are whole pixels, so halving can round by one: on a screen from 0 to 1023 the centre
    // is 511, and 510 to 512 pass.
    QVERIFY(qAbs(ui.aboutBox().frameGeometry().center().x() - test.center().x()) <= 1);
}

QTEST_MAIN(ScreenCoversTest)
#include "screen_covers_test.moc"

#include "tests/ui/ui_fixture.h"

#include "ui/design_scale.h"

#include <QScreen>
#include <QStatusBar>
#include <QWindow>

using namespace velmora;
using namespace velmora::testing;

// The window on a screen no larger than its design (1024 x 768, less a frame).
class ScreenFitTest : public QObject {
    Q_OBJECT
private slots:
    void maximisedFitsTheScreen();
    void restoredNeverExceedsTheScreen();
    void laidOutAgainAtEverySizeChange();
};

void ScreenFitTest::maximisedFitsTheScreen() {
    UiSession ui;
    ui.toReadyScreen();
    ui.window().showMaximized();
    const QRect available = ui.window().screen()->availableGeometry();
    QTRY_VERIFY(ui.window().isMaximized());
    QTRY_VERIFY2(available.contains(ui.window().frameGeometry()),
                 qPrintable(QStringLiteral("frame %1x%2 on %3x%4")
                                .arg(ui.window().frameGeometry().width())
                                .arg(ui.window().frameGeometry().height())
                                .arg(available.width())
                                .arg(available.height())));
    // The status bar with its hint stays along the bottom edge of the client area, on screen.
    auto* status = ui.find<QStatusBar>("sbShotInstr");
    QCOMPARE(status->geometry().bottom(), ui.window().height() - 1);
    QVERIFY(available.contains(status->mapToGlobal(status->rect().bottomRight())));
    QVERIFY(status->isVisible());
}

void ScreenFitTest::restoredNeverExceedsTheScreen() {
    UiSession ui;
    ui.window().showNormal();
    const QRect available = ui.window().screen()->availableGeometry();
    QTRY_VERIFY(available.contains(ui.window().frameGeometry()));
    // The designed size, as far as the screen has room for it inside the frame.
    const QSize frame = ui.window().frameGeometry().size() - ui.window().size();
    QCOMPARE(ui.window().size(), QSize(1024, 765).boundedTo(available.size() - frame));
    // The hints the window manager gets: a minimum off the base-plus-steps grid is rounded up
    // by a whole step by some window managers, and then holds for the maximised window too.
    // Without a minimum the base size stands for it, which must fit the screen.
    const QWindow* native = ui.window().windowHandle();
    QVERIFY(native != nullptr);
    const QSize step = native->sizeIncrement();
    QVERIFY(step.width() > 0 && step.height() > 0);
    const QSize minimum = native->minimumSize();
    if (minimum.width() > 0 || minimum.height() > 0) {
        const QSize offGrid = minimum - native->baseSize();
        QCOMPARE(offGrid.width() % step.width(), 0);
        QCOMPARE(offGrid.height() % step.height(), 0);
    }
    QVERIFY(native->baseSize().width() <= available.width() &&
            native->baseSize().height() <= available.height());
}

void ScreenFitTest::laidOutAgainAtEverySizeChange() {
    // Restored, maximised again and restored again, mid-test: each time the window's screens
    // take its new client area, and the scale and Continue stay whole inside it.
    UiSession ui;
    ui.toReadyScreen();
    MainWindow& window = ui.window();
    for (const bool maximised : {true, false, true, false}) {
        maximised ? window.showMaximized() : window.showNormal();
        QTRY_COMPARE(window.isMaximized(), maximised);
        const QString stage = QStringLiteral("%1 at %2x%3")
                                  .arg(maximised ? "maximised" : "restored")
                                  .arg(window.width())
                                  .arg(window.height());
        QTRY_VERIFY2(DesignScale::of(&window) == DesignScale::fitClientArea(window.size()),
                     qPrintable(stage));
        for (const char* name : {"paTest", "PaPassword"}) {
            QCOMPARE(ui.find<QWidget>(name)->geometry(), window.rect());
        }
        for (const char* name : {"bbFinish", "bbStart", "gbQuestions", "sbShotInstr"}) {
            const QWidget* w = ui.find<QWidget>(name);
            const QRect inWindow(w->mapTo(&window, QPoint()), w->size());
            QVERIFY2(window.rect().contains(inWindow), qPrintable(stage + " " + name));
        }
    }
}

QTEST_MAIN(ScreenFitTest)
#include "screen_fit_test.moc"

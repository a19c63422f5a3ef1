/*
 * Tests the five-button answer scale, mostly as a lone widget whose callback counts the presses it
 * reports. A new scale is built before each test and destroyed after it, so a test starts with no
 * button down and a count of zero. Simulated mouse events press the buttons, and the tests then
 * compare the count with the button left down. The last test works through a full UiSession
 * instead, where a press also colours the caption.
 */
#include "tests/ui/ui_fixture.h"

#include "ui/answer_scale.h"

using namespace velmora;
using namespace velmora::testing;

// The scale on its own, counting the presses it reports.
class AnswerScaleTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test knows init and cleanup by name and runs them around each test function.
    void init();
    void cleanup() { scale_.reset(); }

    void createdButtonsAreUpAndBlack();
    void buttonsSitWhereDesigned();
    void pressingAnotherReleasesTheFirst();
    void pressingTheButtonDownKeepsItAndCountsAgain();
    void releaseElsewhereDoesNotCount();
    void doubleClickCountsTwice();
    void clearReleasesAllAndPressWorksAfresh();
    void buttonsNeverTakeTheFocus();
    void pressColoursCaptionThroughTheWindow();

private:
    // True when button n is down and the other four are up. As buttons count from 1, n = 0 matches
    // none and asks that all five are up.
    bool onlyDown(int n) const;
    std::unique_ptr<AnswerScale> scale_;
    int presses_ = 0;
};

void AnswerScaleTest::init() {
    presses_ = 0;
    scale_ = std::make_unique<AnswerScale>();
    scale_->resize(273, 73);
    scale_->setOnPress([this] { ++presses_; });
    scale_->createButtons();
    scale_->show();
    // Mouse events and grab need a shown widget. A failure in init makes Qt Test skip the test
    // function.
    QVERIFY(QTest::qWaitForWindowExposed(scale_.get()));
}

bool AnswerScaleTest::onlyDown(int n) const {
    for (int k = 1; k <= 5; ++k) {
        if (scale_->isDown(k) != (k == n)) {
            return false;
        }
    }
    return true;
}

void AnswerScaleTest::createdButtonsAreUpAndBlack() {
    QVERIFY(onlyDown(0));
    for (int n = 1; n <= 5; ++n) {
        QCOMPARE(scale_->button(n)->palette().color(QPalette::ButtonText), QColor(Qt::black));
        QCOMPARE(scale_->button(n)->font().pixelSize(), 32);
        QVERIFY(scale_->button(n)->font().bold());
    }
}

void AnswerScaleTest::buttonsSitWhereDesigned() {
    // Buttons count from 1 and the arrays from 0, hence n - 1: button 3 has left edge 115 and
    // caption 0. Edges lie 55 apart and buttons are 40 wide, which leaves gaps of 15.
    const int lefts[] = {5, 60, 115, 170, 225};
    const char* captions[] = {"2", "1", "0", "1", "2"};
    for (int n = 1; n <= 5; ++n) {
        QCOMPARE(scale_->button(n)->geometry(), QRect(lefts[n - 1], 12, 40, 36));
        QCOMPARE(scale_->button(n)->text(), QString::fromLatin1(captions[n - 1]));
    }
    // The tick under the middle button and the horizontal line are drawn black.
    const QImage image = scale_->grab().toImage();
    // Button 3 covers x from 115 to 154 and ends at y = 47, so (134, 60) lies below its middle.
    QCOMPARE(image.pixelColor(134, 60), QColor(Qt::black));
    QCOMPARE(image.pixelColor(100, 68), QColor(Qt::black));
    // A point above the line and away from the tick, to show that the area is not simply filled
    // with black.
    QVERIFY(image.pixelColor(100, 62) != QColor(Qt::black));
}

void AnswerScaleTest::pressingAnotherReleasesTheFirst() {
    UiSession::click(scale_->button(3));
    UiSession::click(scale_->button(5));
    QVERIFY(onlyDown(5));
    // Two clicks give two reports: button 3 coming up is not itself reported as a press.
    QCOMPARE(presses_, 2);
}

void AnswerScaleTest::pressingTheButtonDownKeepsItAndCountsAgain() {
    UiSession::click(scale_->button(2));
    UiSession::click(scale_->button(2));
    QVERIFY(onlyDown(2));
    QCOMPARE(presses_, 2);
}

void AnswerScaleTest::releaseElsewhereDoesNotCount() {
    QTest::mousePress(scale_->button(1), Qt::LeftButton, {}, QPoint(20, 18));
    // The point is in the button's own coordinates, and x = 120 lies beyond its width of 40.
    QTest::mouseRelease(scale_->button(1), Qt::LeftButton, {}, QPoint(120, 18));
    QCOMPARE(presses_, 0);
    QVERIFY(onlyDown(0));
}

void AnswerScaleTest::doubleClickCountsTwice() {
    QTest::mouseDClick(scale_->button(4), Qt::LeftButton, {}, QPoint(20, 18));
    // A double click as the platform sends it: press, release, double-click, release.
    QAbstractButton* b = scale_->button(4);
    // Drops whatever mouseDClick reported above, so that the final 2 comes from the sequence below
    // alone.
    presses_ = 0;
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(20, 18));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(20, 18));
    // Built by hand because QTest::mousePress sends an ordinary press; this event takes the place
    // of the second one.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(20, 18), b->mapToGlobal(QPointF(20, 18)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b, &dbl);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(20, 18));
    QCOMPARE(presses_, 2);
    QVERIFY(onlyDown(4));
}

void AnswerScaleTest::clearReleasesAllAndPressWorksAfresh() {
    UiSession::click(scale_->button(1));
    // The callback set in init just counts, so the colour is applied by hand for clear to undo.
    scale_->setCaptionColour(1, kRed);
    scale_->clear();
    QVERIFY(onlyDown(0));
    QCOMPARE(scale_->button(1)->palette().color(QPalette::ButtonText), QColor(Qt::black));
    UiSession::click(scale_->button(1));
    QVERIFY(onlyDown(1));
}

void AnswerScaleTest::buttonsNeverTakeTheFocus() {
    UiSession::click(scale_->button(3));
    QVERIFY(!scale_->button(3)->hasFocus());
    QCOMPARE(scale_->button(3)->focusPolicy(), Qt::NoFocus);
}

void AnswerScaleTest::pressColoursCaptionThroughTheWindow() {
    UiSession ui;
    ui.toReadyScreen();
    AnswerScale* scale = ui.window().scale();
    ui.pressScale(3);
    ui.pressScale(5);
    QCOMPARE(scale->button(5)->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    QCOMPARE(scale->button(3)->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
    // Start releases the trial press and blackens it.
    UiSession::click(ui.find<QPushButton>("bbStart"));
    QCOMPARE(scale->button(5)->isChecked(), false);
    QCOMPARE(scale->button(5)->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
}

QTEST_MAIN(AnswerScaleTest)
#include "answer_scale_test.moc"

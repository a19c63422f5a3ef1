/*
 * Drives a UiSession with 20,000 weighted random events and checks the run's state after each one.
 * The test slot seeds the generator, then loops: it builds a new session when there is none or the
 * window has closed, lets act perform one event and has checkInvariants judge the result. Every
 * choice is drawn from rng_, so adding, removing or reordering a draw changes what a known seed
 * replays. The first failed check ends the loop and reports the event number and seed.
 */
#include "tests/ui/ui_fixture.h"

#include "ui/answer_scale.h"

#include "ui/system_menu.h"

#include <QMenu>
#include <QTimer>

#include <random>

using namespace velmora;
using namespace velmora::testing;

// Thousands of random clicks and keys on the real window, seeded and reproducible, some aimed
// at the controls that move a run forward, with the run's invariants checked after each one.
class MonkeyTest : public QObject {
    Q_OBJECT
private slots:
    void randomInputKeepsTheRunConsistent();

private:
    void act(UiSession& ui);
    void checkInvariants(UiSession& ui, int event);
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::mt19937 rng_;
    int finishedRuns_ = 0;
};

void MonkeyTest::checkInvariants(UiSession& ui, int event) {
    const TestState& s = ui.state();
    const QByteArray where = "after event " + QByteArray::number(event);
    QVERIFY2(s.Stage == 0 || s.Stage == 1 || s.Stage == 3 || s.Stage == 4, where);
    // Items run from 1 to 75; 0 and 76 are also accepted here, but not while bbFinish is enabled.
    QVERIFY2(s.ItemNo >= 0 && s.ItemNo <= 76, where);
    QVERIFY2(s.Responses[0].Answer == 0, where);
    for (int i = 1; i <= 75; ++i) {
        QVERIFY2(s.Responses[i].Answer >= 0 && s.Responses[i].Answer <= 5, where);
    }
    if (ui.find<QPushButton>("bbFinish")->isEnabled()) {
        // QVERIFY2 returns on failure, so this range check also keeps the index on the next line
        // within the rated items.
        QVERIFY2(s.Stage == 3 && s.ItemNo >= 1 && s.ItemNo <= 75, where);
        QVERIFY2(s.Responses[s.ItemNo].Answer >= 1, where);
    }
    if (s.Stage == 4) {
        for (int i = 1; i <= 75; ++i) {
            QVERIFY2(s.Responses[i].Answer >= 1, where);
        }
        QVERIFY2(ui.controller().score().has_value(), where);
    }
}

void MonkeyTest::act(UiSession& ui) {
    MainWindow& w = ui.window();
    const int kind = pick(0, 99);
    // With the menu open, draws 0 to 49 close it and end the event, so window clicks and the scale
    // are tried only while it is closed.
    if (QMenu* menu = w.systemMenu(); menu->isVisible() && kind < 50) {
        menu->hide();
        return;
    }
    if (kind < 20) { // anywhere in the window
        const QPoint at(pick(0, w.width() - 1), pick(0, w.height() - 1));
        // Where no child lies, childAt gives null and the window itself takes the click.
        QWidget* target = w.childAt(at) != nullptr ? w.childAt(at) : &w;
        const QPoint local = target->mapFrom(&w, at);
        if (pick(0, 9) == 0) {
            QTest::mouseDClick(target, Qt::LeftButton, {}, local);
        } else {
            QTest::mouseClick(target, Qt::LeftButton, {}, local);
        }
    } else if (kind < 45) { // the scale
        if (w.scale()->button(1) != nullptr && w.scale()->isVisible()) {
            UiSession::click(w.scale()->button(pick(1, 5)));
        }
    } else if (kind < 62) { // Continue, Start and the sign-in buttons, where they can be hit
        const char* names[] = {"bbFinish", "bbFinish", "bbStart", "BtnEnter", "BtnExit"};
        // BtnExit can come up only when the inner draw is 0, then as one of five names: 1 in 31
        // times 1 in 5, or 1 in 155 picks.
        auto* b = ui.find<QPushButton>(names[pick(0, pick(0, 30) == 0 ? 4 : 3)]);
        if (b->isVisible() && b->isEnabled()) {
            UiSession::click(b);
        }
    } else if (kind < 82) {
        static const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Return,    Qt::Key_Enter,
                                       Qt::Key_Tab,    Qt::Key_Backtab,   Qt::Key_Space,
                                       Qt::Key_Down,   Qt::Key_Up,        Qt::Key_A,
                                       Qt::Key_5,      Qt::Key_Backspace, Qt::Key_Escape};
        // Escape, the last key, is held back the same way: 1 in 41 times 1 in 12, or 1 in 492.
        const Qt::Key key = keys[pick(0, pick(0, 40) == 0 ? 11 : 10)];
        const auto modifiers = pick(0, 5) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
        if (pick(0, 7) == 0) { // a burst of auto-repeat
            // The target is fixed before the burst, so if Tab moves the focus, the remaining
            // presses and the release still go to the first widget.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
            for (int i = 0; i < 8; ++i) {
                QTest::sendKeyEvent(QTest::Press, target, key, QString(), modifiers);
            }
            QTest::sendKeyEvent(QTest::Release, target, key, QString(), modifiers);
        } else {
            ui.key(key, modifiers);
        }
    } else if (kind < 90) {
        static const char* texts[] = {"7", "Иванов", " ", "31.02.2000", "<b>x</b>"};
        ui.typeText(QString::fromUtf8(texts[pick(0, 4)]));
    } else if (kind < 95) {
        if (ui.aboutBox().isVisible()) {
            ui.clickAboutOk();
        } else {
            w.WMSysCommand(1025);
        }
    } else {
        ui.clock.advanceMs(pick(0, 3000));
    }
}

void MonkeyTest::randomInputKeepsTheRunConsistent() {
    // Any modal box (an invalid birth date) is answered at once so the run goes on.
    QTimer dismisser;
    connect(&dismisser, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    // A zero interval fires on each pass of the event loop, including a nested loop that a modal
    // box runs while act is still waiting for it.
    dismisser.start(0);

    const quint32 seed = qEnvironmentVariableIsSet("VELMORA_MONKEY_SEED")
                             ? quint32(qEnvironmentVariableIntValue("VELMORA_MONKEY_SEED"))
                             : 20261222u;
    rng_.seed(seed);
    qInfo("monkey seed %u (set VELMORA_MONKEY_SEED to replay)", seed);
    constexpr int kEvents = 20000;
    int sessions = 0;
    std::unique_ptr<UiSession> ui;
    for (int event = 0; event < kEvents; ++event) {
        if (ui == nullptr || ui->closed()) {
            if (ui != nullptr && ui->state().Stage == 4) {
                ++finishedRuns_;
            }
            ui = std::make_unique<UiSession>();
            ++sessions;
        }
        act(*ui);
        checkInvariants(*ui, event);
        // A failed QVERIFY2 leaves only checkInvariants, so the loop has to ask for the failure
        // itself.
        if (QTest::currentTestFailed()) {
            qWarning("failed at event %d with seed %u", event, seed);
            return;
        }
        // A finished run is closed with a chance of 1 in 21 per event, so its window usually takes
        // more input in Stage 4 first.
        if (ui->state().Stage == 4 && pick(0, 20) == 0) {
            ++finishedRuns_;
            ui->window().close();
        }
    }
    qInfo("%d events over %d sessions, %d runs finished", kEvents, sessions, finishedRuns_);
}

QTEST_MAIN(MonkeyTest)
#include "monkey_test.moc"

#include "ui_fixture.h"

#include "answer_scale.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace velmora;
using namespace velmora::testing;

class KeyRoutingUiTest : public QObject {
    Q_OBJECT
private slots:
    void enterOnFocusedExitEndsTheProgram_data();
    void enterOnFocusedExitEndsTheProgram();
    void keysWithModifiersActAsPlainKeys_data();
    void keysWithModifiersActAsPlainKeys();
    void escWithSexListDroppedDownEnds();
    void enterWithSexListDroppedDownRunsEnter();
    void enterOnFocusedEnterButtonRunsOnce();
    void enterWithContinueDisabledDoesNothing();
    void heldEnterAdvancesOnePair();
    void typingIntoStatementBoxChangesNoAnswer();
    void escInTestStageDoesNothing();
};

void KeyRoutingUiTest::enterOnFocusedExitEndsTheProgram_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("stage 0") << false;
    QTest::newRow("stage 1") << true;
}

void KeyRoutingUiTest::enterOnFocusedExitEndsTheProgram() {
    QFETCH(bool, signedIn);
    UiSession ui(FixedCredentials("operator", "secret"));
    ui.openAboutFromMenu();
    ui.clickAboutOk();
    if (signedIn) {
        UiSession::click(ui.find<QWidget>("EditUser"));
        ui.typeText(QStringLiteral("operator"));
        ui.key(Qt::Key_Tab);
        ui.typeText(QStringLiteral("secret"));
        ui.key(Qt::Key_Return);
        QCOMPARE(ui.state().Stage, 1);
    }
    auto* exit = ui.find<QPushButton>("BtnExit");
    ui.find<QWidget>("EditUser")->setFocus();
    // Tab along the chain to the Exit button.
    for (int i = 0; i < 3 && !exit->hasFocus(); ++i) {
        ui.key(Qt::Key_Tab);
    }
    QVERIFY(exit->hasFocus());
    ui.key(Qt::Key_Return);
    QVERIFY(ui.closed());
}

void KeyRoutingUiTest::keysWithModifiersActAsPlainKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("stageAfter");
    QTest::addColumn<bool>("closed");
    QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << 1 << false;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1 << false;
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << 1 << false;
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 1 << false;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << 0 << true;
    QTest::newRow("Shift+Esc") << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << 0 << true;
    QTest::newRow("Alt+Esc") << int(Qt::Key_Escape) << int(Qt::AltModifier) << 0 << true;
    QTest::newRow("letter") << int(Qt::Key_A) << 0 << 0 << false;
}

void KeyRoutingUiTest::keysWithModifiersActAsPlainKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, stageAfter);
    QFETCH(bool, closed);
    UiSession ui(FixedCredentials("", ""));
    ui.openAboutFromMenu();
    // Reveal the fields but refuse the first sign-in, so stage 0 has its fields on screen.
    ui.find<QLineEdit>("EditUser")->setText(QStringLiteral("x"));
    ui.clickAboutOk();
    QCOMPARE(ui.state().Stage, 0);
    ui.find<QLineEdit>("EditUser")->clear();
    ui.key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(ui.state().Stage, stageAfter);
    QCOMPARE(ui.closed(), closed);
}

void KeyRoutingUiTest::escWithSexListDroppedDownEnds() {
    UiSession ui;
    ui.openAboutFromMenu();
    ui.clickAboutOk();
    auto* sex = ui.find<QComboBox>("cbSex");
    sex->setFocus();
    sex->showPopup();
    QVERIFY(QTest::qWaitForWindowExposed(sex->view()->window()));
    ui.key(Qt::Key_Escape);
    QVERIFY(ui.closed());
}

void KeyRoutingUiTest::enterWithSexListDroppedDownRunsEnter() {
    UiSession ui;
    ui.fillSubject(QStringLiteral("12"), QStringLiteral("Смирнов"));
    auto* sex = ui.find<QComboBox>("cbSex");
    sex->setFocus();
    sex->showPopup();
    QVERIFY(QTest::qWaitForWindowExposed(sex->view()->window()));
    ui.key(Qt::Key_Return);
    QCOMPARE(ui.state().Stage, 3);
    QVERIFY(!ui.closed());
}

void KeyRoutingUiTest::enterOnFocusedEnterButtonRunsOnce() {
    UiSession ui;
    ui.fillSubject(QStringLiteral("12"), QStringLiteral("Смирнов"));
    auto* enter = ui.find<QPushButton>("BtnEnter");
    ui.key(Qt::Key_Tab);
    QVERIFY(enter->hasFocus());
    ui.key(Qt::Key_Return);
    QCOMPARE(ui.state().Stage, 3);
    QCOMPARE(ui.window().scale()->findChildren<QAbstractButton*>().size(), 5);
}

void KeyRoutingUiTest::enterWithContinueDisabledDoesNothing() {
    UiSession ui;
    ui.toReadyScreen();
    UiSession::click(ui.find<QPushButton>("bbStart"));
    ui.key(Qt::Key_Return);
    QCOMPARE(ui.state().ItemNo, 1);
}

void KeyRoutingUiTest::heldEnterAdvancesOnePair() {
    UiSession ui;
    ui.toReadyScreen();
    UiSession::click(ui.find<QPushButton>("bbStart"));
    ui.pressScale(4);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &ui.window();
    QTest::keyPress(target, Qt::Key_Return);
    for (int i = 0; i < 20; ++i) {
        target = QApplication::focusWidget() ? QApplication::focusWidget() : &ui.window();
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_Return, QString(QLatin1Char('\r')),
                            Qt::NoModifier);
    }
    QTest::keyRelease(target, Qt::Key_Return);
    QCOMPARE(ui.state().ItemNo, 2);
    QCOMPARE(ui.state().Responses[1].Answer, 2);
}

void KeyRoutingUiTest::typingIntoStatementBoxChangesNoAnswer() {
    UiSession ui;
    ui.toReadyScreen();
    UiSession::click(ui.find<QPushButton>("bbStart"));
    ui.pressScale(1);
    auto* left = ui.find<QPlainTextEdit>("meLeft");
    UiSession::click(left);
    QVERIFY(left->hasFocus());
    ui.typeText(QStringLiteral("12345 абв"));
    QVERIFY(left->toPlainText().contains(QStringLiteral("абв")));
    QCOMPARE(ui.state().Responses[1].Answer, 5);
    ui.key(Qt::Key_Return); // Continue, with the statement box focused
    QCOMPARE(ui.state().ItemNo, 2);
    QCOMPARE(left->toPlainText().contains(QStringLiteral("абв")), false);
    QCOMPARE(ui.state().Responses[1].Answer, 5);
}

void KeyRoutingUiTest::escInTestStageDoesNothing() {
    UiSession ui;
    ui.toReadyScreen();
    ui.key(Qt::Key_Escape);
    UiSession::click(ui.find<QPushButton>("bbStart"));
    ui.key(Qt::Key_Escape);
    QVERIFY(!ui.closed());
    QCOMPARE(ui.state().Stage, 3);
}

QTEST_MAIN(KeyRoutingUiTest)
#include "key_routing_ui_test.moc"

/*
 * Sends keys to the program's window and checks what they did: the stage reached, the pair shown,
 * the answers stored, or whether the program closed. Stage 0 is the sign-in, stage 1 follows an
 * accepted sign-in, and stage 3 is the test itself, where ItemNo counts the pairs from 1.
 * UiSession supplies the window, the key and mouse input and the shortcuts to a given screen. Each
 * test builds its own session, so no state carries over between tests or rows.
 */
#include "tests/ui/ui_fixture.h"

#include "core/resource.h"
#include "ui/answer_scale.h"
#include "ui/system_menu.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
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
    void coveredControlsTakeNoKeys_data();
    void coveredControlsTakeNoKeys();
    void enterInStatementBoxLeavesNextPairAsIs_data();
    void enterInStatementBoxLeavesNextPairAsIs();
    void windowMenuKeysOpenAtClientCorner_data();
    void windowMenuKeysOpenAtClientCorner();
};

void KeyRoutingUiTest::enterOnFocusedExitEndsTheProgram_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("stage 0") << false;
    QTest::newRow("stage 1") << true;
}

// Enter must press the button that has the focus instead of trying to sign in. In the signed-in
// row a wrong routing would leave the program open at stage 1 or move it on.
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
    // The Enter rows expect stage 1 because the credentials used are empty and so are the fields
    // by then. The Esc rows expect a closed program still at stage 0.
    QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << 1 << false;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1 << false;
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << 1 << false;
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 1 << false;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << 0 << true;
    QTest::newRow("Shift+Esc") << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << 0 << true;
    QTest::newRow("Alt+Esc") << int(Qt::Key_Escape) << int(Qt::AltModifier) << 0 << true;
    // A key that is neither Enter nor Esc must neither sign in nor close.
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
    // OK also tries to sign in, and the user name "x" does not match the empty credentials, so the
    // stage stays 0.
    ui.clickAboutOk();
    QCOMPARE(ui.state().Stage, 0);
    // Now both fields match the empty credentials, and the next Enter can succeed.
    ui.find<QLineEdit>("EditUser")->clear();
    ui.key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(ui.state().Stage, stageAfter);
    QCOMPARE(ui.closed(), closed);
}

// An open combo box list normally uses up Esc to close itself. Here a single Esc has to end the
// program as well.
void KeyRoutingUiTest::escWithSexListDroppedDownEnds() {
    UiSession ui;
    ui.openAboutFromMenu();
    ui.clickAboutOk();
    auto* sex = ui.find<QComboBox>("cbSex");
    sex->setFocus();
    sex->showPopup();
    // The key must not be sent before the list is on screen, or the test would not cover the
    // dropped-down case.
    QVERIFY(QTest::qWaitForWindowExposed(sex->view()->window()));
    ui.key(Qt::Key_Escape);
    QVERIFY(ui.closed());
}

// The counterpart for Enter: the list would normally take the key as a choice, yet one press must
// also start the test.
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

// A focused button and the window can both react to the same Enter. The stage alone would not show
// a second run, so the scale's buttons are counted too: a run that added its own set would give
// more than 5.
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

// No answer has been pressed for pair 1, so Enter must not move on from it.
void KeyRoutingUiTest::enterWithContinueDisabledDoesNothing() {
    UiSession ui;
    ui.toReadyScreen();
    UiSession::click(ui.find<QPushButton>("bbStart"));
    ui.key(Qt::Key_Return);
    QCOMPARE(ui.state().ItemNo, 1);
}

// Sends one press and twenty more with no release between them. The first moves from pair 1 to
// pair 2; pair 2 has no answer yet, so the others must leave ItemNo at 2.
void KeyRoutingUiTest::heldEnterAdvancesOnePair() {
    UiSession ui;
    ui.toReadyScreen();
    UiSession::click(ui.find<QPushButton>("bbStart"));
    ui.pressScale(4);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &ui.window();
    QTest::keyPress(target, Qt::Key_Return);
    for (int i = 0; i < 20; ++i) {
        // Looked up again on every turn because moving to the next pair may shift the focus; the
        // window stands in when no widget has it.
        target = QApplication::focusWidget() ? QApplication::focusWidget() : &ui.window();
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_Return, QString(QLatin1Char('\r')),
                            Qt::NoModifier);
    }
    QTest::keyRelease(target, Qt::Key_Return);
    QCOMPARE(ui.state().ItemNo, 2);
    // Stored answers run against the scale position: position 4 is stored as 2, and position 1,
    // used in the next test, as 5.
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
    const QString statement = left->toPlainText();
    // Digits and letters are mixed so that a leak shows either as changed text in the box or as a
    // changed answer.
    ui.typeText(QStringLiteral("12345 абв"));
    QCOMPARE(left->toPlainText(), statement); // the statement rated is the one shown
    QCOMPARE(ui.state().Responses[1].Answer, 5);
    ui.key(Qt::Key_Return); // Continue, with the statement box focused
    QCOMPARE(ui.state().ItemNo, 2);
    // The typed letters must not turn up in the text of pair 2 either.
    QCOMPARE(left->toPlainText().contains(QStringLiteral("абв")), false);
    QCOMPARE(ui.state().Responses[1].Answer, 5);
}

// Esc is tried on the ready screen and again after Start. Both belong to stage 3, where it must
// not close the program as it does at stage 0.
void KeyRoutingUiTest::escInTestStageDoesNothing() {
    UiSession ui;
    ui.toReadyScreen();
    ui.key(Qt::Key_Escape);
    UiSession::click(ui.find<QPushButton>("bbStart"));
    ui.key(Qt::Key_Escape);
    QVERIFY(!ui.closed());
    QCOMPARE(ui.state().Stage, 3);
}

void KeyRoutingUiTest::coveredControlsTakeNoKeys_data() {
    // The focused control of the screen sent back, and the keys tried on it.
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");
    QTest::newRow("Enter on the covered Exit button") << "BtnExit" << int(Qt::Key_Return);
    QTest::newRow("Space on the covered Exit button") << "BtnExit" << int(Qt::Key_Space);
    QTest::newRow("letter in the covered name field") << "EditPassword" << int(Qt::Key_X);
    QTest::newRow("Backspace in the covered name field")
        << "EditPassword" << int(Qt::Key_Backspace);
    QTest::newRow("Down in the covered sex box") << "cbSex" << int(Qt::Key_Down);
}

// Once the test begins, the sign-in controls still exist behind the test screen and one may still
// hold the focus. Keys sent to it must neither press it, edit it nor change its selection.
void KeyRoutingUiTest::coveredControlsTakeNoKeys() {
    QFETCH(QString, focused);
    QFETCH(int, key);
    UiSession ui;
    ui.fillSubject();
    QWidget* control = ui.find<QWidget>(focused.toLatin1().constData());
    control->setFocus();
    // Enter on a focused button presses it: begin the test with the button itself.
    if (qobject_cast<QPushButton*>(control) != nullptr) {
        // The click may take the focus from the Exit button, so it is given back before the key is
        // tried.
        UiSession::click(ui.find<QPushButton>("BtnEnter"));
        control->setFocus();
    } else {
        ui.key(Qt::Key_Return);
    }
    QCOMPARE(ui.state().Stage, 3);
    QVERIFY(control->hasFocus()); // sending the screen back leaves the focus where it was
    // Read after the test has begun and just before the key, so that any difference afterwards
    // comes from that key.
    const QString name = ui.find<QLineEdit>("EditPassword")->text();
    const int sex = ui.find<QComboBox>("cbSex")->currentIndex();
    ui.key(Qt::Key(key));
    QVERIFY2(!ui.closed(), "a key on a covered control ended the program");
    QCOMPARE(ui.state().Stage, 3);
    QCOMPARE(ui.find<QLineEdit>("EditPassword")->text(), name);
    QCOMPARE(ui.find<QComboBox>("cbSex")->currentIndex(), sex);
    // Tab and Shift+Tab lead from it onto the test screen, never to a covered control.
    for (Qt::Key tab : {Qt::Key_Tab, Qt::Key_Backtab}) {
        // The Tab of the first turn has moved the focus away, so Shift+Tab needs it put back on
        // the covered control.
        control->setFocus();
        ui.key(tab);
        QWidget* now = QApplication::focusWidget();
        QVERIFY(now != nullptr);
        QVERIFY2(ui.find<QWidget>("paTest")->isAncestorOf(now), qPrintable(now->objectName()));
    }
}

void KeyRoutingUiTest::enterInStatementBoxLeavesNextPairAsIs_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("left") << "meLeft";
    QTest::newRow("right") << "meRight";
}

// A text box normally turns Enter into a line break. If it did so after the window had advanced,
// the break would land in the text of pair 2, so both boxes are compared with the stored pair.
void KeyRoutingUiTest::enterInStatementBoxLeavesNextPairAsIs() {
    QFETCH(QString, box);
    UiSession ui;
    ui.toReadyScreen();
    UiSession::click(ui.find<QPushButton>("bbStart"));
    // An answer is needed first, since Continue is disabled without one.
    ui.pressScale(2);
    auto* edit = ui.find<QPlainTextEdit>(box.toLatin1().constData());
    UiSession::click(edit);
    QVERIFY(edit->hasFocus());
    ui.key(Qt::Key_Return); // advances to pair 2
    QCOMPARE(ui.state().ItemNo, 2);
    // The table is indexed by ItemNo. Below, just the pointer of each text is passed on, so a text
    // has to end in a null character.
    const auto& pair = Resource::StatementPairs[2];
    QCOMPARE(ui.find<QPlainTextEdit>("meLeft")->toPlainText(), QString::fromUtf8(pair.left.data()));
    QCOMPARE(ui.find<QPlainTextEdit>("meRight")->toPlainText(),
             QString::fromUtf8(pair.right.data()));
    // Enter with Continue disabled is the box's own again: it does not advance.
    ui.key(Qt::Key_Return);
    QCOMPARE(ui.state().ItemNo, 2);
}

void KeyRoutingUiTest::windowMenuKeysOpenAtClientCorner_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("testScreen");
    QTest::newRow("Menu, sign-in") << int(Qt::Key_Menu) << 0 << false;
    QTest::newRow("Shift+F10, sign-in") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << false;
    QTest::newRow("Menu, focus on the covered name field") << int(Qt::Key_Menu) << 0 << true;
    QTest::newRow("Shift+F10, ready screen") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
}

// The menu keys normally open the menu of the focused widget, such as a line edit's own. Here they
// must open the window's menu at the top left corner of the client area, whichever control has the
// focus.
void KeyRoutingUiTest::windowMenuKeysOpenAtClientCorner() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, testScreen);
    UiSession ui;
    if (testScreen) {
        ui.toReadyScreen();
    } else {
        ui.openAboutFromMenu();
        ui.clickAboutOk();
    }
    QVERIFY(QApplication::focusWidget() != nullptr);
    ui.key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QMenu* menu = ui.window().systemMenu();
    // The position is compared once the menu is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QCOMPARE(menu->pos(), ui.window().mapToGlobal(QPoint(0, 0)));
    menu->close();
}

QTEST_MAIN(KeyRoutingUiTest)
#include "key_routing_ui_test.moc"

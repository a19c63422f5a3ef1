/*
 * Puts unusual texts and ill-timed clicks through the real window and checks that the run stays in
 * order. One table of texts serves sign-in, subject entry and the statement boxes; the remaining
 * tests cover repeated clicks and clicks made while the About box is open. A case starts a new
 * UiSession, brings it to the screen under test and then compares the stage, the item number, the
 * stored answers or the text on show.
 */
#include "tests/ui/ui_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>

using namespace velmora;
using namespace velmora::testing;

// Texts no field expects, through the real widgets: the program's own silent refusals and nothing
// else.
class BadInputTest : public QObject {
    Q_OBJECT
private slots:
    // The _data ending keeps Qt Test from running this as a test; the three data slots below call
    // it to share one table.
    void texts_data();
    void signInRefusesThem();
    void signInRefusesThem_data() { texts_data(); }
    void subjectEntryTakesThem();
    void subjectEntryTakesThem_data() { texts_data(); }
    void statementBoxesKeepTheStatement();
    void statementBoxesKeepTheStatement_data() { texts_data(); }
    void doubleClickOnContinueAdvancesOnePair();
    void clicksWhileAboutIsOpenKeepTheRun();
};

void BadInputTest::texts_data() {
    QTest::addColumn<QString>("text");
    // Longer than QLineEdit's default maximum of 32767 characters, so a field with that limit cuts
    // it.
    QTest::newRow("a long paste") << QString(100000, QLatin1Char('W'));
    QTest::newRow("control characters") << QStringLiteral("\x01\x02\x1b\t\x7f");
    // Built from a QChar so that the NUL is a real first character of a four-character string and
    // not a terminator.
    QTest::newRow("NUL") << QString(QChar(0)) + QStringLiteral("abc");
    QTest::newRow("right-to-left marks") << QStringLiteral("\u202e\u200fабв\u202c");
    QTest::newRow("markup") << QStringLiteral("<b>жирный</b><img src=\"x\">&amp;");
    QTest::newRow("only spaces") << QStringLiteral("   ");
}

void BadInputTest::signInRefusesThem() {
    QFETCH(QString, text);
    UiSession ui;
    ui.openAboutFromMenu();
    auto* user = ui.find<QLineEdit>("EditUser");
    user->setText(text); // pasted before OK
    ui.clickAboutOk();
    // In a fresh session the same OK leads to stage 1. Text already in EditUser holds the sign-in
    // at stage 0 and sends the focus to the password field.
    QCOMPARE(ui.state().Stage, 0);
    QVERIFY(ui.find<QLineEdit>("EditPassword")->text().isEmpty());
    QVERIFY(ui.find<QLineEdit>("EditPassword")->hasFocus());
    ui.find<QLineEdit>("EditPassword")->setText(text);
    // Now the reverse case, a password without a user, which must be refused too.
    user->clear();
    ui.key(Qt::Key_Return);
    QCOMPARE(ui.state().Stage, 0);
    QVERIFY(!ui.find<QWidget>("gbSex")->isVisible());
}

void BadInputTest::subjectEntryTakesThem() {
    QFETCH(QString, text);
    UiSession ui;
    ui.openAboutFromMenu();
    ui.clickAboutOk();
    ui.find<QLineEdit>("EditUser")->setText(text);
    ui.find<QLineEdit>("EditPassword")->setText(text);
    ui.key(Qt::Key_Return);
    // Any text at all is a code and a name: the test begins, and the statements stay ours.
    QCOMPARE(ui.state().Stage, 3);
    QCOMPARE(ui.find<QPlainTextEdit>("meLeft")->toPlainText(), QStringLiteral("Утверждение 1"));
}

void BadInputTest::statementBoxesKeepTheStatement() {
    QFETCH(QString, text);
    UiSession ui;
    ui.toReadyScreen();
    UiSession::click(ui.find<QPushButton>("bbStart"));
    QApplication::clipboard()->setText(text);
    for (const char* name : {"meLeft", "meRight"}) {
        auto* box = ui.find<QPlainTextEdit>(name);
        // Taken before the keys are sent, so the comparison does not depend on the wording of the
        // item.
        const QString statement = box->toPlainText();
        UiSession::click(box);
        QVERIFY(box->hasFocus());
        // Typed, pasted, and the editing keys over a selection of the whole text; Enter before
        // any rating advances nothing and so must add nothing either.
        ui.typeText(QStringLiteral("zzz абв"));
        ui.key(Qt::Key_V, Qt::ControlModifier);
        // Return and the keypad's Enter are different keys in Qt, so both are tried.
        ui.key(Qt::Key_Return);
        ui.key(Qt::Key_Enter, Qt::KeypadModifier);
        ui.key(Qt::Key_A, Qt::ControlModifier);
        QVERIFY2(box->textCursor().hasSelection(), "the statement can still be selected");
        // X gets Ctrl to make it Cut, while the other two keys go bare. With the whole text
        // selected, each of them would empty an editable box.
        for (Qt::Key editing : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_X}) {
            ui.key(editing, editing == Qt::Key_X ? Qt::ControlModifier : Qt::NoModifier);
        }
        QCOMPARE(box->toPlainText(), statement);
        QCOMPARE(box->document()->blockCount(), 1);
        QCOMPARE(box->verticalScrollBar()->value(), 0); // the statement's first line in view
        QVERIFY(box->hasFocus());
    }
    QCOMPARE(ui.state().ItemNo, 1);
    // Answer 0 stands for a pair not yet rated.
    QCOMPARE(ui.state().Responses[1].Answer, 0);
}

void BadInputTest::doubleClickOnContinueAdvancesOnePair() {
    UiSession ui;
    ui.toReadyScreen();
    UiSession::click(ui.find<QPushButton>("bbStart"));
    ui.pressScale(2);
    auto* next = ui.find<QPushButton>("bbFinish");
    QTest::mouseDClick(next, Qt::LeftButton, {}, next->rect().center());
    QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    // The first click uses up the rating of item 1. Those after it meet item 2, which has none,
    // and must not advance.
    QCOMPARE(ui.state().ItemNo, 2);
    // Button 2 is stored as 4, and in the next test button 5 as 1: both fit 6 minus the button
    // number.
    QCOMPARE(ui.state().Responses[1].Answer, 4);
    QCOMPARE(ui.state().Responses[2].Answer, 0);
}

void BadInputTest::clicksWhileAboutIsOpenKeepTheRun() {
    UiSession ui;
    ui.toReadyScreen();
    UiSession::click(ui.find<QPushButton>("bbStart"));
    ui.openAboutFromMenu();
    QVERIFY(ui.aboutBox().isVisible());
    // The box is modeless: the subject can go on answering.
    ui.pressScale(5);
    UiSession::click(ui.find<QPushButton>("bbFinish"));
    QCOMPARE(ui.state().ItemNo, 2);
    ui.clickAboutOk();
    // Closing the box with OK must not send a running test back to sign-in or change its item.
    QCOMPARE(ui.state().ItemNo, 2);
    QCOMPARE(ui.state().Responses[1].Answer, 1);
}

QTEST_MAIN(BadInputTest)
#include "bad_input_test.moc"

/*
 * Drives the About box of the main window with menu, key and mouse events and checks what it shows
 * and what closing it does to the sign-in. Tests build their own UiSession, so none relies on
 * state left by another. The usual path opens the box from the window menu, dismisses it and then
 * reads Stage, the visible controls or the recorded workstation calls. OK takes a fresh session
 * from stage 0 to stage 1, a plain close leaves it at 0, and a run already at stage 3 stays there.
 */
#include "tests/ui/ui_fixture.h"

#include "ui/system_menu.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

using namespace velmora;
using namespace velmora::testing;

class AboutBoxTest : public QObject {
    Q_OBJECT
private slots:
    void menuEndsWithSeparatorAndAbout();
    // Qt Test pairs a slot with the one of the same name ending in _data and runs the test once
    // for each row that slot adds.
    void keysOpenTheWindowMenu_data();
    void keysOpenTheWindowMenu();
    void boxHoldsItsElements();
    void okRevealsSignInAndMovesToSubjectEntry();
    void enterInTheBoxPressesOk();
    void escDoesNothingAndCloseOnlyHides();
    void centredFirstThenShownWhereLeft();
    void choosingTheEntryWhileOpenLeavesTheBoxAlone();
    void openInAnyStage();
};

void AboutBoxTest::menuEndsWithSeparatorAndAbout() {
    UiSession ui;
    const QList<QAction*> actions = ui.window().systemMenu()->actions();
    // Guards the index size() - 2 below, which would be out of range in a menu of fewer than two
    // actions.
    QVERIFY(actions.size() >= 2);
    QVERIFY(actions[actions.size() - 2]->isSeparator());
    // The separator carries the same number as the entry, so a search by data from the top meets
    // the separator first.
    QCOMPARE(actions[actions.size() - 2]->data().toInt(), 1025);
    QCOMPARE(actions.last()->text(), QStringLiteral("О программе"));
    QCOMPARE(actions.last()->data().toInt(), 1025);
}

void AboutBoxTest::keysOpenTheWindowMenu_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Key and modifiers travel as int, which needs no metatype declaration; the test casts them
    // back to the Qt types.
    QTest::newRow("Menu") << int(Qt::Key_Menu) << 0;
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

void AboutBoxTest::keysOpenTheWindowMenu() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    UiSession ui;
    ui.key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The popup has to be on screen before it can be expected to handle the keys that follow.
    QVERIFY(QTest::qWaitForWindowExposed(ui.window().systemMenu()));
    // Up from the top wraps to the last entry, "О программе".
    QTest::keyClick(ui.window().systemMenu(), Qt::Key_Up);
    QTest::keyClick(ui.window().systemMenu(), Qt::Key_Return);
    QVERIFY(ui.aboutBox().isVisible());
}

void AboutBoxTest::boxHoldsItsElements() {
    UiSession ui;
    AboutBox& box = ui.aboutBox();
    QCOMPARE(box.windowTitle(), QStringLiteral("About"));
    QCOMPARE(box.size(), QSize(298, 225));
    QVERIFY(!box.isModal());
    QVERIFY(!box.isVisible());
    QCOMPARE(box.okButton()->objectName(), QStringLiteral("OKButton"));
    QVERIFY(box.okButton()->isDefault());
    QCOMPARE(box.okButton()->geometry(), QRect(111, 196, 75, 25));
    struct Expect {
        const char* name;
        QRect geometry;
        const char* text;
    };
    // Position and height must match exactly, while the width is a minimum: WebLabel must sit at
    // (56, 10) with height 15, but may be wider than 185 if the font needs it.
    const Expect labels[] = {
        {"WebLabel", {56, 10, 185, 15}, "Velmora"},
        {"Label1", {13, 76, 62, 13}, " Version 2.01"},
        {"Label4", {16, 128, 250, 13}, "Contact points are: "},
    };
    for (const auto& e : labels) {
        auto* label = box.findChild<QLabel*>(QString::fromLatin1(e.name));
        QVERIFY2(label != nullptr, e.name);
        QCOMPARE(label->pos(), e.geometry.topLeft());
        QCOMPARE(label->height(), e.geometry.height());
        QVERIFY(label->width() >= e.geometry.width());
        // The whole text shows: nothing is clipped at the label's edge.
        QVERIFY2(label->width() >= label->sizeHint().width(), e.name);
        QCOMPARE(label->text(), QString::fromUtf8(e.text));
    }
    auto* label3 = box.findChild<QLabel*>(QStringLiteral("Label3"));
    // Four lines mean three line breaks. The first and last lines are pinned below; the two
    // between are covered by the count alone.
    QCOMPARE(label3->text().split(QLatin1Char('\n')).size(), 4);
    QVERIFY(label3->text().startsWith(QStringLiteral("Пятифакторный опросник личности\n")));
    QVERIFY(label3->text().endsWith(QStringLiteral("\n(Демо-версия)")));
    QVERIFY(box.findChild<QLabel*>(QStringLiteral("Label5"))->text().startsWith("WWW: "));
    QVERIFY(box.findChild<QLabel*>(QStringLiteral("Label6"))->text().startsWith("E-Mail: "));
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("AppIcon"))->toolTip(),
             QStringLiteral("Click twice here!"));
    QCOMPARE(box.findChild<QWidget*>(QStringLiteral("Panel2"))->geometry(), QRect(8, 8, 281, 185));
}

void AboutBoxTest::okRevealsSignInAndMovesToSubjectEntry() {
    UiSession ui;
    ui.openAboutFromMenu();
    QVERIFY(ui.aboutBox().isVisible());
    ui.clickAboutOk();
    for (const char* name : {"GroupBoxUser", "GroupBoxPasswrd", "BtnEnter", "BtnExit", "gbSex"}) {
        QVERIFY2(ui.find<QWidget>(name)->isVisible(), name);
    }
    QCOMPARE(ui.find<QGroupBox>("GroupBoxUser")->title(),
             QStringLiteral("Введите код обследуемого"));
    QCOMPARE(ui.find<QGroupBox>("GroupBoxPasswrd")->title(),
             QStringLiteral("Введите Фамилию И.О. обследуемого"));
    // Compares the newest recorded call, so earlier ones do not matter, but a call made after the
    // layout switch would fail here.
    QCOMPARE(ui.workstation.calls.back(), std::string("layout 00000419"));
}

void AboutBoxTest::enterInTheBoxPressesOk() {
    UiSession ui;
    ui.openAboutFromMenu();
    QVERIFY(QTest::qWaitForWindowActive(&ui.aboutBox()));
    QTest::keyClick(&ui.aboutBox(), Qt::Key_Return);
    QVERIFY(!ui.aboutBox().isVisible());
    // Stage 1 shows that Enter went the way of OK. A box that was merely hidden would leave Stage
    // at 0.
    QCOMPARE(ui.state().Stage, 1);
}

void AboutBoxTest::escDoesNothingAndCloseOnlyHides() {
    UiSession ui;
    ui.openAboutFromMenu();
    QVERIFY(QTest::qWaitForWindowActive(&ui.aboutBox()));
    QTest::keyClick(&ui.aboutBox(), Qt::Key_Escape);
    // Esc hides a plain QDialog, so staying visible here is behaviour of this box that a change
    // could easily lose.
    QVERIFY(ui.aboutBox().isVisible());
    ui.aboutBox().close();
    QVERIFY(!ui.aboutBox().isVisible());
    // Unlike OK, closing reveals no sign-in controls and does not advance the stage.
    QVERIFY(!ui.find<QWidget>("GroupBoxUser")->isVisible());
    QCOMPARE(ui.state().Stage, 0);
    QVERIFY(!ui.closed());
}

void AboutBoxTest::centredFirstThenShownWhereLeft() {
    UiSession ui;
    ui.openAboutFromMenu();
    // manhattanLength adds the two offsets, so 5 pixels across and 3 down just meet the limit of 8
    // below.
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    // Within the width of the window frame.
    QVERIFY((ui.aboutBox().frameGeometry().center() - centre).manhattanLength() <= 8);
    ui.aboutBox().move(40, 50);
    // Read back instead of assuming (40, 50), since a window manager may adjust the requested
    // place.
    const QPoint left = ui.aboutBox().pos();
    ui.aboutBox().hide();
    ui.openAboutFromMenu();
    QCOMPARE(ui.aboutBox().pos(), left);
}

void AboutBoxTest::choosingTheEntryWhileOpenLeavesTheBoxAlone() {
    UiSession ui;
    ui.openAboutFromMenu();
    // With the main window in front, a box that activated itself on the second command would show
    // up in the last check.
    ui.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&ui.window()));
    ui.window().WMSysCommand(kCommandAbout);
    QVERIFY(ui.aboutBox().isVisible());
    // Not activated or brought forward: the main window keeps the keyboard.
    QCOMPARE(QApplication::activeWindow(), &ui.window());
}

void AboutBoxTest::openInAnyStage() {
    UiSession ui;
    ui.toReadyScreen();
    ui.openAboutFromMenu();
    QVERIFY(ui.aboutBox().isVisible());
    ui.clickAboutOk();
    // Once the test has begun, OK leaves the run as it is.
    QCOMPARE(ui.state().Stage, 3);
    // ItemNo stays 0 until bbStart is pressed and shows the first pair as item 1.
    QCOMPARE(ui.state().ItemNo, 0);
    QVERIFY(ui.find<QWidget>("bbStart")->isVisible());
}

// The Q_OBJECT class is declared in a source file, so its moc output has to be included after the
// declaration.
QTEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"

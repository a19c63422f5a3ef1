/*
 * Runs the whole program through its window, from the start screen to the finish, and checks what
 * the operator and the subject see. One test compares each screen with a reference picture and the
 * recorded answers, times and scores with expected values; one makes the run from the keyboard and
 * follows the focus; one measures how the focus changes a control's outline. Each test builds its
 * own session, and its steps depend on the stage and the focus that the steps before them left.
 */
#include "tests/ui/ui_fixture.h"

#include "core/messages.h"
#include "core/resource.h"
#include "core/scoring.h"
#include "tests/ui/reference_picture.h"
#include "ui/answer_scale.h"
#include "ui/date_edit.h"
#include "ui/design_scale.h"
#include "ui/system_menu.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>

using namespace velmora;
using namespace velmora::testing;

namespace {

// The length is passed on because a string_view need not end in a null character.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Run on a screen of its own (VELMORA_PICTURE_SCREEN, e.g. "1920x1080"), the window is
// maximised, as the program opens it, and the pictures carry the screen's name.
QString pictureScreen() {
    // Empty when the variable is not set: the window then keeps its normal size and the pictures
    // their plain names.
    return qEnvironmentVariable("VELMORA_PICTURE_SCREEN");
}

void maximiseOnPictureScreen(MainWindow& window) {
    if (pictureScreen().isEmpty()) {
        return;
    }
    window.showMaximized();
    // Maximising may take effect only after some events, so this retries until the frame fills the
    // available area. Pictures taken earlier could show the old size.
    QTRY_COMPARE(window.frameGeometry(), window.screen()->availableGeometry());
}

const QString kInstructionFirstLine = QStringLiteral(
    "Перед Вами опросник, состоящий из 75 противоположных по значению высказываний, каждое");

// Which controls Tab (or Shift+Tab) visits, in order, from where the focus is at each stage of
// a keyboard-only run. "Form1" is the window itself holding the focus.
struct FocusChain {
    // Compared as text with the stage given to checkFocusChains. Rows of one stage run in table
    // order, each starting where the row before it left the focus.
    const char* stage;
    // Object name of the control that must hold the focus before the first key press.
    const char* from;
    Qt::Key key;
    // One key press is made for each entry, and the entry names the control focused after it. A
    // repeated name therefore demands that the focus stays where it is.
    QStringList visits;
};

// The last visit of a row must match the start of the next row of its stage: the first sign-in row
// comes back to EditPassword, where the second begins. The tests also rely on where a stage ends,
// as when "ready" leaves the focus on bbStart for the Return that follows.
const FocusChain kFocusChains[] = {
    {"sign-in", "EditPassword", Qt::Key_Tab, {"BtnEnter", "BtnExit", "EditUser", "EditPassword"}},
    {"sign-in",
     "EditPassword",
     Qt::Key_Backtab,
     {"EditUser", "BtnExit", "BtnEnter", "EditPassword"}},
    {"subject entry",
     "EditUser",
     Qt::Key_Tab,
     {"EditPassword", "BtnEnter", "BtnExit", "cbSex", "ceDateBurn", "EditUser"}},
    {"subject entry",
     "EditUser",
     Qt::Key_Backtab,
     {"ceDateBurn", "cbSex", "BtnExit", "BtnEnter", "EditPassword", "EditUser"}},
    // The covered name field keeps the focus; Tab leads onto the test screen only.
    {"ready", "EditPassword", Qt::Key_Tab, {"meLeft", "meRight", "bbStart"}},
    // The instruction box takes the Tab key itself: once there, the focus stays.
    {"pair rated",
     "Form1",
     Qt::Key_Tab,
     {"bbFinish", "meLeft", "meRight", "mInstruction", "mInstruction"}},
    {"pair rated", "mInstruction", Qt::Key_Backtab, {"mInstruction"}},
    {"finish", "mInstruction", Qt::Key_Tab, {"mInstruction"}},
};

} // namespace

class WholeRunTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void wholeRunLooksAsDesigned();
    void keyboardOnlyRunFocusChains();
    void focusIsSeenOnEveryControl();

private:
    // Compares the widget with its reference picture; mismatches are gathered so that one
    // run names every differing picture.
    void look(QWidget* widget, const QString& name);
    // Walks the chain rows of a stage from where the focus is now.
    void checkFocusChains(UiSession& ui, const char* stage);

    // Filled by look(), emptied at the start of wholeRunLooksAsDesigned and checked at its end.
    QStringList mismatches_;
};

void WholeRunTest::initTestCase() {
    // A steady text cursor, so that the pictures do not depend on its blinking.
    QApplication::setCursorFlashTime(0);
}

void WholeRunTest::look(QWidget* widget, const QString& name) {
    QVERIFY(QTest::qWaitForWindowExposed(widget->window()));
    QString why;
    const QString screen = pictureScreen();
    // With a picture screen set, its name is appended: "ready" becomes "ready-1920x1080", so each
    // screen size has its own reference.
    if (!matchesReference(widget, screen.isEmpty() ? name : name + QLatin1Char('-') + screen,
                          &why)) {
        // Only noted here, so that the run goes on to the remaining pictures; the test fails on
        // the gathered list at its end.
        mismatches_ << why;
        qWarning("%s", qPrintable(why));
    }
}

void WholeRunTest::checkFocusChains(UiSession& ui, const char* stage) {
    // Guards against a stage name that matches no row, which would otherwise pass without checking
    // anything.
    bool any = false;
    for (const FocusChain& chain : kFocusChains) {
        if (qstrcmp(chain.stage, stage) != 0) {
            continue;
        }
        any = true;
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus != nullptr);
        QCOMPARE(focus->objectName(), QString::fromLatin1(chain.from));
        QStringList visited;
        for (qsizetype i = 0; i < chain.visits.size(); ++i) {
            ui.key(chain.key);
            // A lost focus is recorded as "(none)" and shows up in the comparison below instead of
            // ending the walk.
            visited << (QApplication::focusWidget() != nullptr
                            ? QApplication::focusWidget()->objectName()
                            : QStringLiteral("(none)"));
        }
        QCOMPARE(visited, chain.visits);
    }
    QVERIFY2(any, stage);
}

// Follows the mouse and keyboard run through stages 0, 1, 3 and 4. Each block needs the state the
// previous one left, so blocks cannot be moved or dropped on their own.
void WholeRunTest::wholeRunLooksAsDesigned() {
    mismatches_.clear();
    UiSession ui(FixedCredentials("operator", "secret"));
    maximiseOnPictureScreen(ui.window());
    // Any text returned here ends the test before the first picture is compared, and serves as the
    // failure message.
    const QString notShipped = faceNotShipped();
    QVERIFY2(notShipped.isEmpty(), qPrintable(notShipped));
    // The whole list is compared, so both the order of the start-up calls and the absence of
    // others are checked.
    QCOMPARE(ui.workstation.calls,
             (std::vector<std::string>{"sound ID_start", "layout 00000409", "hide taskbar"}));

    // Start: the empty sign-in screen.
    QCOMPARE(ui.window().windowTitle(), QStringLiteral("Velmora"));
    // find() makes a control that does not exist yet, so what is checked is that it is not
    // visible, not that it is missing.
    for (const char* name : {"GroupBoxUser", "GroupBoxPasswrd", "BtnEnter", "BtnExit", "gbSex"}) {
        QVERIFY2(!ui.find<QWidget>(name)->isVisible(), name);
    }
    look(&ui.window(), QStringLiteral("start"));

    // The About box.
    ui.openAboutFromMenu();
    QVERIFY(QTest::qWaitForWindowExposed(&ui.aboutBox()));
    QCOMPARE(ui.aboutBox().windowTitle(), QStringLiteral("About"));
    auto aboutText = [&](const char* name) {
        return ui.aboutBox().findChild<QLabel*>(QString::fromLatin1(name))->text();
    };
    QCOMPARE(aboutText("WebLabel"), QStringLiteral("Velmora"));
    QCOMPARE(aboutText("Label1"), QStringLiteral(" Version 2.01"));
    QCOMPARE(aboutText("Label3").section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Пятифакторный опросник личности"));
    // Sections count from 0, so 3, 3 picks the fourth line of the label.
    QCOMPARE(aboutText("Label3").section(QLatin1Char('\n'), 3, 3), QStringLiteral("(Демо-версия)"));
    QCOMPARE(aboutText("Label4"), QStringLiteral("Contact points are: "));
    look(&ui.aboutBox(), QStringLiteral("about"));
    ui.clickAboutOk();

    // Sign-in: the empty fields are refused, the fields stay for the operator.
    QCOMPARE(ui.state().Stage, 0);
    QCOMPARE(ui.find<QGroupBox>("GroupBoxUser")->title(),
             QStringLiteral("Введите имя пользователя"));
    QCOMPARE(ui.find<QGroupBox>("GroupBoxPasswrd")->title(), QStringLiteral("Введите пароль"));
    QCOMPARE(ui.find<QPushButton>("BtnEnter")->text(), QStringLiteral("Enter - Ввод"));
    QCOMPARE(ui.find<QPushButton>("BtnExit")->text(), QStringLiteral("Esc - Выход"));
    QVERIFY(ui.find<QWidget>("EditPassword")->hasFocus());
    // The focus starts in the password field, so the user field is clicked first; Tab then leads
    // back to the password.
    UiSession::click(ui.find<QLineEdit>("EditUser"));
    ui.typeText(QStringLiteral("operator"));
    ui.key(Qt::Key_Tab);
    ui.typeText(QStringLiteral("secret"));
    look(&ui.window(), QStringLiteral("sign-in"));
    ui.key(Qt::Key_Return);

    // Subject entry.
    QCOMPARE(ui.state().Stage, 1);
    QCOMPARE(ui.workstation.calls.back(), std::string("layout 00000419"));
    QCOMPARE(ui.find<QGroupBox>("GroupBoxUser")->title(), qs(Messages::CodeCaption));
    QCOMPARE(ui.find<QGroupBox>("GroupBoxPasswrd")->title(), qs(Messages::NameCaption));
    QCOMPARE(ui.find<QGroupBox>("gbSex")->title(),
             QStringLiteral("Укажите пол и дату рожд. обследуемого"));
    QVERIFY(ui.find<QWidget>("EditUser")->hasFocus());
    ui.typeText(QStringLiteral("A-17"));
    ui.key(Qt::Key_Tab);
    ui.typeText(QStringLiteral("Петрова А.Б."));
    auto* sex = ui.find<QComboBox>("cbSex");
    QCOMPARE(sex->currentText(), QStringLiteral("Мужской"));
    sex->setFocus();
    // Moves from the first entry to the second. The choice matters later: the final score is
    // compared with ScoreTest(expected, 1).
    ui.key(Qt::Key_Down);
    QCOMPARE(sex->currentText(), QStringLiteral("Женский"));
    auto* date = ui.find<DateEdit>("ceDateBurn");
    QCOMPARE(date->text(), QStringLiteral("11.11.1951"));
    // Puts the focus in the name field, so that the picture does not show it on the combo box.
    UiSession::click(ui.find<QLineEdit>("EditPassword"));
    look(&ui.window(), QStringLiteral("subject-entry"));

    // The calendar, opened from the keyboard and closed unchanged.
    date->setFocus();
    ui.key(Qt::Key_F4);
    QVERIFY(date->calendar() != nullptr);
    look(date->calendar(), QStringLiteral("calendar"));
    ui.key(Qt::Key_Escape);
    QTRY_VERIFY(!date->calendar()->isVisible());

    // The error box for an invalid date: the subject-entry screen stays.
    date->selectAll();
    ui.typeText(QStringLiteral("31.02.1990"));
    QString errorText;
    // Set up before the Return below, which does not come back until the box is closed. The action
    // copies the text out, so it can be compared after the box is gone.
    whenModalShown([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        errorText = box->text();
        QCOMPARE(box->windowTitle(), QStringLiteral("Velmora.Demo"));
        look(box, QStringLiteral("error-box"));
        box->button(QMessageBox::Ok)->click();
    });
    ui.key(Qt::Key_Return);
    QCOMPARE(errorText, QStringLiteral("''31.02.1990'' is not a valid date."));
    // The refused date must leave the stage unchanged and return the focus to the date field,
    // where the next entry is typed.
    QCOMPARE(ui.state().Stage, 1);
    QVERIFY(QTest::qWaitForWindowActive(&ui.window()));
    QVERIFY(date->hasFocus());
    date->selectAll();
    // Day and month are given without leading zeros; the field must show them as 01.02.1990 once
    // accepted. The button is clicked this time, where the refused entry used Return.
    ui.typeText(QStringLiteral("1.2.1990"));
    UiSession::click(ui.find<QPushButton>("BtnEnter"));

    // Ready.
    QCOMPARE(ui.state().Stage, 3);
    QCOMPARE(date->text(), QStringLiteral("01.02.1990"));
    auto* instruction = ui.find<QTextEdit>("mInstruction");
    QCOMPARE(instruction->toPlainText().section(QLatin1Char('\n'), 0, 0), kInstructionFirstLine);
    QCOMPARE(ui.find<QGroupBox>("gbInstr")->title(), QStringLiteral(" Инструкция "));
    auto* left = ui.find<QPlainTextEdit>("meLeft");
    auto* right = ui.find<QPlainTextEdit>("meRight");
    QCOMPARE(left->toPlainText(), QStringLiteral("Утверждение 1"));
    QCOMPARE(right->toPlainText(), QStringLiteral("Утверждение 2"));
    auto* progress = ui.find<QLabel>("sbShotInstrPanel0");
    auto* hint = ui.find<QLabel>("sbShotInstrPanel1");
    QCOMPARE(progress->text(), QString());
    QCOMPARE(hint->text(), qs(Messages::StartHint));
    QCOMPARE(ui.find<QPushButton>("bbStart")->text(), QStringLiteral("Старт"));
    QCOMPARE(ui.find<QPushButton>("bbFinish")->text(), QStringLiteral("Продолжение"));
    QVERIFY(!ui.find<QPushButton>("bbFinish")->isEnabled());
    QStringList captions;
    for (QAbstractButton* b : ui.window().scale()->findChildren<QAbstractButton*>()) {
        captions << b->text();
    }
    // The captions mirror around the middle and do not give the stored answer, which runs from 5
    // for button 1 down to 1 for button 5.
    QCOMPARE(captions.join(QLatin1Char(' ')), QStringLiteral("2 1 0 1 2"));
    look(&ui.window(), QStringLiteral("ready"));

    // A trial press, then Start.
    ui.pressScale(3);
    QVERIFY(!ui.find<QPushButton>("bbFinish")->isEnabled());
    UiSession::click(ui.find<QPushButton>("bbStart"));
    QCOMPARE(ui.state().ItemNo, 1);
    QVERIFY(!ui.find<QPushButton>("bbStart")->isVisible());
    QCOMPARE(hint->text(), qs(Messages::RateHint));

    // Pair i is kept at index i - 1, so kItemCount must not exceed the 75 places.
    std::array<int, 75> answers{};
    for (int i = 1; i <= kItemCount; ++i) {
        QCOMPARE(ui.state().ItemNo, i);
        // The pairs are indexed from 1, like ItemNo, so i is used without a shift.
        QCOMPARE(left->toPlainText(), qs(Resource::StatementPairs[std::size_t(i)].left));
        QCOMPARE(right->toPlainText(), qs(Resource::StatementPairs[std::size_t(i)].right));
        QCOMPARE(progress->text(), QString::fromStdString(Messages::progress(i)));
        // Steps through the buttons in the order 3, 5, 2, 4, 1 and then repeats: i = 1 gives 7 % 5
        // + 1 = 3, i = 2 gives 14 % 5 + 1 = 5. Neighbouring pairs thus get different answers, and
        // a shifted or repeated record is noticed.
        const int button = (i * 7) % 5 + 1;
        ui.pressScale(button);
        // The scale counts down from the left: button 3 stores 3, button 5 stores 1, button 2
        // stores 4.
        answers[std::size_t(i - 1)] = 6 - button;
        if (i == 1) {
            QCOMPARE(hint->text(), qs(Messages::NextHint));
            look(&ui.window(), QStringLiteral("pair-rated"));
        }
        // Each pair gets a time of its own, 701 ms for the first. The clock moves after the rating
        // and before the confirmation, so the expected times hold only if a response ends with the
        // confirmation, not with the press on the scale.
        ui.clock.advanceMs(700 + i);
        // Even pairs are confirmed with Return and odd ones with the button, so both ways are
        // covered in one run.
        if (i % 2 == 0) {
            ui.key(Qt::Key_Return);
        } else {
            UiSession::click(ui.find<QPushButton>("bbFinish"));
        }
    }

    // Finish.
    QCOMPARE(ui.state().Stage, 4);
    QCOMPARE(instruction->toPlainText(),
             QStringLiteral("\n\nЗадание выполнено.\nСпасибо за работу."));
    QVERIFY(!ui.find<QWidget>("gbQuestions")->isVisible());
    QVERIFY(!ui.find<QWidget>("sbShotInstr")->isVisible());
    QVERIFY(!ui.find<QWidget>("bbFinish")->isVisible());
    // The expected size is 32 design pixels converted by the scale of this widget, so the check
    // also holds for a maximised window.
    QCOMPARE(instruction->font().pixelSize(), DesignScale::of(instruction).pixels(32));
    QVERIFY(instruction->font().bold());
    QCOMPARE(instruction->palette().color(QPalette::Text), QColor(0, 0, 255));
    QCOMPARE(ui.find<QGroupBox>("gbInstr")->title(), QStringLiteral(" Инструкция "));
    look(&ui.window(), QStringLiteral("finish"));

    // These must be the last two calls, in this order. Reading two from the end is possible
    // because the start alone recorded three.
    const std::vector<std::string> finishCues{"sound ID_Finish", "mouse 0,0"};
    QCOMPARE(std::vector<std::string>(ui.workstation.calls.end() - 2, ui.workstation.calls.end()),
             finishCues);
    Responses expected;
    for (int i = 1; i <= kItemCount; ++i) {
        QCOMPARE(ui.state().Responses[i].Answer, answers[std::size_t(i - 1)]);
        // The clock runs in milliseconds and the record holds seconds: pair 1 must read 0.701.
        QCOMPARE(ui.state().Responses[i].ResponseTime, (700 + i) / 1000.0);
        // Only the answers are copied. The scores below can therefore match only if the response
        // times have no part in them.
        expected[i].Answer = answers[std::size_t(i - 1)];
    }
    const auto& score = ui.controller().score();
    QVERIFY(score.has_value());
    // The 1 goes with the choice of "Женский" made on the subject-entry screen.
    const ScoreRecord women = ScoreTest(expected, 1);
    QCOMPARE(score->FactorScores, women.FactorScores);
    QCOMPARE(score->FacetScores, women.FacetScores);

    // Closing the window ends the program and restores the taskbar.
    ui.window().close();
    QVERIFY(ui.closed());
    QCOMPARE(ui.workstation.calls.back(), std::string("show taskbar"));
    // Comes last, so that a differing picture does not hide a failure in the run itself and all
    // differences are reported together.
    QVERIFY2(mismatches_.isEmpty(), qPrintable(mismatches_.join(QLatin1Char('\n'))));
}

// Goes through the run with keys, except for the ratings, and checks the Tab order at five points.
// The chains really move the focus, so the typing after each one starts from the control where its
// last row ended.
void WholeRunTest::keyboardOnlyRunFocusChains() {
    UiSession ui(FixedCredentials("operator", "secret"));
    maximiseOnPictureScreen(ui.window());
    // The window menu from the keyboard; its last entry opens the About box, Enter is its OK.
    ui.key(Qt::Key_Menu);
    QVERIFY(QTest::qWaitForWindowExposed(ui.window().systemMenu()));
    QTest::keyClick(ui.window().systemMenu(), Qt::Key_Up);
    QTest::keyClick(ui.window().systemMenu(), Qt::Key_Return);
    QVERIFY(QTest::qWaitForWindowActive(&ui.aboutBox()));
    QTest::keyClick(&ui.aboutBox(), Qt::Key_Return);
    QVERIFY(QTest::qWaitForWindowActive(&ui.window()));
    QCOMPARE(ui.state().Stage, 0);
    checkFocusChains(ui, "sign-in");

    // The sign-in chains end in the password field; one step back reaches the user field.
    ui.key(Qt::Key_Backtab);
    ui.typeText(QStringLiteral("operator"));
    ui.key(Qt::Key_Tab);
    ui.typeText(QStringLiteral("secret"));
    ui.key(Qt::Key_Return);
    QCOMPARE(ui.state().Stage, 1);
    checkFocusChains(ui, "subject entry");

    // The subject-entry chains end in EditUser, so the code goes there directly. Sex and date keep
    // their preset values.
    ui.typeText(QStringLiteral("12"));
    ui.key(Qt::Key_Tab);
    ui.typeText(QStringLiteral("Смирнов"));
    ui.key(Qt::Key_Return);
    QCOMPARE(ui.state().Stage, 3);
    checkFocusChains(ui, "ready");

    ui.key(Qt::Key_Return); // on the focused Start button
    QCOMPARE(ui.state().ItemNo, 1);
    for (int i = 1; i <= kItemCount; ++i) {
        ui.pressScale(i % 5 + 1); // the scale is the mouse's alone
        if (i == 1) {
            // Walked only after the rating, since its first stop is bbFinish. It leaves the focus
            // in the instruction box, so the Return below must confirm the pair from there as
            // well.
            checkFocusChains(ui, "pair rated");
        }
        ui.key(Qt::Key_Return);
        // After the last pair the number stands one past kItemCount.
        QCOMPARE(ui.state().ItemNo, i + 1);
    }
    QCOMPARE(ui.state().Stage, 4);
    checkFocusChains(ui, "finish");
    QVERIFY(!ui.closed());
}

// Where Tab has taken the focus shows on the control's outline, not only as a text cursor:
// the band along its edge is drawn otherwise than without the focus.
void WholeRunTest::focusIsSeenOnEveryControl() {
    UiSession ui;
    maximiseOnPictureScreen(ui.window());
    ui.toReadyScreen();
    // Collects the pixels along the four edges row by row, so that the same index means the same
    // place in two grabs of equal size.
    auto edgeBand = [](QWidget* w) {
        const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The grabbed image is in device pixels, so the band grows with the ratio: 2 pixels at
        // 1.0, 3 at 1.5.
        const int band = int(2 * w->devicePixelRatioF());
        std::vector<QRgb> pixels;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // One condition for all sides counts each corner once: a 100 x 30 image with a
                // band of 2 gives 3000 - 96 * 26 = 504 pixels.
                const bool edge =
                    x < band || y < band || x >= image.width() - band || y >= image.height() - band;
                if (edge) {
                    pixels.push_back(image.pixel(x, y));
                }
            }
        }
        return pixels;
    };
    // Each call presses Tab once, so calls must follow the Tab order, and the named control must
    // not have the focus yet: the first grab is the picture without it.
    auto tabTo = [&](const char* name) {
        QWidget* control = ui.find<QWidget>(name);
        const std::vector<QRgb> before = edgeBand(control);
        ui.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control);
        const std::vector<QRgb> after = edgeBand(control);
        // Counts the places that differ. Of 504 edge pixels at least 253 must change. The control
        // has to keep its size between the grabs, or the indices would no longer match.
        std::size_t changed = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            changed += before[i] != after[i] ? 1 : 0;
        }
        // Most of the outline, not a few pixels of a cursor that happens to touch it.
        QVERIFY2(changed > before.size() / 2,
                 qPrintable(QStringLiteral("%1: %2 of %3 edge pixels change with the focus")
                                .arg(QString::fromLatin1(name))
                                .arg(changed)
                                .arg(before.size())));
    };
    // Ready: from the covered name field onto the test screen.
    tabTo("meLeft");
    tabTo("meRight");
    tabTo("bbStart");
    // The focus is on bbStart here, so Return starts the test.
    ui.key(Qt::Key_Return);
    QCOMPARE(ui.state().ItemNo, 1);
    ui.pressScale(2);
    // Gives the focus to the window itself, from where Tab reaches bbFinish first, as in the "pair
    // rated" chain.
    ui.window().setFocus();
    tabTo("bbFinish");
    tabTo("meLeft");
    tabTo("meRight");
    // Has to be the last one, because the instruction box keeps the Tab key and the focus would
    // not leave it.
    tabTo("mInstruction");
}

// Provides main() with a QApplication and runs the test slots. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(WholeRunTest)
#include "whole_run_test.moc"

/*
 * Tests the birth-date field from the bare text check up to the whole subject-entry screen.
 * checkDateText sorts a text into Keep, Rewrite or Invalid, and the widget tests look for the same
 * three results when the focus leaves the field or the entry is submitted. A refused text raises a
 * modal error box, so a test expecting one must register its whenModalShown handler before the
 * action that triggers it. The rest cover the drop-down calendar, the Russian interface texts and
 * date forms other than the Russian one.
 */
#include "tests/ui/ui_fixture.h"

#include "ui/date_edit.h"
#include "ui/date_text.h"
#include "ui/error_box.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>

using namespace velmora;
using namespace velmora::testing;

// Lets the enum travel through addColumn and QFETCH. The macro has to stand outside any namespace,
// with the full type name, before the first use.
Q_DECLARE_METATYPE(velmora::DateCheck::Outcome)

class DateFieldTest : public QObject {
    Q_OBJECT
private slots:
    void checkText_data();
    void checkText();
    void systemFormWithoutLocaleIsRussian();
    void leavingTheField_data();
    void leavingTheField();
    void errorTextEndsWithOneFullStop();
    void invalidDateKeepsSubjectEntry_data();
    void invalidDateKeepsSubjectEntry();
    void calendarKeys_data();
    void calendarKeys();
    void calendarAndMenusSpeakRussian();
    void designDatePassesInAnyForm_data();
    void designDatePassesInAnyForm();
};

void DateFieldTest::checkText_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<DateCheck::Outcome>("outcome");
    QTest::addColumn<QString>("rewritten");
    const QString ru = QStringLiteral("dd.MM.yyyy");
    const QString us = QStringLiteral("M/d/yy");
    const QString iso = QStringLiteral("yyyy-MM-dd");
    // The last argument can be left out for Keep and Invalid, where checkText does not compare the
    // rewritten text.
    auto row = [](const char* name, QString format, const char* text, DateCheck::Outcome o,
                  const char* rewritten = "") {
        QTest::newRow(name) << format << QString::fromUtf8(text) << o
                            << QString::fromUtf8(rewritten);
    };
    row("design text", ru, "11.11.1951", DateCheck::Rewrite, "11.11.1951");
    row("short fields", ru, "1.2.1990", DateCheck::Rewrite, "01.02.1990");
    // Against the fixed date in 2026, 51 becomes 1951 and 07 becomes 2007. These two rows do not
    // say where between them the century changes.
    row("two-digit year, past century", ru, "5.6.51", DateCheck::Rewrite, "05.06.1951");
    row("two-digit year, this century", ru, "5.6.07", DateCheck::Rewrite, "05.06.2007");
    // A missing year is filled in from the date passed to the check, here 2026.
    row("no year", ru, "29.03", DateCheck::Rewrite, "29.03.2026");
    // Four digits are taken literally, so 0001 stays year 1 and is not expanded as a two-digit
    // year would be.
    row("year one", ru, "01.01.0001", DateCheck::Rewrite, "01.01.0001");
    row("spaces round fields", ru, " 3 . 4 .2001 ", DateCheck::Rewrite, "03.04.2001");
    row("empty", ru, "", DateCheck::Keep);
    // Separators without any digits count as an empty field, which is left as it is and not
    // refused.
    row("only separators", ru, "  .  .    ", DateCheck::Keep);
    row("31 February", ru, "31.02.2000", DateCheck::Invalid);
    row("29 February, leap", ru, "29.02.2000", DateCheck::Rewrite, "29.02.2000");
    // 1900 is divisible by 100 but not by 400, so it has no 29 February, whereas 2000 has.
    row("29 February, common", ru, "29.02.1900", DateCheck::Invalid);
    row("zeros", ru, "00.00.0000", DateCheck::Invalid);
    row("letters", ru, "abc", DateCheck::Invalid);
    row("Cyrillic month", ru, "1 мая 1990", DateCheck::Invalid);
    row("wrong separator", ru, "11/11/1951", DateCheck::Invalid);
    row("too many fields", ru, "1.2.3.4", DateCheck::Invalid);
    row("five-digit year", ru, "1.1.19510", DateCheck::Invalid);
    row("negative", ru, "-1.1.1950", DateCheck::Invalid);
    row("month 13", ru, "1.13.1950", DateCheck::Invalid);
    // The form decides the width of the year: typed as 1999, it is written back as 99 under yy.
    row("US order", us, "12/31/1999", DateCheck::Rewrite, "12/31/99");
    row("ISO order", iso, "1999-12-31", DateCheck::Rewrite, "1999-12-31");
    // With the year left out, the two fields keep their order in the form, so 12-31 is month 12,
    // day 31.
    row("ISO without year", iso, "12-31", DateCheck::Rewrite, "2026-12-31");
}

void DateFieldTest::checkText() {
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(DateCheck::Outcome, outcome);
    QFETCH(QString, rewritten);
    // A fixed current date keeps the rows with short or missing years from changing their result
    // as time passes.
    const DateCheck check = checkDateText(text, DateForm::fromFormat(format), QDate(2026, 12, 22));
    QCOMPARE(check.outcome, outcome);
    if (outcome == DateCheck::Rewrite) {
        QCOMPARE(check.text, rewritten);
    }
}

void DateFieldTest::systemFormWithoutLocaleIsRussian() {
    // The tests run with LC_ALL=C.UTF-8.
    QCOMPARE(DateForm::system().format, QStringLiteral("dd.MM.yyyy"));
    // The C locale names no country's date form, so this is the fallback. The result depends on
    // the environment the test is run in.
    QCOMPARE(DateForm::system().separator, QLatin1Char('.'));
}

void DateFieldTest::leavingTheField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("refused");
    QTest::newRow("valid, rewritten") << "7.3.1980"
                                      << "07.03.1980" << false;
    // The spaces must survive as well: a kept text is not normalised.
    QTest::newRow("separators kept") << " . . "
                                     << " . . " << false;
    QTest::newRow("invalid day") << "31.02.2000"
                                 << "31.02.2000" << true;
    QTest::newRow("markup shown as text") << "<b>x</b>"
                                          << "<b>x</b>" << true;
    QTest::newRow("a pasted paragraph")
        << QString(100000, QLatin1Char('z')) << QString(100000, QLatin1Char('z')) << true;
}

void DateFieldTest::leavingTheField() {
    QFETCH(QString, text);
    QFETCH(QString, after);
    QFETCH(bool, refused);
    UiSession ui;
    ui.openAboutFromMenu();
    ui.clickAboutOk();
    auto* date = ui.find<DateEdit>("ceDateBurn");
    date->setFocus();
    date->setText(text);

    // The handler below fills these by reference while the error box is open, and they are
    // compared once it has closed.
    QString shownText, shownTitle;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    Qt::TextFormat shownFormat = Qt::AutoText;
    if (refused) {
        // Registered ahead of the focus change, because the box opens during setFocus and holds up
        // the test until its button is clicked.
        whenModalShown([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // On failure this returns from the lambda only; the test function itself goes on to
            // its later checks.
            QVERIFY(box != nullptr);
            shownText = box->text();
            shownTitle = box->windowTitle();
            shownIcon = box->icon();
            shownFormat = box->textFormat();
            QCOMPARE(box->buttons().size(), 1);
            box->button(QMessageBox::Ok)->click();
        });
    }
    ui.find<QLineEdit>("EditUser")->setFocus(); // focus moves to another control
    // A line edit cuts text at its maxLength, so the long row is compared with as much of it as
    // fits.
    QCOMPARE(date->text(), after.left(date->maxLength()));
    if (refused) {
        QCOMPARE(shownTitle, QStringLiteral("Velmora.Demo"));
        QCOMPARE(shownIcon, QMessageBox::Critical);
        // Plain text makes the message show the markup row literally, where automatic detection
        // could render it.
        QCOMPARE(shownFormat, Qt::PlainText);
        // Up to 256 characters are quoted in full. The row of 100000 is quoted as its first 256
        // and an ellipsis, 257 characters in all.
        const QString quoted = text.size() > 256 ? text.left(256) + QChar(0x2026) : text;
        QCOMPARE(shownText, QStringLiteral("''%1'' is not a valid date.").arg(quoted));
        // The window system hands activation back some time after the box closes, and hasFocus is
        // false in an inactive window.
        QVERIFY(QTest::qWaitForWindowActive(&ui.window()));
        QVERIFY(date->hasFocus());
    } else {
        QVERIFY(ui.find<QLineEdit>("EditUser")->hasFocus());
    }
}

void DateFieldTest::errorTextEndsWithOneFullStop() {
    QCOMPARE(frameworkErrorText(QStringLiteral("Cannot focus a disabled or invisible window")),
             QStringLiteral("Cannot focus a disabled or invisible window."));
    // A text that already ends in a full stop must not get a second one.
    QCOMPARE(frameworkErrorText(QStringLiteral("Done.")), QStringLiteral("Done."));
}

void DateFieldTest::invalidDateKeepsSubjectEntry_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter in the date field") << "enter key";
    QTest::newRow("Enter button clicked") << "enter button";
    QTest::newRow("OK of the About box") << "about ok";
}

void DateFieldTest::invalidDateKeepsSubjectEntry() {
    QFETCH(QString, how);
    UiSession ui;
    ui.fillSubject();
    auto* date = ui.find<DateEdit>("ceDateBurn");
    date->setFocus();
    // Selecting everything first makes the typed text replace the old date instead of being
    // inserted into it.
    date->selectAll();
    ui.typeText(QStringLiteral("31.02.1990"));
    QString shown;
    // One handler serves all three routes, since each of them must end in the same error box.
    whenModalShown([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        shown = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    if (how == QLatin1String("enter key")) {
        ui.key(Qt::Key_Return);
    } else if (how == QLatin1String("enter button")) {
        // As a mouse click: the date field loses the focus to the button on the press.
        UiSession::click(ui.find<QPushButton>("BtnEnter"));
    } else {
        ui.window().WMSysCommand(1025);
        // Opening the About box may take the focus away, so it is put back in the date field for
        // OK to meet the invalid text there.
        date->setFocus();
        ui.clickAboutOk();
    }
    QCOMPARE(shown, QStringLiteral("''31.02.1990'' is not a valid date."));
    QCOMPARE(ui.state().Stage, 1);
    // The subject-entry screen stays in front, with the focus in the date field to correct.
    QCOMPARE(ui.window().childAt(QPoint(100, 600))->objectName(), QStringLiteral("PaPassword"));
    QVERIFY(QTest::qWaitForWindowActive(&ui.window()));
    QVERIFY(date->hasFocus());
    // Corrected, the same Enter begins the test with the date rewritten.
    date->selectAll();
    ui.typeText(QStringLiteral("1.2.1990"));
    ui.key(Qt::Key_Return);
    // Stage 3 on the same key shows that the date was the one thing holding the entry back.
    QCOMPARE(ui.state().Stage, 3);
    QCOMPARE(date->text(), QStringLiteral("01.02.1990"));
    // The error box left the screens drawn by the window's own backing store: a screen with
    // a native window of its own, lowered, uncovers the other one's stale pixels.
    for (const QWidget* w : ui.window().findChildren<QWidget*>()) {
        // Separate windows, such as dialogs, need a native window of their own and are left out of
        // the check.
        if (!w->isWindow()) {
            QVERIFY2(!w->testAttribute(Qt::WA_NativeWindow), qPrintable(w->objectName()));
        }
    }
}

void DateFieldTest::calendarKeys_data() {
    QTest::addColumn<int>("openKey");
    QTest::addColumn<int>("openModifiers");
    QTest::addColumn<int>("closeKey");
    QTest::addColumn<QString>("after");
    // Starting from 11.11.1951, Right moves the selection one day on. Enter takes over the 12th,
    // while Esc drops it and leaves the 11th.
    QTest::newRow("Alt+Down, Right, Enter")
        << int(Qt::Key_Down) << int(Qt::AltModifier) << int(Qt::Key_Return) << "12.11.1951";
    QTest::newRow("F4, Right, keypad Enter")
        << int(Qt::Key_F4) << 0 << int(Qt::Key_Enter) << "12.11.1951";
    QTest::newRow("F4, Right, Esc") << int(Qt::Key_F4) << 0 << int(Qt::Key_Escape) << "11.11.1951";
}

void DateFieldTest::calendarKeys() {
    QFETCH(int, openKey);
    QFETCH(int, openModifiers);
    QFETCH(int, closeKey);
    QFETCH(QString, after);
    UiSession ui;
    ui.fillSubject();
    auto* date = ui.find<DateEdit>("ceDateBurn");
    date->setFocus();
    ui.key(Qt::Key(openKey), Qt::KeyboardModifiers(openModifiers));
    // The null test comes first, so a key that opens nothing fails with the message instead of
    // waiting on a null pointer.
    QVERIFY2(date->calendar() != nullptr && QTest::qWaitForWindowExposed(date->calendar()),
             "the key did not open the calendar");
    QCOMPARE(date->calendar()->selectedDate(), QDate(1951, 11, 11));
    ui.key(Qt::Key_Right);
    ui.key(Qt::Key(closeKey));
    // Polls until the calendar is hidden. The object must outlive its closing, as the pointer is
    // used here afterwards.
    QTRY_VERIFY(!date->calendar()->isVisible());
    QCOMPARE(date->text(), after);
    // The key that closes the calendar must not reach the form as well: Enter would submit the
    // subject, and the window must stay open after Esc.
    QCOMPARE(ui.state().Stage, 1);
    QVERIFY(!ui.closed());
    QTRY_VERIFY(date->hasFocus());
}

void DateFieldTest::calendarAndMenusSpeakRussian() {
    UiSession ui;
    ui.fillSubject();
    auto* date = ui.find<DateEdit>("ceDateBurn");
    date->showCalendar();
    QCalendarWidget* calendar = date->calendar();
    QVERIFY(QTest::qWaitForWindowExposed(calendar));
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    // The month on the navigation bar, and the weekday headers, Monday first.
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    // The object name belongs to Qt's own calendar widget, so a Qt that names the button
    // differently is caught here.
    QVERIFY(month != nullptr);
    // Russian has separate month forms for use alone and within a date; the navigation bar needs
    // the first kind.
    QCOMPARE(month->text(), ru.standaloneMonthName(11));
    QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
    QCOMPARE(calendar->locale().dayName(1, QLocale::ShortFormat),
             ru.dayName(1, QLocale::ShortFormat));
    calendar->close();

    // The standard context menu of a text field.
    QScopedPointer<QMenu> menu(ui.find<QLineEdit>("EditUser")->createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            // Removes the mnemonic mark and the shortcut after the tab, so that
            // "&Копировать\tCtrl+C" would become "Копировать".
            texts << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        }
    }
    QVERIFY(texts.contains(QStringLiteral("Копировать")));
    QVERIFY(texts.contains(QStringLiteral("Вставить")));
    for (const QString& text : texts) {
        for (QChar c : text) {
            // A letter below 0x80 is a Latin one, which betrays an untranslated entry. Digits and
            // punctuation pass.
            QVERIFY2(!(c.isLetter() && c.unicode() < 0x80), qPrintable(texts.join(", ")));
        }
    }
}

void DateFieldTest::designDatePassesInAnyForm_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Russian") << "dd.MM.yyyy"
                             << "11.11.1951";
    QTest::newRow("US English") << "M/d/yyyy"
                                << "11/11/1951";
    QTest::newRow("ISO") << "yyyy-MM-dd"
                         << "1951-11-11";
    QTest::newRow("two-digit year") << "dd.MM.yy"
                                    << "11.11.51";
}

// A station whose short-date form is not the Russian one must still be able to begin a test
// with the designed birth date untouched.
void DateFieldTest::designDatePassesInAnyForm() {
    QFETCH(QString, format);
    QFETCH(QString, shown);
    DateEdit field;
    field.setDateForm(DateForm::fromFormat(format));
    // The design text is given in the Russian form and converted to the field's own: under
    // M/d/yyyy it shows as 11/11/1951. The form is set beforehand.
    field.setDesignText(QStringLiteral("11.11.1951"));
    QCOMPARE(field.text(), shown);
    // What the field shows must itself be valid input in its form, and accepting it must not alter
    // it, even with a two-digit year.
    QVERIFY(field.acceptText());
    QCOMPARE(field.text(), shown);
}

QTEST_MAIN(DateFieldTest)
#include "date_field_test.moc"

/*
 * Checks the finished window against literal values: place, font, caption and visibility of its
 * controls, then focus order, password mask and instruction text. What properties cannot tell,
 * such as the gap beside a glyph or the height of a frame line, is measured in grabbed pictures or
 * from font metrics. All tests share one session made in initTestCase and left at the first
 * screen, so a test that shows a hidden control must hide it again.
 */
#include "tests/ui/ui_fixture.h"

#include "core/messages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextEdit>

using namespace velmora;
using namespace velmora::testing;

// The window as designed, independent of the tables the window is built from.
class MainWindowLayoutTest : public QObject {
    Q_OBJECT
private slots:
    // Built as the program builds it: the controls after the first frame.
    void initTestCase() {
        ui_ = std::make_unique<UiSession>(FixedCredentials{}, UiSession::AfterFirstFrame);
    }
    void cleanupTestCase() { ui_.reset(); }

    void control_data();
    void control();
    void everyElementIsOneControl_data();
    void everyElementIsOneControl();
    void window();
    void tabOrder();
    void passwordMask();
    void instructionIsShown();
    void glyphGaps_data();
    void glyphGaps();
    void captionsSitOnTheFrameLine_data();
    void captionsSitOnTheFrameLine();
    void statusPanelsShowWholeText();

private:
    std::unique_ptr<UiSession> ui_;
};

void MainWindowLayoutTest::control_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("visible");

    // The name serves both as the row's tag and as its first column. Captions hold Cyrillic and
    // are read as UTF-8, while names and faces are plain Latin-1.
    auto row = [](const char* name, QRect g, const char* text, const char* face, int px, bool bold,
                  bool visible) {
        QTest::newRow(name) << QString::fromLatin1(name) << g << QString::fromUtf8(text)
                            << QString::fromLatin1(face) << px << bold << visible;
    };
    row("gbSex", {303, 120, 338, 73}, "Укажите пол и дату рожд. обследуемого", "MS Sans Serif", 16,
        false, false);
    row("cbSex", {26, 30, 137, 28}, "Мужской", "MS Sans Serif", 16, false, false);
    row("ceDateBurn", {179, 30, 137, 28}, "11.11.1951", "MS Sans Serif", 16, false, false);
    row("GroupBoxUser", {303, 208, 338, 73}, "Введите имя пользователя", "MS Sans Serif", 16, false,
        false);
    // EditUser and EditPassword can share the position (16, 28) because geometry() is relative to
    // the parent, not to the window.
    row("EditUser", {16, 28, 305, 28}, "", "MS Sans Serif", 16, false, false);
    row("GroupBoxPasswrd", {303, 296, 338, 73}, "Введите пароль", "MS Sans Serif", 16, false,
        false);
    row("EditPassword", {16, 28, 305, 28}, "", "MS Sans Serif", 16, false, false);
    row("BtnEnter", {272, 408, 145, 33}, "Enter - Ввод", "MS Sans Serif", 16, false, false);
    row("BtnExit", {528, 408, 145, 33}, "Esc - Выход", "MS Sans Serif", 16, false, false);
    // From here on the rows expect true although the sign-in screen lies in front: isVisible()
    // does not turn false when a sibling covers a widget.
    row("gbInstr", {8, 8, 1008, 457}, " Инструкция ", "Arial", 19, false, true);
    row("mInstruction", {8, 24, 990, 425}, "", "Courier New", 19, false, true);
    row("gbQuestions", {10, 504, 1008, 161}, "", "Times New Roman", 19, false, true);
    row("paScale", {368, 72, 273, 73}, "", "Times New Roman", 19, false, true);
    row("meLeft", {24, 28, 329, 114}, "", "Courier New", 24, false, true);
    row("meRight", {656, 28, 329, 114}, "", "Courier New", 24, false, true);
    row("bbFinish", {398, 682, 222, 32}, "Продолжение", "MS Sans Serif", 16, true, true);
    row("bbStart", {896, 682, 108, 32}, "Старт", "MS Sans Serif", 16, true, true);
    // Ends at 743 + 22 = 765, the full height of the window.
    row("sbShotInstr", {0, 743, 1024, 22}, "", "Times New Roman", 17, false, true);
}

void MainWindowLayoutTest::control() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QString, face);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(bool, visible);

    QWidget* w = ui_->find<QWidget>(name.toLatin1().constData());
    QCOMPARE(w->geometry(), geometry);
    QCOMPARE(w->font().family(), face);
    QCOMPARE(w->font().pixelSize(), pixels);
    QCOMPARE(w->font().bold(), bold);
    QCOMPARE(w->isVisible(), visible);
    // Stays empty for a widget of any other type. That is why the rows of the text boxes, the
    // panel and the status bar have an empty text, whatever those widgets display.
    QString shown;
    if (auto* box = qobject_cast<QGroupBox*>(w)) {
        shown = box->title();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        shown = button->text();
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        shown = combo->currentText();
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        shown = edit->text();
    }
    QCOMPARE(shown, text);
    // A group box may do without an accessible name, since its title can serve; any other control
    // needs one.
    QVERIFY(!w->accessibleName().isEmpty() || qobject_cast<QGroupBox*>(w) != nullptr);
}

// The controller names its controls by element; the window finds them by that name.
void MainWindowLayoutTest::everyElementIsOneControl_data() {
    QTest::addColumn<QString>("name");
    for (const Element element : kAllElements) {
        const std::string name(elementName(element));
        QTest::newRow(name.c_str()) << QString::fromStdString(name);
    }
}

void MainWindowLayoutTest::everyElementIsOneControl() {
    QFETCH(QString, name);
    // None would mean an element without a control; two would make a search by name ambiguous.
    QCOMPARE(ui_->window().findChildren<QWidget*>(name).size(), 1);
}

void MainWindowLayoutTest::window() {
    MainWindow& w = ui_->window();
    QCOMPARE(w.objectName(), QStringLiteral("Form1"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Velmora"));
    // Restored at the designed size, which the size hints keep: steps no drag can reach.
    QCOMPARE(w.size(), QSize(1024, 765));
    QCOMPARE(w.baseSize(), QSize(1024, 765));
    QVERIFY(w.sizeIncrement().width() > 4096 && w.sizeIncrement().height() > 4096);
    QCOMPARE(w.font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(w.font().pixelSize(), 11);
    // The sign-in screen is in front and shows nothing but its background.
    QCOMPARE(w.childAt(QPoint(400, 250)), ui_->find<QWidget>("PaPassword"));
    QCOMPARE(ui_->find<QComboBox>("cbSex")->currentIndex(), 0);
    // Continue starts disabled, as no pair has been answered.
    QVERIFY(!ui_->find<QWidget>("bbFinish")->isEnabled());
    auto* status = ui_->find<QStatusBar>("sbShotInstr");
    QVERIFY(!status->isSizeGripEnabled());
    QCOMPARE(ui_->find<QWidget>("sbShotInstrPanel0")->width(), 80);
}

// Follows Qt's own focus chain from each name in the list to the next Tab stop, without sending
// keys. Six names give five steps to compare.
void MainWindowLayoutTest::tabOrder() {
    const char* chain[] = {"EditUser", "EditPassword", "BtnEnter",
                           "BtnExit",  "cbSex",        "ceDateBurn"};
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
        QWidget* next = ui_->find<QWidget>(chain[i])->nextInFocusChain();
        // Containers and inner parts of a control (a combo box's line edit) take no Tab.
        while (next->objectName().isEmpty() || !(next->focusPolicy() & Qt::TabFocus)) {
            next = next->nextInFocusChain();
        }
        QCOMPARE(next->objectName(), QString::fromLatin1(chain[i + 1]));
    }
}

void MainWindowLayoutTest::passwordMask() {
    auto* edit = ui_->find<QLineEdit>("EditPassword");
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    // Password mode leaves the choice of the masking character to the style, so the asterisk has
    // to be asked of the style.
    QCOMPARE(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit),
             int('*'));
}

void MainWindowLayoutTest::instructionIsShown() {
    auto* box = ui_->find<QTextEdit>("mInstruction");
    const QStringList lines = box->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 23);
    QCOMPARE(lines.first(),
             QStringLiteral("Перед Вами опросник, состоящий из 75 противоположных по "
                            "значению высказываний, каждое"));
    // Plain text shows a line break inside a paragraph as a newline too. Counting the blocks as
    // well proves that each line is a paragraph of its own.
    QVERIFY(box->document()->blockCount() == 23);
}

// The gap between glyph and text, measured in the picture of the button: the last column of
// the glyph's colour and the first column of the text's ink.
void MainWindowLayoutTest::glyphGaps_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("gap");
    QTest::newRow("BtnEnter") << "BtnEnter" << 12;
    QTest::newRow("BtnExit") << "BtnExit" << 8;
}

// Scans the picture column by column from the left. glyphRight keeps moving to the latest coloured
// column, while textLeft is set once, at the first dark column after the glyph.
void MainWindowLayoutTest::glyphGaps() {
    QFETCH(QString, name);
    QFETCH(int, gap);
    auto* button = ui_->find<QPushButton>(name.toLatin1().constData());
    button->show();
    const QImage image = button->grab().toImage();
    button->hide();
    int glyphRight = -1, textLeft = -1;
    // Four pixels are left out on every side so that the button's border is not taken for ink.
    const int y0 = 4, y1 = image.height() - 4;
    for (int x = 4; x < image.width() - 4; ++x) {
        for (int y = y0; y < y1; ++y) {
            const QColor c = image.pixelColor(x, y);
            // A green of (0, 128, 0) differs by 128 and counts as glyph; a grey of (64, 64, 64)
            // differs by 0 and, with a value of 64, counts as ink.
            const bool coloured = std::abs(c.red() - c.green()) > 60; // the check mark
            const bool ink = !coloured && c.value() < 110;            // dark grey text
            if (coloured) {
                glyphRight = x;
            } else if (ink && glyphRight >= 0 && textLeft < 0 && x > glyphRight) {
                textLeft = x;
            }
        }
    }
    // Also fails when a coloured column turns up to the right of the first ink, because glyphRight
    // has then passed textLeft.
    QVERIFY2(glyphRight > 0 && textLeft > glyphRight, "glyph or text not found in the picture");
    // The glyph image keeps a transparent pixel at its right edge; the first letter's side
    // bearing is a pixel or so.
    const int measured = textLeft - glyphRight - 1;
    // With the glyph ending at column 40 and the text starting at 53, measured is 53 - 40 - 1 =
    // 12. For a designed gap of 12, values from 12 to 15 pass.
    QVERIFY2(measured >= gap && measured <= gap + 3,
             qPrintable(QStringLiteral("gap %1, designed %2").arg(measured).arg(gap)));
}

// The frame's top line is found in the picture of the box: it must run through the caption's
// line, not below it.
void MainWindowLayoutTest::captionsSitOnTheFrameLine_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"GroupBoxUser", "GroupBoxPasswrd", "gbSex", "gbInstr"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

void MainWindowLayoutTest::captionsSitOnTheFrameLine() {
    QFETCH(QString, name);
    auto* box = ui_->find<QGroupBox>(name.toLatin1().constData());
    // Remembered because gbInstr is visible from the start and must stay so, while the sign-in
    // boxes have to be hidden again.
    const bool hidden = !box->isVisible();
    box->show();
    const QImage image = box->grab().toImage();
    if (hidden) {
        box->hide();
    }
    const QColor background = box->palette().color(QPalette::Window);
    const int x = image.width() - 6; // right of any caption
    int frameTop = -1;
    // Goes down a single column and stops at the first row whose brightness differs from the
    // background by more than 20; frameTop stays -1 if there is none.
    for (int y = 0; y < image.height() && frameTop < 0; ++y) {
        const QColor c = image.pixelColor(x, y);
        if (std::abs(c.value() - background.value()) > 20) {
            frameTop = y;
        }
    }
    const QFontMetrics metrics(box->font());
    // Height less descent is the baseline of the caption. With a height of 19 and a descent of 4
    // the line may lie in rows 1 to 14; row 0 would put it above the caption, and -1 fails as
    // well.
    QVERIFY2(frameTop > 0 && frameTop < metrics.height() - metrics.descent(),
             qPrintable(QStringLiteral("frame line at %1, caption line 0..%2")
                            .arg(frameTop)
                            .arg(metrics.height())));
}

void MainWindowLayoutTest::statusPanelsShowWholeText() {
    auto* progress = ui_->find<QLabel>("sbShotInstrPanel0");
    auto* hint = ui_->find<QLabel>("sbShotInstrPanel1");
    auto* bar = ui_->find<QStatusBar>("sbShotInstr");
    QCOMPARE(progress->geometry().left(), 0);
    QCOMPARE(progress->width(), 80);
    QCOMPARE(hint->geometry().left(), 80);
    // QRect::right() is the last column inside the rectangle, so a bar 1024 wide ends at 1023.
    // Together the two panels fill the bar without a gap.
    QCOMPARE(hint->geometry().right(), bar->width() - 1);
    // The lowest ink of the hint (descenders of "у", "р", "щ") lies inside the panel's frame.
    const QString text =
        QString::fromUtf8(Messages::RateHint.data(), qsizetype(Messages::RateHint.size()));
    const QFontMetrics metrics(hint->font());
    const QRect inside = hint->contentsRect();
    // Places the text line as a vertically centred label would: with 18 rows inside and a line
    // height of 16 it starts one row down.
    const int lineTop = inside.top() + (inside.height() - metrics.height()) / 2;
    const int baseline = lineTop + metrics.ascent();
    // tightBoundingRect() measures from the baseline, with negative rows above it, so the result
    // is moved down to the panel's own coordinates before comparing.
    const QRect ink = metrics.tightBoundingRect(text).translated(0, baseline);
    QVERIFY2(ink.bottom() <= inside.bottom() && ink.top() >= inside.top(),
             qPrintable(QStringLiteral("ink rows %1..%2, panel rows %3..%4")
                            .arg(ink.top())
                            .arg(ink.bottom())
                            .arg(inside.top())
                            .arg(inside.bottom())));
}

QTEST_MAIN(MainWindowLayoutTest)
#include "main_window_layout_test.moc"

#include "ui_fixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QStatusBar>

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
    void window();
    void tabOrder();
    void passwordMask();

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
    row("EditUser", {16, 28, 305, 28}, "", "MS Sans Serif", 16, false, false);
    row("GroupBoxPasswrd", {303, 296, 338, 73}, "Введите пароль", "MS Sans Serif", 16, false,
        false);
    row("EditPassword", {16, 28, 305, 28}, "", "MS Sans Serif", 16, false, false);
    row("BtnEnter", {272, 408, 145, 33}, "Enter - Ввод", "MS Sans Serif", 16, false, false);
    row("BtnExit", {528, 408, 145, 33}, "Esc - Выход", "MS Sans Serif", 16, false, false);
    row("gbInstr", {8, 8, 1008, 457}, " Инструкция ", "Arial", 19, false, true);
    row("mInstruction", {8, 24, 990, 425}, "", "Courier New", 19, false, true);
    row("gbQuestions", {10, 504, 1008, 161}, "", "Times New Roman", 19, false, true);
    row("paScale", {368, 72, 273, 73}, "", "Times New Roman", 19, false, true);
    row("meLeft", {24, 28, 329, 114}, "", "Courier New", 24, false, true);
    row("meRight", {656, 28, 329, 114}, "", "Courier New", 24, false, true);
    row("bbFinish", {398, 682, 222, 32}, "Продолжение", "MS Sans Serif", 16, true, true);
    row("bbStart", {896, 682, 108, 32}, "Старт", "MS Sans Serif", 16, true, true);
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
    QVERIFY(!w->accessibleName().isEmpty() || qobject_cast<QGroupBox*>(w) != nullptr);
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
    QVERIFY(!ui_->find<QWidget>("bbFinish")->isEnabled());
    auto* status = ui_->find<QStatusBar>("sbShotInstr");
    QVERIFY(!status->isSizeGripEnabled());
    QCOMPARE(ui_->find<QWidget>("sbShotInstrPanel0")->width(), 80);
}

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
    QCOMPARE(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit),
             int('*'));
}

QTEST_MAIN(MainWindowLayoutTest)
#include "main_window_layout_test.moc"

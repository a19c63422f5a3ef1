// The main window as the controller's TestView: each call on the control it names.
#include "ui/main_window.h"

#include "ui/answer_scale.h"
#include "ui/caption_frame.h"
#include "ui/control_text.h"
#include "ui/date_edit.h"
#include "ui/design_scale.h"
#include "ui/error_box.h"
#include "ui/glyph_button.h"
#include "ui/hint_status_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace velmora {

namespace {

// A string_view need not end in a null, so the length is passed along with the pointer.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

// The lookup goes through control(), which builds the screen owning the name if it isn't there
// yet, so even a plain read by element can create a whole screen. Callers use the result
// unchecked: an element's name must match a row of the layout tables.
QWidget* MainWindow::widgetOf(Element element) const {
    // Each control's objectName is its element's name.
    const std::string_view name = elementName(element);
    return control(QString::fromLatin1(name.data(), qsizetype(name.size())));
}

// Parks the focus on the window itself if the widget or something inside it holds it, as when a
// frame is hidden while its field is being typed in. The window is on neither Tab chain, so the
// next Tab enters the front chain at its first reachable control.
void MainWindow::releaseFocusFrom(QWidget* widget) {
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && (focus == widget || widget->isAncestorOf(focus))) {
        QWidget::setFocus(Qt::OtherFocusReason);
    }
}

void MainWindow::setVisible(Element element, bool visible) {
    QWidget* w = widgetOf(element);
    if (!visible) {
        // Must come before hiding: Qt moves the focus of a widget being hidden on to the next
        // control by itself.
        releaseFocusFrom(w);
    }
    w->setVisible(visible);
}

void MainWindow::setText(Element element, std::string_view text) {
    setControlText(widgetOf(element), fromUtf8(text));
}

// Kinds not tested for here, such as the sex list or a push button, give an empty string.
std::string MainWindow::text(Element element) const {
    const QWidget* w = widgetOf(element);
    QString value;
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        value = edit->text();
    } else if (auto* plain = qobject_cast<const QPlainTextEdit*>(w)) {
        value = plain->toPlainText();
    } else if (auto* rich = qobject_cast<const QTextEdit*>(w)) {
        value = rich->toPlainText();
    } else if (auto* box = qobject_cast<const QGroupBox*>(w)) {
        value = box->title();
    }
    return value.toStdString();
}

// Unlike text(), this passes over group boxes: their title stays.
void MainWindow::clearText(Element element) {
    QWidget* w = widgetOf(element);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->clear();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->clear();
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        rich->clear();
    }
}

void MainWindow::disablePasswordMask() {
    // Only the display changes; the text typed so far is kept.
    signIn().editPassword->setEchoMode(QLineEdit::Normal);
}

void MainWindow::setFocus(Element element) {
    QWidget* w = widgetOf(element);
    // isVisible() is false when a parent is hidden, so a field in a hidden frame is refused too. A
    // control merely covered by the other screen still counts as visible.
    if (!w->isVisible() || !w->isEnabled()) {
        showFrameworkError(this, QStringLiteral("Cannot focus a disabled or invisible window"));
        return;
    }
    w->setFocus(Qt::OtherFocusReason);
}

void MainWindow::setFinishEnabled(bool enabled) {
    if (!enabled) {
        releaseFocusFrom(testScreen().bbFinish);
    }
    testScreen().bbFinish->setEnabled(enabled);
}

bool MainWindow::finishEnabled() const {
    return testScreen().bbFinish->isEnabled();
}

void MainWindow::bringPasswordScreenToFront() {
    paPassword_->raise();
    // Changes together with the stacking order: the flag picks the Tab chain and tells which
    // screen is covered.
    passwordInFront_ = true;
}

void MainWindow::sendPasswordScreenToBack() {
    paPassword_->lower();
    passwordInFront_ = false;
}

void MainWindow::setStatusText(StatusPanel panel, std::string_view text) {
    // The panel's enum value is the index into the two panels, so it must be 0 or 1.
    testScreen().statusPanels[static_cast<int>(panel)]->setText(fromUtf8(text));
}

int MainWindow::sexIndex() const {
    // With an editable text part, the entry chosen is the one the text names exactly.
    return signIn().cbSex->findText(signIn().cbSex->currentText(),
                                    Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void MainWindow::setSexIndex(int index) {
    // Selected now, or when the list is made: creation selects entry 0 long before anyone
    // needs the list.
    initialSexIndex_ = index;
    // Tests the member instead of calling signIn(), which would build the screen just to select an
    // entry.
    if (signIn_ != nullptr) {
        signIn_->cbSex->setCurrentIndex(index);
    }
}

void MainWindow::closeWindow() {
    close();
}

void MainWindow::clearInstruction() {
    testScreen().mInstruction->clear();
    instructionCentred_ = false;
    // With the count at 0, the next appended line fills the empty box instead of starting a second
    // block.
    instructionLines_ = 0;
}

void MainWindow::setInstructionFont(int pixelSize, bool bold, Rgb colour) {
    QTextEdit* box = testScreen().mInstruction;
    // The face stays; size, weight and colour change.
    QFont font = box->font();
    font.setBold(bold);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    setDesignFont(box, font, pixelSize);
    // Read back from the box after setDesignFont, so the document gets the font as that call left
    // it.
    box->document()->setDefaultFont(box->font());
    QPalette p = box->palette();
    p.setColor(QPalette::Text, QColor(colour.r, colour.g, colour.b));
    box->setPalette(p);
}

void MainWindow::centreInstruction() {
    QTextEdit* box = testScreen().mInstruction;
    instructionCentred_ = true;
    QTextOption option = box->document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    box->document()->setDefaultTextOption(option);
    box->setLineWrapMode(QTextEdit::WidgetWidth);
}

void MainWindow::appendInstructionLine(std::string_view line) {
    // As a list of lines: the first line fills the empty box, each later one starts a block.
    QTextDocument* document = testScreen().mInstruction->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    // The count decides, not whether the box looks empty: after a clear, appending "" and then "B"
    // puts "B" on the second line.
    if (instructionLines_ > 0) {
        cursor.insertBlock();
    }
    cursor.insertText(fromUtf8(line));
    ++instructionLines_;
    if (instructionCentred_) {
        QTextBlockFormat format = cursor.blockFormat();
        format.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(format);
    }
}

void MainWindow::createScaleButtons() {
    testScreen().scale->createButtons();
}

void MainWindow::clearScale() {
    testScreen().scale->clear();
}

bool MainWindow::scaleButtonDown(int n) const {
    return testScreen().scale->isDown(n);
}

void MainWindow::setScaleCaptionColour(int n, Rgb colour) {
    testScreen().scale->setCaptionColour(n, colour);
}

void MainWindow::switchToRussianLayout() {
    workstation_.activateKeyboardLayout("00000419");
}

void MainWindow::playFinishSound() {
    workstation_.playSound("ID_Finish");
}

void MainWindow::moveMouse(std::uint16_t x, std::uint16_t y) {
    // The coordinates are passed on as given, with no design scaling here.
    workstation_.moveMouse(x, y);
}

} // namespace velmora

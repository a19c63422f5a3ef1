#include "ui/date_edit.h"

#include "ui/design_scale.h"
#include "ui/error_box.h"
#include "ui/glyphs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>

namespace velmora {

namespace {
constexpr int kButtonWidth = 24;
constexpr int kGlyphSize = 16;

// Eats the rest of the mouse click whose press moved the focus: the control it went down on
// must not act on it once the error has been shown.
class ClickSwallower : public QObject {
public:
    explicit ClickSwallower(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseButtonRelease:
            deleteLater();
            qApp->removeEventFilter(this);
            return true;
        default:
            return false;
        }
    }
};

} // namespace

DateEdit::DateEdit(QWidget* parent)
    : QLineEdit(parent), form_(DateForm::system()), button_(new QToolButton(this)) {
    button_->setObjectName(QStringLiteral("ceDateBurnButton"));
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setCursor(Qt::ArrowCursor);
    button_->setIconSize(QSize(kGlyphSize, kGlyphSize));
    button_->setAccessibleName(QStringLiteral("Календарь"));
    button_->setIcon(twoStateGlyph(QStringLiteral("calendar")));
    setTextMargins(0, 0, kButtonWidth, 0);
    connect(button_, &QToolButton::clicked, this, &DateEdit::showCalendar);
}

void DateEdit::setDesignText(const QString& text) {
    const QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    setText(date.isValid() ? date.toString(form_.format) : text);
}

void DateEdit::showCalendar() {
    if (calendar_ == nullptr) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setObjectName(QStringLiteral("ceDateBurnCalendar"));
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setGridVisible(true);
        // Month and day names in the language of the interface.
        calendar_->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        // A click on a day or Enter on the highlighted one takes it; Esc closes the pop-up
        // and leaves the field as it was.
        connect(calendar_, &QCalendarWidget::clicked, this, &DateEdit::takeDate);
        connect(calendar_, &QCalendarWidget::activated, this, &DateEdit::takeDate);
    }
    const DateCheck current = checkDateText(text(), form_, QDate::currentDate());
    QDate shown = QDate::currentDate();
    if (current.outcome == DateCheck::Rewrite) {
        shown = QDate::fromString(current.text, form_.format);
    }
    calendar_->setSelectedDate(shown);
    // The pop-up is a window of its own: it takes the scale of the window it drops from.
    scaleWindowFont(calendar_, DesignScale::of(this));
    calendar_->adjustSize();
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

void DateEdit::takeDate(QDate date) {
    setText(date.toString(form_.format));
    calendar_->hide();
    setFocus(Qt::OtherFocusReason);
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    const bool altDown = event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier;
    const bool f4 = event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier;
    if (altDown || f4) {
        showCalendar();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Only a move to another control of this window counts: not a switch to another window,
    // not the calendar pop-up, not the error box itself.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        return;
    }
    if (QApplication::activePopupWidget() != nullptr || validating_) {
        return;
    }
    if (!acceptText() && event->reason() == Qt::MouseFocusReason) {
        qApp->installEventFilter(new ClickSwallower(this));
    }
}

bool DateEdit::acceptText() {
    const DateCheck check = checkDateText(text(), form_, QDate::currentDate());
    if (check.outcome == DateCheck::Rewrite) {
        setText(check.text);
        return true;
    }
    if (check.outcome == DateCheck::Keep) {
        return true;
    }
    validating_ = true;
    setFocus(Qt::OtherFocusReason);
    QString shown = text();
    constexpr qsizetype kShownLimit = 256; // a pasted page would make the box unreadable
    if (shown.size() > kShownLimit) {
        shown = shown.left(kShownLimit) + QChar(0x2026);
    }
    showFrameworkError(window(), QStringLiteral("''%1'' is not a valid date").arg(shown));
    validating_ = false;
    return false;
}

void DateEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    // Resized whenever the window's scale changes: the button and its glyph follow it.
    const DesignScale scale = DesignScale::of(this);
    const int buttonWidth = scale.length(kButtonWidth);
    setTextMargins(0, 0, buttonWidth, 0);
    button_->setIconSize(QSize(scale.length(kGlyphSize), scale.length(kGlyphSize)));
    button_->setGeometry(width() - buttonWidth, 0, buttonWidth, height());
}

} // namespace velmora

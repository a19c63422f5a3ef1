#pragma once

#include "ui/date_text.h"

#include <QLineEdit>

class QCalendarWidget;
class QToolButton;

namespace velmora {

// A one-line date field with a calendar button at its right edge. Its text is checked each
// time the keyboard focus leaves it for another control of the same window: a valid date is
// rewritten in the station's short-date form; an invalid one takes the focus back and shows the
// framework's error box.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    void setDateForm(const DateForm& form) { form_ = form; }
    const DateForm& dateForm() const { return form_; }
    QToolButton* calendarButton() const { return button_; }
    // The designed text is a date written the Russian way; it is shown in the station's own
    // form, so that it passes the check on a station of any language.
    void setDesignText(const QString& text);
    // Opens the calendar under the field (also Alt+Down and F4, as a date field does).
    void showCalendar();
    QCalendarWidget* calendar() const { return calendar_; }
    // Checks the text as leaving the field does: a valid date is rewritten and true returned;
    // an invalid one takes the focus back, shows the error box and returns false.
    bool acceptText();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void takeDate(QDate date);

    DateForm form_;
    QToolButton* button_;
    QCalendarWidget* calendar_ = nullptr;
    bool validating_ = false;
};

} // namespace velmora

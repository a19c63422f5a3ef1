#pragma once

#include <QDate>
#include <QString>

namespace velmora {

// The station's short-date form: the order of day, month and year, the separator, and the
// format valid dates are rewritten in.
struct DateForm {
    QString format;  // e.g. "dd.MM.yyyy"
    QChar separator; // e.g. '.'

    // The system locale's form; the Russian form where the system has none (C/POSIX).
    static DateForm system();
    static DateForm fromFormat(const QString& format);
};

struct DateCheck {
    enum Outcome { Keep, Rewrite, Invalid } outcome;
    QString text; // the rewritten text, for Rewrite
};

// What leaving the birth-date field does with its text: a field of only spaces and separators
// is kept; a valid date is rewritten in the form; anything else is invalid. Day, month and year
// are read in the form's order; a missing year is this year, a two-digit year falls in the
// century that puts it no later than this year.
DateCheck checkDateText(const QString& text, const DateForm& form, QDate today);

} // namespace velmora

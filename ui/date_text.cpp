/*
 * Judges the text typed into a date field and, when it is a valid date, writes it back in one
 * fixed form. A DateForm is derived from a format string, and checkDateText splits the text at its
 * separator, uses the order of the format's letters to tell day, month and year apart, and lets
 * QDate settle whether the date exists. Nothing is kept between calls.
 */
#include "ui/date_text.h"

#include <QLocale>
#include <QStringList>

#include <array>

namespace velmora {

DateForm DateForm::system() {
    const QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C) {
        return fromFormat(QStringLiteral("dd.MM.yyyy"));
    }
    return fromFormat(locale.dateFormat(QLocale::ShortFormat));
}

DateForm DateForm::fromFormat(const QString& format) {
    QChar separator = QLatin1Char('.');
    // The first character that is not a letter wins: "d/M/yyyy" gives '/', while a format of
    // letters alone keeps '.'.
    for (QChar c : format) {
        if (!c.isLetter()) {
            separator = c;
            break;
        }
    }
    return DateForm{format, separator};
}

namespace {

// Positions of day, month and year among the three fields, in the order the form writes them.
struct FieldOrder {
    int day = 0, month = 1, year = 2;
};

FieldOrder orderOf(const QString& format) {
    const auto d = format.indexOf(QLatin1Char('d'));
    const auto m = format.indexOf(QLatin1Char('M'));
    const auto y = format.indexOf(QLatin1Char('y'));
    // A letter's rank is the number of the others found before it: in "yyyy-MM-dd" they stand at
    // 0, 5 and 8, so year is 0, month 1 and day 2.
    auto rank = [&](qsizetype p) { return int(p > d) + int(p > m) + int(p > y); };
    if (d < 0 || m < 0 || y < 0) {
        return {};
    }
    return FieldOrder{rank(d), rank(m), rank(y)};
}

bool allDigits(const QString& s) {
    // Four digits at most also keeps toInt() from overflowing, and an empty field such as the
    // middle of "1..2020" fails here.
    if (s.isEmpty() || s.size() > 4) {
        return false;
    }
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

} // namespace

DateCheck checkDateText(const QString& text, const DateForm& form, QDate today) {
    bool blank = true;
    for (QChar c : text) {
        if (c != QLatin1Char(' ') && c != form.separator) {
            blank = false;
            break;
        }
    }
    if (blank) {
        return {DateCheck::Keep, {}};
    }

    const QStringList parts = text.trimmed().split(form.separator);
    if (parts.size() < 2 || parts.size() > 3) {
        return {DateCheck::Invalid, {}};
    }
    std::array<int, 3> values{0, 0, -1};
    std::array<qsizetype, 3> digits{0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        if (!allDigits(part)) {
            return {DateCheck::Invalid, {}};
        }
        values[std::size_t(i)] = part.toInt();
        digits[std::size_t(i)] = part.size();
    }

    const FieldOrder order = orderOf(form.format);
    // With two fields the year is the one left out.
    const bool yearGiven = parts.size() == 3;
    // Without a year, the fields after its place move down one: for "yyyy-MM-dd", "05-17" has
    // month at 0 and day at 1.
    auto field = [&](int position) {
        if (!yearGiven && position > order.year) {
            --position;
        }
        return std::size_t(position);
    };
    const int day = values[field(order.day)];
    const int month = values[field(order.month)];
    int year = today.year();
    if (yearGiven) {
        year = values[std::size_t(order.year)];
        // The digits typed decide, not the value, so "0099" stays year 99. With today in 2025,
        // "25" becomes 2025, and "99" becomes 2099, then 1999.
        if (digits[std::size_t(order.year)] <= 2) {
            const int century = today.year() / 100 * 100;
            year += century;
            if (year > today.year()) {
                year -= 100;
            }
        }
    }
    const QDate date(year, month, day);
    // QDate refuses days the month lacks, so 29 February typed without a year passes only in a
    // leap year.
    if (year < 1 || !date.isValid()) {
        return {DateCheck::Invalid, {}};
    }
    return {DateCheck::Rewrite, date.toString(form.format)};
}

} // namespace velmora

#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

namespace quelt::exchange {

// The filter value of an export set as a value of its column's kind, converted before it is
// bound, so that the same set selects the same rows on every engine (an engine left to compare
// text with a number or a date decides in its own way, or fails):
//   whole numbers   digits with an optional sign, no grouping;
//   money           the same with the locale's decimal separator or a point, at most 4 decimals,
//                   matching what rounds to it at 4 decimals;
//   date-times      yyyy-mm-dd or the locale's short date, matching the whole day; with a time
//                   (yyyy-mm-dd hh:mm:ss, or the short date and time as the export writes them)
//                   matching that second;
//   flags           True or False, 1 or 0;
//   text            as typed.
// A date-time or an amount matches a range: from <= column < until.
struct FilterValue
{
    QVariant from;
    QVariant until; // null unless the value matches a range

    bool isRange() const { return !until.isNull(); }

    // Throws ExchangeError naming the column and the form it expects.
    static FilterValue convert(const QString &column, const QString &text, const QLocale &locale);
};

} // namespace quelt::exchange

#pragma once

// How a report printed a date-time, read back from the text and the value: which of the value's
// day, month, year, hour, minute and second the text shows, in which form, and the texts between
// them. A spreadsheet date format made of these parts shows the value as the report did.

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quelt::report {

struct DatePart
{
    enum class Kind : quint8 {
        Text,
        Day,
        WeekDay,
        Month,
        MonthName,
        Year,
        Hour,
        Minute,
        Second
    };
    Kind kind = Kind::Text;
    bool full = false; // two digits, a four-digit year, a name in full
    QString text; // Text

    bool operator==(const DatePart &) const = default;
};

// Nothing when a number in the text is none of the value's parts, or the text shows none of them.
std::optional<QList<DatePart>> readDateParts(const QString &text, const QDateTime &value);

// The parts as a spreadsheet number format ("dd mmm yyyy"); nothing when a spreadsheet would read
// its minutes as a month (minutes neither after the hour nor before the seconds).
std::optional<QString> dateFormatCode(const QList<DatePart> &parts);

} // namespace quelt::report

#pragma once

// Rows as a caller hands them to a report: the engine knows nothing of where they come from. The
// caller says what each field holds (a column of its database, a figure it computed); the engine
// turns each value into the report language's value by that kind.

#include <QList>
#include <QStringList>
#include <QVariantList>

namespace quelt::report {

enum class FieldKind {
    AsRead, // as the caller typed the value: text, number, date (ReportValue::fromVariant)
    Integer, // a whole number
    Money, // an exact amount (text, integer or double, four decimals)
    Number, // a computed figure that may arrive as exact text: an amount when it has at most four
        // decimals, otherwise a double
    DateTime, // a naive date-time (a QDateTime, or the text form SQLite stores)
    Flag, // a Boolean ("1" and "true" are true when it arrives as text)
};

struct DataRows
{
    QStringList fields;
    QList<FieldKind> kinds; // one per field; a field without one reads as AsRead
    QList<QVariantList> rows; // each row in the order of `fields`
};

} // namespace quelt::report

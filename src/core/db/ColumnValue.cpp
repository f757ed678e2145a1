/*
 * Brings values read from any engine into one form per column kind. Comparing the normalised
 * values lets a row read from one engine be matched against values from another or from the grid.
 */
#include "ColumnValue.h"

#include "core/common/Money.h"
#include "core/common/NaiveDateTime.h"
#include "Schema.h"

namespace quelt::db {

QVariant normalisedColumnValue(const QString &column, const QVariant &value)
{
    if (value.isNull())
        return value;
    switch (schema::kindOfColumn(column).value_or(schema::ColumnKind::Text)) {
    case schema::ColumnKind::DateTime:
        return readDateTime(value);
    case schema::ColumnKind::Flag:
        // A string flag is true only for "1" after trimming or for "true" in any case; any other
        // text is false. Non-strings use QVariant::toBool.
        if (value.typeId() == QMetaType::QString)
            return value.toString().trimmed() == QLatin1String("1")
                || value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return value.toBool();
    case schema::ColumnKind::Money:
        // An amount that Money cannot read is kept as it came.
        if (const auto money = Money::fromVariant(value))
            return money->toString();
        return value;
    default:
        return value;
    }
}

bool sameColumnValue(const QString &column, const QVariant &a, const QVariant &b)
{
    const QVariant x = normalisedColumnValue(column, a);
    const QVariant y = normalisedColumnValue(column, b);
    if (x.isNull() || y.isNull())
        return x.isNull() && y.isNull();
    // The text comparison is the fallback, so for example the int 5 and the string "5" count as
    // the same.
    return x == y || x.toString() == y.toString();
}

} // namespace quelt::db

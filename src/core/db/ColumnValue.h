#pragma once

#include <QString>
#include <QVariant>

namespace quelt::db {

// A column's value as every engine gives it back: date-times as naive QDateTimes, flags as bools,
// money as the exact text of Money::toString(); other values unchanged. The kind comes from the
// column's name (Schema.h).
QVariant normalisedColumnValue(const QString &column, const QVariant &value);

// Whether two values of a column are the same once normalised (NULL equals only NULL; numbers of
// different widths compare by value).
bool sameColumnValue(const QString &column, const QVariant &a, const QVariant &b);

} // namespace quelt::db

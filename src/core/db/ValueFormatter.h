#pragma once

#include "core/common/Money.h"
#include "Schema.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QVariant>

#include <optional>

namespace quelt::db {

// The text of a database value as users read it, in one locale's format:
//   NULL                   empty
//   integers and counters  plain digits, no grouping
//   money and floats       the shortest form that keeps the value, the locale's decimal point,
//                          no grouping ("12.5", "0.0125", "3")
//   date-times             the locale's short date, a blank and its long time (without a zone);
//                          only the date at midnight
//   flags                  "True" or "False"
//   text                   unchanged
class ValueFormatter
{
public:
    explicit ValueFormatter(const QLocale &locale = QLocale());

    // The text of a value of a column of that kind; without a kind the value's own type decides.
    QString text(const QVariant &value, std::optional<schema::ColumnKind> kind) const;
    // The same for a column known by name (schema::kindOfColumn).
    QString text(const QVariant &value, const QString &column) const;

    QString dateTimeText(const QDateTime &dateTime) const;
    // The locale's long time format as date-times are written (without a zone).
    static QString longTimeFormat(const QLocale &locale);
    QString moneyText(Money amount) const;
    QString floatText(double value) const;
    // The locale's full name of the month of a date-time value; empty for NULL or no date.
    QString monthName(const QVariant &value) const;

    const QLocale &locale() const { return m_locale; }

private:
    QString numberText(const QVariant &value) const;
    QString untypedText(const QVariant &value) const;

    QLocale m_locale;
    QString m_shortDate;
    QString m_longTime;
    QString m_decimalPoint;
    // Exports repeat the same few dates (billing runs) on many rows; formatting one in the
    // locale's pattern costs far more than looking it up.
    mutable QHash<QDateTime, QString> m_dateTimeTexts;
};

} // namespace quelt::db

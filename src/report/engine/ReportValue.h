#pragma once

#include "core/common/Money.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <variant>

namespace quelt::report {

// A typed value of the expression language: null, 64-bit integer, exact money (four decimals),
// double, text, date-time or Boolean. Values read from data sets and variables are converted once
// into this form; the band engine and the display formats work on it.
class ReportValue
{
public:
    enum class Type {
        Null,
        Integer,
        Money,
        Double,
        Text,
        DateTime,
        Boolean
    };

    ReportValue() = default;
    ReportValue(qint64 value)
        : m_value(value)
    {
    }
    ReportValue(int value)
        : m_value(qint64(value))
    {
    }
    ReportValue(Money value)
        : m_value(value)
    {
    }
    ReportValue(double value)
        : m_value(value)
    {
    }
    ReportValue(const QString &value)
        : m_value(value)
    {
    }
    ReportValue(const char *value)
        : m_value(QString::fromUtf8(value))
    {
    }
    ReportValue(const QDateTime &value)
        : m_value(value)
    {
    }
    ReportValue(bool value)
        : m_value(value)
    {
    }

    // A value read from a database or given by a caller. Whole numbers become Integer; a double that
    // is an exact amount of ten-thousandths becomes Money (currency columns arrive as doubles from
    // some drivers); other doubles stay Double; dates and date-times become DateTime (a QDate at
    // midnight); NULL and invalid values become Null.
    static ReportValue fromVariant(const QVariant &value);

    Type type() const { return Type(m_value.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isNumeric() const { return type() == Type::Integer || type() == Type::Money || type() == Type::Double; }

    qint64 toInteger() const { return std::get<qint64>(m_value); }
    Money toMoney() const { return std::get<Money>(m_value); }
    QString toText() const { return std::get<QString>(m_value); }
    QDateTime toDateTime() const { return std::get<QDateTime>(m_value); }
    bool toBoolean() const { return std::get<bool>(m_value); }
    // Any numeric value (or Boolean) as a double; 0 for the rest.
    double toDouble() const;
    // The value as a condition: Boolean as it is, numbers non-zero, text non-empty, null false.
    bool isTrue() const;

    // The text printed when no display format applies, in the default locale: integers plain,
    // money and doubles with the decimals they need, date-times as the short date (and the time
    // when it is not midnight), Booleans "True"/"False", null empty.
    QString toDisplayText() const;

    // The value for a QVariant consumer (exports, tests): money as a double.
    QVariant toVariant() const;

    // Orders two values: numbers by value across their types (money exactly), texts, date-times and
    // Booleans among their own kind, null before everything; other pairs by their display texts.
    static int compare(const ReportValue &a, const ReportValue &b);

    // Exact equality: same type class and value (numbers compare by value across types).
    bool operator==(const ReportValue &other) const;

private:
    std::variant<std::monostate, qint64, Money, double, QString, QDateTime, bool> m_value;
};

} // namespace quelt::report

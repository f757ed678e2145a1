#pragma once

#include <QString>
#include <QVariant>

#include <compare>
#include <optional>

namespace quelt {

// An exact amount of money with four decimal places (the columns are DECIMAL(19,4)), held as a
// whole number of ten-thousandths. Arithmetic that would overflow throws std::overflow_error.
class Money
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { return Money(units); }

    // Parses "12", "-0.01", "12.3456" (at most four decimals; "." or "," as the separator).
    static std::optional<Money> parse(const QString &text);
    // A value read from the database: exact text (high precision), an integer, or a double
    // (SQLite's NUMERIC), rounded to four places. NULL or no number gives nothing.
    static std::optional<Money> fromVariant(const QVariant &value);
    // Like fromVariant, NULL and unreadable values giving the fallback.
    static Money fromVariant(const QVariant &value, Money fallback);
    static Money fromDouble(double value);

    qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / Scale; }
    // "-12.3400": always four decimals, "." as the separator.
    QString toString() const;
    // As an edit shows it: no trailing zeros, no lone separator ("0.01", "12", "-0.5").
    QString toShortString() const;
    // The value to bind to a DECIMAL(19,4) parameter (its exact text).
    QVariant toVariant() const { return toString(); }

    Money operator+(Money other) const;
    Money operator-(Money other) const;
    // The amount times a count of pages.
    Money times(qint64 count) const;

    auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(qint64 units)
        : m_units(units)
    {
    }

    qint64 m_units = 0;
};

} // namespace quelt

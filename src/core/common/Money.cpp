/*
 * Money holds an amount as a 64-bit count of ten-thousandths (Scale), and this file converts it to
 * and from text, doubles and QVariant. parse() reads a sign, digits and up to four decimals marked
 * by point or comma. fromDouble() rounds to the nearest unit. fromVariant() picks by type and
 * falls back to parse(), then to a double reading. Arithmetic throws std::overflow_error instead
 * of wrapping.
 */
#include "Money.h"

#include <QtNumeric>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace quelt {

std::optional<Money> Money::parse(const QString &input)
{
    QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    // Only one leading sign is taken: "--1" leaves "-1", which fails the digit check.
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text.remove(0, 1);
    }
    // Comma and point both mark the decimals, so "12,5" and "12.5" read the same. A second
    // separator stays in the fraction and fails the digit check, which also refuses "1,234.5".
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? text : text.left(dot);
    QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    // Trailing zeros beyond four places carry no value (PostgreSQL may print "0.010000").
    while (fraction.size() > 4 && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // A bare "." or a bare sign is refused. The whole part is capped at 15 digits so toLongLong
    // cannot overflow; the multiply below can still overflow and is checked.
    if ((whole.isEmpty() && fraction.isEmpty()) || fraction.size() > 4 || whole.size() > 15)
        return std::nullopt;
    for (const QChar c : whole + fraction) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    // DECIMAL(19,4) reaches beyond what 64-bit ten-thousandths hold: such amounts are refused.
    qint64 units = 0;
    if (!whole.isEmpty() && qMulOverflow(whole.toLongLong(), qint64(Scale), &units))
        return std::nullopt;
    // For example, "12.5" gives 12 × Scale = 120000 units, then the fraction "5" padded to "5000"
    // adds 5000, for 125000; an empty fraction pads to 0.
    if (qAddOverflow(units, fraction.leftJustified(4, QLatin1Char('0')).toLongLong(), &units))
        return std::nullopt;
    return Money(negative ? -units : units);
}

Money Money::fromDouble(double value)
{
    // Rounds half away from zero, so 1.23456 scales to 12345.6 and becomes 12346 units. The 9.0e18
    // bound keeps the cast below the qint64 limit of about 9.22e18.
    const double scaled = std::round(value * Scale);
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e18)
        throw std::overflow_error("money amount out of range");
    return Money(static_cast<qint64>(scaled));
}

std::optional<Money> Money::fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Integers are whole amounts, scaled with the overflow check of times().
        return Money(value.toLongLong()).times(Scale);
    default:
        break;
    }
    if (const auto parsed = parse(value.toString()))
        return parsed;
    // Reached only when parse() refuses the text. The double is rounded as fromDouble() does and
    // throws when out of range.
    bool ok = false;
    const double d = value.toString().toDouble(&ok); // exponent forms such as "1e-2"
    return ok ? std::optional<Money>(fromDouble(d)) : std::nullopt;
}

Money Money::fromVariant(const QVariant &value, Money fallback)
{
    const auto money = fromVariant(value);
    return money ? *money : fallback;
}

QString Money::toString() const
{
    const bool negative = m_units < 0;
    // The magnitude is taken in unsigned arithmetic, so the most negative value, which has no
    // positive qint64, still prints.
    const quint64 magnitude = negative ? quint64(0) - quint64(m_units) : quint64(m_units);
    // For example, -125000 units prints "-12.5000" and 5 units prints "0.0005".
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / Scale)
        .arg(magnitude % Scale, 4, 10, QLatin1Char('0'));
}

QString Money::toShortString() const
{
    QString text = toString();
    // toString always has four decimals, so zeros are chopped up to the point and then the bare
    // point goes. 12.5000 gives "12.5" and 10.0000 gives "10"; the point stops the chopping before
    // the whole part.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Sum, difference and product throw on overflow, so any result returned is exact.
Money Money::operator+(Money other) const
{
    qint64 result = 0;
    if (qAddOverflow(m_units, other.m_units, &result))
        throw std::overflow_error("money amount out of range");
    return Money(result);
}

Money Money::operator-(Money other) const
{
    qint64 result = 0;
    if (qSubOverflow(m_units, other.m_units, &result))
        throw std::overflow_error("money amount out of range");
    return Money(result);
}

Money Money::times(qint64 count) const
{
    qint64 result = 0;
    if (qMulOverflow(m_units, count, &result))
        throw std::overflow_error("money amount out of range");
    return Money(result);
}

} // namespace quelt

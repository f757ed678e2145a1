/*
 * Converts outside values into the typed ReportValue and back, and gives each kind its printed
 * text, truth value and ordering. fromVariant chooses the type once, at the boundary.
 * toDisplayText, compare and operator== then branch on type(), which is the variant's index, so
 * the order of the Type enumerators must match the order of m_value's alternatives. Numbers of
 * different kinds meet in compareNumbers, which both compare and operator== use, so an Integer and
 * a Money of the same amount order as equal and also test equal.
 */
#include "ReportValue.h"

#include "core/common/NaiveDateTime.h"

#include <QLocale>

#include <cmath>

namespace quelt::report {

namespace {

// Money, integers and doubles compared by value; the money path stays exact.
int compareNumbers(const ReportValue &a, const ReportValue &b)
{
    using T = ReportValue::Type;
    // With no Double involved, both sides become money units as long doubles, an integer being
    // multiplied by Money::Scale, so the Integer 3 and a Money of 3 give the same units and
    // compare 0.
    if (a.type() != T::Double && b.type() != T::Double) {
        auto units = [](const ReportValue &v) -> long double {
            return v.type() == T::Money ? (long double)v.toMoney().units() : (long double)v.toInteger() * Money::Scale;
        };
        const long double x = units(a), y = units(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Strips the trailing zeros of a decimal text and any dot left bare: "12.3400" gives "12.34" and
// "5.0000" gives "5". A text without a dot, such as "100", is kept whole so its zeros survive.
QString trimmedDecimals(QString text)
{
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// Swaps only the first dot for the default locale's decimal point and adds no group separators.
QString localised(const QString &cText)
{
    const QLocale locale;
    QString text = cText;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        text.replace(dot, 1, locale.decimalPoint());
    return text;
}

} // namespace

ReportValue ReportValue::fromVariant(const QVariant &value)
{
    // Invalid and SQL NULL variants both become Null before the type is looked at.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return value.toLongLong();
    case QMetaType::ULongLong:
        // An unsigned value above the qint64 maximum does not fit an Integer, so it becomes a
        // Double instead.
        return value.toULongLong() > quint64(std::numeric_limits<qint64>::max()) ? ReportValue(value.toDouble())
                                                                                 : ReportValue(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        const double scaled = d * Money::Scale;
        // Money is chosen only when the scaled value is finite, below 9.0e15 in size so that a
        // double holds it as an exact whole number, and divides back to the same double. So 12.5
        // becomes Money and one third stays Double. A whole-number double also becomes Money, not
        // Integer.
        if (std::isfinite(scaled) && std::fabs(scaled) < 9.0e15 && double(std::llround(scaled)) / Money::Scale == d)
            return Money::fromUnits(std::llround(scaled));
        return d;
    }
    case QMetaType::QDate:
        return naiveDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
        return toNaive(value.toDateTime());
    case QMetaType::QString:
        return value.toString();
    default:
        // Any other type that Qt can turn into a string arrives as Text, and the rest become Null.
        if (value.canConvert<QString>())
            return value.toString();
        return {};
    }
}

double ReportValue::toDouble() const
{
    switch (type()) {
    case Type::Integer:
        return double(toInteger());
    case Type::Money:
        return toMoney().toDouble();
    case Type::Double:
        return std::get<double>(m_value);
    case Type::Boolean:
        return toBoolean() ? 1 : 0;
    default:
        return 0;
    }
}

bool ReportValue::isTrue() const
{
    switch (type()) {
    case Type::Boolean:
        return toBoolean();
    case Type::Integer:
    case Type::Money:
    case Type::Double:
        return toDouble() != 0;
    case Type::Text:
        return !toText().isEmpty();
    case Type::DateTime:
        return toDateTime().isValid();
    case Type::Null:
        break;
    }
    return false;
}

QString ReportValue::toDisplayText() const
{
    const QLocale locale;
    switch (type()) {
    case Type::Null:
        return {};
    case Type::Integer:
        return QString::number(toInteger());
    case Type::Money:
        // Money text is trimmed of its surplus decimals before the dot is localised.
        return localised(trimmedDecimals(toMoney().toString()));
    case Type::Double:
        // Fifteen significant digits in 'g' form, which switches to exponent notation for very
        // large or very small magnitudes.
        return localised(QString::number(std::get<double>(m_value), 'g', 15));
    case Type::Text:
        return toText();
    case Type::DateTime: {
        const QDateTime dt = toDateTime();
        if (!dt.isValid())
            return {};
        // A time of day alone sits on the zero date (1899-12-30): only the time prints, in the long
        // form with seconds, 24-hour, whatever the locale.
        if (dt.date() == QDate(1899, 12, 30))
            return dt.time() == QTime(0, 0) ? QString() : dt.time().toString(QStringLiteral("HH:mm:ss"));
        // The date and the time use the default locale's short formats, and the time is left off
        // at midnight, so a value read from a QDate prints as a date only.
        QString text = locale.toString(dt.date(), QLocale::ShortFormat);
        if (dt.time() != QTime(0, 0))
            text += QLatin1Char(' ') + locale.toString(dt.time(), QLocale::ShortFormat);
        return text;
    }
    case Type::Boolean:
        // Booleans print these English words whatever the locale.
        return toBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return {};
}

QVariant ReportValue::toVariant() const
{
    switch (type()) {
    case Type::Null:
        return {};
    case Type::Integer:
        return toInteger();
    case Type::Money:
        // Money leaves as a double, so its exactness is not kept past this point.
        return toMoney().toDouble();
    case Type::Double:
        return std::get<double>(m_value);
    case Type::Text:
        return toText();
    case Type::DateTime:
        return toDateTime();
    case Type::Boolean:
        return toBoolean();
    }
    return {};
}

int ReportValue::compare(const ReportValue &a, const ReportValue &b)
{
    // Numbers are checked before nulls, so a Null against a number falls to the null rule below
    // and sorts first.
    if (a.isNumeric() && b.isNumeric())
        return compareNumbers(a, b);
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (a.type() == b.type()) {
        switch (a.type()) {
        case Type::Text:
            // QString::compare is case-sensitive here, by UTF-16 code unit, so "Zeta" sorts before
            // "alpha".
            return a.toText().compare(b.toText());
        case Type::DateTime:
            return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
        case Type::Boolean:
            return int(a.toBoolean()) - int(b.toBoolean());
        default:
            break;
        }
    }
    // Mixed kinds, such as Text against Boolean, compare by their printed texts: "True" against
    // "abc" gives a negative result because 'T' precedes 'a'.
    return a.toDisplayText().compare(b.toDisplayText());
}

bool ReportValue::operator==(const ReportValue &other) const
{
    // Numbers of different kinds are equal when compareNumbers finds them equal. Any other pair
    // must share a type before the held values are compared.
    if (isNumeric() && other.isNumeric())
        return compareNumbers(*this, other) == 0;
    if (type() != other.type())
        return false;
    return m_value == other.m_value;
}

} // namespace quelt::report

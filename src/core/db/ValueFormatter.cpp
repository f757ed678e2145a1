/*
 * Turns database values into the texts users read, in one locale. The constructor caches the
 * locale's short date pattern, its long time pattern with the zone removed and its decimal point,
 * and switches off group separators. text() picks a formatting by column kind, either given
 * directly or looked up from the column name; without a kind, the value's own type decides. Money
 * is written exactly from its integer units, and date-time texts are remembered in a bounded hash.
 */
#include "ValueFormatter.h"

#include "core/common/NaiveDateTime.h"

namespace quelt::db {

// Without its time-zone part: the values are naive wall-clock times.
QString ValueFormatter::longTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    // An apostrophe toggles quoting and is itself kept; only an unquoted 't', the zone, is
    // dropped. For example, "h:mm:ss AP t" becomes "h:mm:ss AP " and, after simplified(), "h:mm:ss
    // AP".
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result += c;
    }
    return result.simplified();
}

namespace {

QString flagText(const QVariant &value)
{
    bool flag = value.toBool();
    // Strings are judged by their text: only "1" or "true" in any case, after trimming, count as
    // True, so "yes" gives "False".
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        flag = text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return flag ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

ValueFormatter::ValueFormatter(const QLocale &locale)
    : m_locale(locale)
    , m_shortDate(locale.dateFormat(QLocale::ShortFormat))
    , m_longTime(longTimeFormat(locale))
    , m_decimalPoint(locale.decimalPoint())
{
    // Affects every number this locale writes, so floats carry no group separators.
    m_locale.setNumberOptions(QLocale::OmitGroupSeparator);
}

QString ValueFormatter::text(const QVariant &value, const QString &column) const
{
    return text(value, schema::kindOfColumn(column));
}

QString ValueFormatter::text(const QVariant &value, std::optional<schema::ColumnKind> kind) const
{
    // NULL is empty whatever the kind.
    if (value.isNull())
        return QString();
    if (!kind)
        return untypedText(value);
    switch (*kind) {
    case schema::ColumnKind::Generated:
    case schema::ColumnKind::Integer:
    case schema::ColumnKind::Counter:
        return numberText(value);
    case schema::ColumnKind::Money:
        if (const std::optional<Money> amount = Money::fromVariant(value))
            return moneyText(*amount);
        // Not readable as money: the raw text is shown rather than a wrong amount.
        return value.toString();
    case schema::ColumnKind::DateTime: {
        const QDateTime dateTime = readDateTime(value);
        return dateTime.isValid() ? dateTimeText(dateTime) : value.toString();
    }
    case schema::ColumnKind::Flag:
        return flagText(value);
    case schema::ColumnKind::Text:
        break;
    }
    return value.toString();
}

QString ValueFormatter::untypedText(const QVariant &value) const
{
    // Integers need no locale here and fall through to toString().
    switch (value.typeId()) {
    case QMetaType::Bool:
        return flagText(value);
    case QMetaType::Double:
    case QMetaType::Float:
        return floatText(value.toDouble());
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return dateTimeText(readDateTime(value));
    default:
        return value.toString();
    }
}

QString ValueFormatter::numberText(const QVariant &value) const
{
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // Unconvertible values such as a non-numeric string keep their own text.
    return ok ? QString::number(number) : value.toString();
}

QString ValueFormatter::dateTimeText(const QDateTime &dateTime) const
{
    constexpr qsizetype RememberedTexts = 4096;
    if (const auto known = m_dateTimeTexts.constFind(dateTime); known != m_dateTimeTexts.constEnd())
        return *known;
    QString text = m_locale.toString(dateTime.date(), m_shortDate);
    // A value at midnight shows only its date.
    if (dateTime.time() != QTime(0, 0))
        text += QLatin1Char(' ') + m_locale.toString(dateTime.time(), m_longTime);
    // The cache is bounded: at 4096 entries it is emptied whole, then refilled.
    if (m_dateTimeTexts.size() >= RememberedTexts)
        m_dateTimeTexts.clear();
    m_dateTimeTexts.insert(dateTime, text);
    return text;
}

QString ValueFormatter::moneyText(Money amount) const
{
    // Exact: the whole part, then the four decimals without the zeros at their end.
    const qint64 units = amount.units();
    // Negated as unsigned, so even the most negative qint64 gets its magnitude without overflow.
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    QString text = units < 0 ? m_locale.negativeSign() : QString();
    text += QString::number(magnitude / Money::Scale);
    quint64 fraction = magnitude % Money::Scale;
    if (fraction == 0)
        return text;
    int places = 4;
    // Strips the trailing zeros; fraction is nonzero here, so the loop ends.
    for (; fraction % 10 == 0; fraction /= 10)
        --places;
    text += m_decimalPoint;
    // Digits run from the most significant, keeping leading zeros. For units -125, assuming the
    // four-place scale the loop uses, this gives "-0.0125"; for 125000 it gives "12.5".
    for (int place = places - 1; place >= 0; --place) {
        quint64 divisor = 1;
        for (int i = 0; i < place; ++i)
            divisor *= 10;
        text += QLatin1Char(char('0' + fraction / divisor % 10));
    }
    return text;
}

QString ValueFormatter::floatText(double value) const
{
    // The shortest digits that read back as the same double.
    return m_locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

QString ValueFormatter::monthName(const QVariant &value) const
{
    if (value.isNull())
        return QString();
    const QDateTime dateTime = readDateTime(value);
    // No valid date gives an empty name, not a month.
    return dateTime.isValid() ? m_locale.monthName(dateTime.date().month(), QLocale::LongFormat) : QString();
}

} // namespace quelt::db

/*
 * Turns the text typed as an export set's filter into a value of its column's kind. convert trims
 * the text, looks up the column's kind and hands it to one parser per kind. Whole numbers and
 * flags become a single value. Amounts and date-times become a half-open range, read as from <=
 * column < until. Text that its kind's parser refuses throws ExchangeError naming the column, with
 * the locale's decimal separator or an example date for amounts and dates.
 */
#include "FilterValue.h"

#include "ExchangeError.h"
#include "ExchangeTexts.h"

#include "core/common/Money.h"
#include "core/common/NaiveDateTime.h"
#include "core/db/Schema.h"
#include "core/db/ValueFormatter.h"
#include "core/texts/TextCatalogue.h"

#include <QRegularExpression>

namespace quelt::exchange {

namespace {

using db::schema::ColumnKind;

// A date in the example that the messages give.
const QDate ExampleDate(2024, 3, 15);

std::optional<qlonglong> wholeNumber(const QString &text)
{
    // Only a sign and digits get past the pattern, so grouping, blanks and decimals are refused;
    // toLongLong then refuses what overflows a 64-bit integer, so 99999999999999999999 matches but
    // gives no number.
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    return ok ? std::optional<qlonglong>(number) : std::nullopt;
}

std::optional<Money> amount(const QString &text, const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    QString plain = text;
    // In a comma-decimal locale such as German, 12,50 becomes 12.50; a point typed there stays and
    // is accepted as well.
    if (point != QLatin1String("."))
        plain.replace(point, QStringLiteral("."));
    if (!form.match(plain).hasMatch())
        return std::nullopt;
    // Money::parse only ever sees an optional sign, digits and at most one point.
    return Money::parse(plain);
}

// The short date format with four-digit years: the century of a two-digit year is guessed, and
// the platform puts every such year in the 1900s.
QDate shortDate(const QString &text, const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QDate date = locale.toDate(text, format);
    // Only a format with yy but no yyyy can give a guessed century: 15.03.24 read as 1924 becomes
    // 2024, while years from 1950 on stay in the 1900s.
    if (date.isValid() && !format.contains(QLatin1String("yyyy")) && format.contains(QLatin1String("yy"))
        && date.year() < 1950)
        date = date.addYears(100);
    return date;
}

std::optional<FilterValue> dateTime(const QString &text, const QLocale &locale)
{
    const auto day = [](QDate date) {
        const QDateTime start = naiveDateTime(date, QTime(0, 0));
        // A whole day, so 2024-03-15 gives the range from 2024-03-15 00:00 until 2024-03-16 00:00.
        return FilterValue{start, start.addDays(1)};
    };
    const auto second = [](QDate date, QTime time) {
        // Milliseconds are dropped so that the range starts on the whole second and spans exactly
        // one second.
        const QDateTime at = naiveDateTime(date, QTime(time.hour(), time.minute(), time.second()));
        return FilterValue{at, at.addSecs(1)};
    };
    // The order of the attempts is the ISO date, then the ISO date-time with a blank or a T, then
    // the locale's short date, then the short date followed by a time.
    if (const QDate iso = QDate::fromString(text, QStringLiteral("yyyy-MM-dd")); iso.isValid())
        return day(iso);
    for (const QString &format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm:ss")}) {
        if (const QDateTime at = QDateTime::fromString(text, format); at.isValid())
            return second(at.date(), at.time());
    }
    if (const QDate date = shortDate(text, locale); date.isValid())
        return day(date);
    // The short date, a blank and the time, as the export writes a time other than midnight.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank > 0) {
        const QDate date = shortDate(text.left(blank), locale);
        const QString timeText = text.mid(blank + 1).trimmed();
        // longTimeFormat is tried before the short time format, and the first one that reads gives
        // the second.
        for (const QString &format :
             {db::ValueFormatter::longTimeFormat(locale), locale.timeFormat(QLocale::ShortFormat)}) {
            const QTime time = locale.toTime(timeText, format);
            // An unreadable date part makes every format fail, so the function falls through to
            // nullopt.
            if (date.isValid() && time.isValid())
                return second(date, time);
        }
    }
    return std::nullopt;
}

// Amounts that round to the value at four places: SQLite keeps money and the products of the views
// as binary fractions (0.01 * 3 is not 0.03 there), which an equality would miss.
FilterValue aroundAmount(Money money)
{
    // units() divided by Scale is the amount as a double, and the range runs half a unit either
    // side of it: the range for 12.5 is from 12.5 minus half a unit up to 12.5 plus half a unit.
    const double value = double(money.units()) / Money::Scale;
    const double half = 0.5 / Money::Scale;
    return {value - half, value + half};
}

std::optional<bool> flag(const QString &text)
{
    // 1 and 0 must match exactly, while true and false match in any letter case; yes or 2 gives
    // nullopt and so an error.
    if (text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text == QLatin1String("0") || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

} // namespace

FilterValue FilterValue::convert(const QString &column, const QString &text, const QLocale &locale)
{
    const QString value = text.trimmed();
    // A column whose kind is unknown is treated as text, so its value is never refused.
    switch (db::schema::kindOfColumn(column).value_or(ColumnKind::Text)) {
    case ColumnKind::Generated:
    // Generated and counter columns take whole numbers just as integer columns do.
    case ColumnKind::Integer:
    case ColumnKind::Counter:
        if (const auto number = wholeNumber(value))
            return {*number, {}};
        throw ExchangeError(tx(ExchangeTexts::FilterNotAWholeNumber).arg(column));
    case ColumnKind::Money:
        if (const auto money = amount(value, locale))
            return aroundAmount(*money);
        throw ExchangeError(tx(ExchangeTexts::FilterNotANumber).arg(column, locale.decimalPoint()));
    case ColumnKind::DateTime:
        if (const auto range = dateTime(value, locale))
            return *range;
        throw ExchangeError(
            tx(ExchangeTexts::FilterNotADate).arg(column, locale.toString(ExampleDate, QLocale::ShortFormat)));
    case ColumnKind::Flag:
        if (const auto truth = flag(value))
            return {*truth, {}};
        throw ExchangeError(tx(ExchangeTexts::FilterNotAFlag).arg(column));
    case ColumnKind::Text:
        break;
    }
    // Text is returned untrimmed, as typed, unlike every other kind, which reads the trimmed
    // value.
    return {text, {}};
}

} // namespace quelt::exchange

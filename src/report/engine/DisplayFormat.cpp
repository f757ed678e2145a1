/*
 * Turns report values into display text under a template format: format() picks the path by kind,
 * sending numbers to a printf-style or picture formatter, dates to a picture formatter and
 * booleans to a two-word list. Both numeric paths round through roundedAmount, halves away from
 * zero, and print their digits in the default locale through digitsOnly; format() then puts in the
 * template's decimal separator. Values of the wrong type, and formats of kind Text or with an
 * empty string, fall back to the value's own display text. The static formatters use no instance
 * state, so the expression functions FormatFloat and FormatDateTime can call them directly.
 */
#include "DisplayFormat.h"

#include <QLocale>

#include <cmath>

namespace quelt::report {

namespace {

// The value rounded to `places` decimals, halves away from zero. Money is rounded exactly; a double
// is rounded on its 15-digit decimal form, so 2.675 rounds up as it reads.
double roundedAmount(const ReportValue &value, int places)
{
    // Places are held to 0..4 on both paths. The integer path treats units as ten-thousandths: it
    // divides by 10^(4-places) and then by 10^places.
    places = qBound(0, places, 4);
    if (value.type() == ReportValue::Type::Money || value.type() == ReportValue::Type::Integer) {
        const qint64 units
            = value.type() == ReportValue::Type::Money ? value.toMoney().units() : value.toInteger() * Money::Scale;
        qint64 step = 1;
        for (int i = places; i < 4; ++i)
            step *= 10;
        const qint64 half = step / 2;
        // Rounding works on the magnitude so that halves go away from zero: with places 2, step is
        // 100 and half is 50, so units 26750 give (26750 + 50) / 100 = 268, that is 2.68, and
        // -26750 gives -268.
        const qint64 whole = units >= 0 ? (units + half) / step : -((-units + half) / step);
        return double(whole) / std::pow(10.0, places);
    }
    const double scale = std::pow(10.0, places);
    // Printing the scaled value to 15 significant digits and reading it back drops binary noise:
    // 2.675 * 100 is 267.49999999999997, which prints as 267.5 and so rounds to 268.
    const double scaled = QString::number(value.toDouble() * scale, 'g', 15).toDouble();
    return std::round(scaled) / scale;
}

// Fixed notation with exactly `places` decimals in the default locale; with `grouped` false, no
// thousands separators are printed (the %f form and pictures without a comma).
QString digitsOnly(double value, int places, bool grouped)
{
    QLocale locale;
    if (!grouped)
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', places);
}

// "mmm": the locale's stand-alone abbreviation without a closing dot ("Sept." and "Sept" would not
// fit a date column); English ones in their three-letter form ("Sep" in every English locale).
QString abbreviatedMonth(const QLocale &locale, int month)
{
    // English locales take the C locale's short names, so every English variant gives the same
    // three letters.
    if (locale.language() == QLocale::English)
        return QLocale::c().monthName(month, QLocale::ShortFormat);
    QString name = locale.standaloneMonthName(month, QLocale::ShortFormat);
    // Only a trailing dot is removed; the abbreviation otherwise keeps the locale's length.
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
}

} // namespace

// The date and a midnight time must both match; the same date at any other time still prints.
bool DisplayFormat::isZeroDate(const QDateTime &value)
{
    return value.date() == QDate(1899, 12, 30) && value.time() == QTime(0, 0);
}

QString DisplayFormat::format(const ReportValue &value) const
{
    // A Text kind or an empty format string leaves the value's own text.
    if (isEmpty())
        return value.toDisplayText();
    switch (kind) {
    case Kind::Numeric:
        if (!value.isNumeric())
            return value.toDisplayText();
        // A leading '%' selects the printf form and anything else is read as a picture; either
        // result then gets the template's separator.
        return withDecimalSeparator(formatString.startsWith(QLatin1Char('%')) ? formatPrintf(formatString, value)
                                                                              : formatFloat(formatString, value));
    case Kind::DateTime:
        return formatDateTime(formatString, value);
    case Kind::Boolean: {
        // The words are read as "false,true": "No,Yes" prints Yes for true. Anything but exactly
        // two words, or a value that is not Boolean, prints the plain text.
        const QStringList words = formatString.split(QLatin1Char(','));
        if (value.type() != ReportValue::Type::Boolean || words.size() != 2)
            return value.toDisplayText();
        return value.toBoolean() ? words.at(1) : words.at(0);
    }
    case Kind::Text:
        break;
    }
    return value.toDisplayText();
}

// The number's decimal point (the last one the locale printed) as the template's separator.
QString DisplayFormat::withDecimalSeparator(QString text) const
{
    const QString point = QLocale().decimalPoint();
    // Nothing changes when no separator is set or it already equals the locale's.
    if (decimalSeparator.isEmpty() || decimalSeparator == point)
        return text;
    // The last occurrence is taken because the decimal point comes after every digit group; an
    // earlier point in the text is left as it is.
    const qsizetype at = text.lastIndexOf(point);
    if (at >= 0)
        text.replace(at, point.size(), decimalSeparator);
    return text;
}

QString DisplayFormat::formatPrintf(const QString &format, const ReportValue &value)
{
    if (!value.isNumeric())
        return value.toDisplayText();
    // %[width][.precision]type
    const QChar type = format.isEmpty() ? QChar() : format.back().toLower();
    // The width would only pad, and these formats print no padding. The precision is bounded: a
    // figure past it (or past int) means at most MaxPrecision places.
    int places = -1;
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        bool ok = false;
        // The precision runs from after the dot to just before the type letter: in "%8.3f" the dot
        // is at 2, so mid(3, 1) is "3". Text there that is no number gives MaxPrecision.
        places = format.mid(dot + 1, format.size() - dot - 2).toInt(&ok);
        places = ok ? qBound(0, places, MaxPrecision) : MaxPrecision;
    }
    const QLocale locale;
    // The type letter was lowered, so "%2.2M" works like "%2.2m".
    switch (type.unicode()) {
    case 'm': {
        // Without a precision, m, n and f print two places; e prints six digits after the point
        // and g fifteen significant digits.
        const int p = places < 0 ? 2 : places;
        return locale.toCurrencyString(roundedAmount(value, p), locale.currencySymbol(), p);
    }
    case 'n': {
        const int p = places < 0 ? 2 : places;
        return digitsOnly(roundedAmount(value, p), p, true);
    }
    case 'f': {
        const int p = places < 0 ? 2 : places;
        return digitsOnly(roundedAmount(value, p), p, false);
    }
    case 'd':
        // Whole numbers go through the same half-away rounding: 2.5 prints 3 and -2.5 prints -3.
        return QString::number(qint64(roundedAmount(value, 0)));
    case 'e':
        // e and g format the double directly, so they skip roundedAmount and Money's exact path.
        return locale.toString(value.toDouble(), 'e', places < 0 ? 6 : places);
    case 'g':
        return locale.toString(value.toDouble(), 'g', places < 0 ? 15 : places);
    default:
        return value.toDisplayText();
    }
}

// A numeric picture: "#,##0.00", "0.0", "#.##", "$#,##0.00;($#,##0.00)": '0' a digit always printed,
// '#' a digit printed when needed, ',' anywhere before the point turns on thousands separators,
// other characters (and quoted texts) are printed as they stand. A second section is for negative
// amounts (printed without the sign), a third for zero.
QString DisplayFormat::formatFloat(const QString &picture, const ReportValue &value)
{
    if (!value.isNumeric())
        return value.toDisplayText();
    // The section is chosen on the unrounded amount: -0.001 under "0.00;(0.00)" takes the second
    // section and prints "(0.00)".
    const QStringList sections = picture.split(QLatin1Char(';'));
    const double amount = value.toDouble();
    QString section = sections.value(0);
    bool signPrinted = true;
    if (amount < 0 && sections.size() > 1 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        signPrinted = false;
    } else if (amount == 0 && sections.size() > 2 && !sections.at(2).isEmpty()) {
        section = sections.at(2);
    }

    QString prefix, suffix;
    int minInteger = 0, minDecimals = 0, maxDecimals = 0;
    bool grouped = false, seenDigit = false, afterPoint = false, pastNumber = false;
    QChar quote;
    // Literal characters before the first number character go to the prefix, those after it to the
    // suffix: "$#,##0.00" gives prefix "$", grouping on, minInteger 1, and minDecimals and
    // maxDecimals 2.
    for (const QChar c : section) {
        // Quoted text goes to the prefix or the suffix by where it stands relative to the digits.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (seenDigit ? suffix : prefix) += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        const bool numberChar = !pastNumber
            && (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.'));
        if (!numberChar) {
            // Once a literal follows the number, pastNumber makes any later 0, #, comma or point
            // literal as well, so "0.00 x0" has the suffix " x0".
            if (seenDigit)
                pastNumber = true;
            (seenDigit ? suffix : prefix) += c;
            continue;
        }
        seenDigit = true;
        // A comma after the point does not turn on grouping.
        if (c == QLatin1Char('.'))
            afterPoint = true;
        else if (c == QLatin1Char(','))
            grouped = grouped || !afterPoint;
        else if (afterPoint) {
            ++maxDecimals;
            // minDecimals keeps the position of the last '0' after the point: "0.0#" gives
            // maxDecimals 2 and minDecimals 1.
            if (c == QLatin1Char('0'))
                minDecimals = maxDecimals;
        } else if (c == QLatin1Char('0')) {
            ++minInteger;
        }
    }

    maxDecimals = qMin(maxDecimals, MaxPrecision);
    minDecimals = qMin(minDecimals, maxDecimals);
    const double rounded = roundedAmount(value, maxDecimals);
    // The digits are printed without a sign, which is added at the end between the prefix and the
    // number.
    QString text = digitsOnly(std::fabs(rounded), maxDecimals, grouped);
    const QLocale locale;
    if (maxDecimals > minDecimals) {
        const qsizetype point = text.indexOf(locale.decimalPoint());
        if (point >= 0) {
            qsizetype end = text.size();
            // Trailing zeros of optional '#' decimals are cut down to minDecimals, and when no
            // decimals are left the point goes too: under "#.##", 2.00 becomes "2" and 0.50
            // becomes "0.5".
            while (end > point + 1 + minDecimals && text.at(end - 1) == QLatin1Char('0'))
                --end;
            if (end == point + 1)
                end = point;
            text.truncate(end);
        }
    }
    // Leading zeros: the integer part has at least minInteger digits; "#.##" prints ".5" for 0.5.
    const qsizetype point = text.indexOf(locale.decimalPoint());
    QString integerPart = point >= 0 ? text.left(point) : text;
    const QString rest = point >= 0 ? text.mid(point) : QString();
    // Without a required integer digit a lone zero is dropped, so "#.##" prints 0.5 as ".5"; when
    // nothing is left at all, as for zero under "#.##", "0" is printed.
    if (minInteger == 0 && integerPart == QLatin1String("0"))
        integerPart.clear();
    qsizetype digitCount = 0;
    for (const QChar c : integerPart)
        digitCount += c.isDigit() ? 1 : 0;
    // Only digits count toward minInteger, and missing zeros are prepended: "000" prints 5 as
    // "005".
    while (digitCount < minInteger) {
        integerPart.prepend(QLatin1Char('0'));
        ++digitCount;
    }
    text = integerPart + rest;
    if (text.isEmpty())
        text = QStringLiteral("0");
    // The sign comes from the rounded amount, so -0.004 under "0.00" rounds to -0.0 and prints
    // "0.00" with no minus. A chosen negative section never gets one. Under "$0.00", -1 prints
    // "$-1.00".
    const bool negative = rounded < 0 && signPrinted;
    return prefix + (negative ? QStringLiteral("-") : QString()) + text + suffix;
}

// A date-time picture: d dd ddd dddd, m mm mmm mmmm (minutes right after h; mmm as above), yy yyyy, h hh, n nn,
// s ss, z zzz, am/pm, "/" and ":" separators, texts in quotes; c is the short date and time.
QString DisplayFormat::formatDateTime(const QString &picture, const ReportValue &value)
{
    // Only DateTime values are formatted; other values print their own text, and an invalid or
    // zero date prints nothing.
    if (value.type() != ReportValue::Type::DateTime)
        return value.toDisplayText();
    const QDateTime dt = value.toDateTime();
    if (!dt.isValid() || isZeroDate(dt))
        return {};
    const QDate date = dt.date();
    const QTime time = dt.time();
    const QLocale locale;
    QString out;
    bool afterHour = false;
    qsizetype i = 0;
    // run counts how many characters from i repeat c, ignoring case, so "DD" reads like "dd".
    auto run = [&](QChar c) {
        qsizetype n = 0;
        while (i + n < picture.size() && picture.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    while (i < picture.size()) {
        const QChar c = picture.at(i);
        const QChar lower = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quote with no closing partner copies the rest of the picture as text.
            const qsizetype end = picture.indexOf(c, i + 1);
            out += picture.mid(i + 1, (end < 0 ? picture.size() : end) - i - 1);
            i = end < 0 ? picture.size() : end + 1;
            continue;
        }
        // am/pm is matched before single letters so that its m is not read as a month; h and hh
        // still print the 24-hour clock.
        if (picture.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        const qsizetype n = run(lower);
        switch (lower.unicode()) {
        case 'd':
            out += n == 1 ? QString::number(date.day())
                : n == 2  ? QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'))
                : n == 3  ? locale.dayName(date.dayOfWeek(), QLocale::ShortFormat)
                          : locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            break;
        case 'm':
            // m or mm after an hour code means minutes. The flag outlives literal separators, so
            // "hh:mm" prints minutes, and is cleared after use, so in "hh:mm dd/mm" the second mm
            // is the month.
            if (afterHour && n <= 2) {
                out += QStringLiteral("%1").arg(time.minute(), n, 10, QLatin1Char('0'));
                afterHour = false;
            } else {
                out += n == 1 ? QString::number(date.month())
                    : n == 2  ? QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'))
                    : n == 3  ? abbreviatedMonth(locale, date.month())
                              : locale.monthName(date.month(), QLocale::LongFormat);
            }
            break;
        case 'y':
            // One or two y print the year modulo 100 in two digits; three or more print the whole
            // year.
            out += n <= 2 ? QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'))
                          : QString::number(date.year());
            break;
        case 'h':
            // Longer runs still print two digits: "hhh" pads the hour to width 2, and the whole
            // run is consumed.
            out += QStringLiteral("%1").arg(time.hour(), int(qMin<qsizetype>(n, 2)), 10, QLatin1Char('0'));
            afterHour = true;
            break;
        case 'n':
            out += QStringLiteral("%1").arg(time.minute(), int(qMin<qsizetype>(n, 2)), 10, QLatin1Char('0'));
            break;
        case 's':
            out += QStringLiteral("%1").arg(time.second(), int(qMin<qsizetype>(n, 2)), 10, QLatin1Char('0'));
            break;
        case 'z':
            // z and zz print the milliseconds unpadded; zzz and longer pad them to three digits.
            out += n >= 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'))
                          : QString::number(time.msec());
            break;
        case 'c':
            out += locale.toString(date, QLocale::ShortFormat);
            // The time is added only when it is not midnight.
            if (time != QTime(0, 0))
                out += QLatin1Char(' ') + locale.toString(time, QLocale::ShortFormat);
            break;
        default:
            // Any other character, "/" and ":" included, is copied as often as it repeats; these
            // separators are not replaced by the locale's.
            out += QString(n, c);
            break;
        }
        i += n;
    }
    return out;
}

} // namespace quelt::report

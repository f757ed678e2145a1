#include "DateParts.h"

#include <QLocale>

#include <algorithm>
#include <array>

namespace quelt::report {

namespace {

using Kind = DatePart::Kind;

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The names a month or weekday is printed with, the short ones also without their dot.
bool isName(const QString &word, std::initializer_list<QString> names)
{
    for (QString name : names) {
        if (word.compare(name, Qt::CaseInsensitive) == 0
            || word.compare(name.remove(QLatin1Char('.')), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<DatePart> namePart(const QString &word, const QDate &date, const QLocale &locale)
{
    const int month = date.month();
    const int day = date.dayOfWeek();
    // The short name first: "May" is both, and a report that shows "Jun" for June showed it.
    if (isName(
            word,
            {locale.monthName(month, QLocale::ShortFormat), locale.standaloneMonthName(month, QLocale::ShortFormat)}))
        return DatePart{Kind::MonthName, false, {}};
    if (isName(word,
               {locale.monthName(month, QLocale::LongFormat), locale.standaloneMonthName(month, QLocale::LongFormat)}))
        return DatePart{Kind::MonthName, true, {}};
    if (isName(word, {locale.dayName(day, QLocale::LongFormat), locale.standaloneDayName(day, QLocale::LongFormat)}))
        return DatePart{Kind::WeekDay, true, {}};
    if (isName(word, {locale.dayName(day, QLocale::ShortFormat), locale.standaloneDayName(day, QLocale::ShortFormat)}))
        return DatePart{Kind::WeekDay, false, {}};
    return std::nullopt;
}

// The order the locale writes a date's day, month and year in.
std::array<Kind, 3> dateOrder(const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat).toLower();
    std::array<Kind, 3> order{Kind::Day, Kind::Month, Kind::Year};
    std::sort(order.begin(), order.end(), [&](Kind a, Kind b) {
        const auto at = [&](Kind k) {
            return format.indexOf(QLatin1Char(k == Kind::Day ? 'd' : k == Kind::Month ? 'm' : 'y'));
        };
        return at(a) < at(b);
    });
    return order;
}

void appendText(QList<DatePart> &parts, const QString &text)
{
    if (!parts.isEmpty() && parts.last().kind == Kind::Text)
        parts.last().text += text;
    else
        parts.append({Kind::Text, false, text});
}

} // namespace

std::optional<QList<DatePart>> readDateParts(const QString &text, const QDateTime &value)
{
    const QLocale locale;
    const QDate date = value.date();
    const QTime time = value.time();
    const std::array<Kind, 3> dateFirst = dateOrder(locale);
    QList<DatePart> parts;
    QList<Kind> used;
    bool shown = false;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype end = i + 1;
        const QChar c = text.at(i);
        if (isAsciiDigit(c)) {
            while (end < text.size() && isAsciiDigit(text.at(end)))
                ++end;
            const QStringView digits = QStringView(text).mid(i, end - i);
            const int number = digits.toInt();
            const qsizetype length = digits.size();
            // A run beside a colon is first taken as a time, any other first as a date.
            const bool besideColon = (i > 0 && text.at(i - 1) == QLatin1Char(':'))
                || (end < text.size() && text.at(end) == QLatin1Char(':'));
            QList<Kind> order{dateFirst.begin(), dateFirst.end()};
            const QList<Kind> times{Kind::Hour, Kind::Minute, Kind::Second};
            order = besideColon ? times + order : order + times;
            std::optional<DatePart> found;
            for (Kind kind : order) {
                if (used.contains(kind))
                    continue;
                const int wanted = kind == Kind::Day ? date.day()
                    : kind == Kind::Month            ? date.month()
                    : kind == Kind::Year             ? (length == 4 ? date.year() : date.year() % 100)
                    : kind == Kind::Hour             ? time.hour()
                    : kind == Kind::Minute           ? time.minute()
                                                     : time.second();
                const bool fits = kind == Kind::Year ? (length == 4 || length == 2) : (length == 1 || length == 2);
                if (fits && number == wanted) {
                    found = DatePart{kind, length > 1 && !(kind == Kind::Year && length == 2), {}};
                    break;
                }
            }
            if (!found)
                return std::nullopt;
            used.append(found->kind);
            parts.append(*found);
            shown = true;
        } else if (c.isLetter()) {
            while (end < text.size() && text.at(end).isLetter())
                ++end;
            const QString word = text.mid(i, end - i);
            if (const std::optional<DatePart> name = namePart(word, date, locale)) {
                parts.append(*name);
                shown = true;
            } else {
                appendText(parts, word);
            }
        } else {
            appendText(parts, QString(c));
        }
        i = end;
    }
    if (!shown)
        return std::nullopt;
    return parts;
}

std::optional<QString> dateFormatCode(const QList<DatePart> &parts)
{
    QString code;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const DatePart &part = parts.at(i);
        switch (part.kind) {
        case Kind::Text: {
            static const QString plain = QStringLiteral(" -/.,:");
            bool quoted = false;
            for (const QChar c : part.text) {
                if (plain.contains(c)) {
                    if (quoted)
                        code += QLatin1Char('"');
                    quoted = false;
                    code += c;
                    continue;
                }
                if (!quoted)
                    code += QLatin1Char('"');
                quoted = true;
                code += c == QLatin1Char('"') ? QStringLiteral("\\\"") : QString(c);
            }
            if (quoted)
                code += QLatin1Char('"');
            break;
        }
        case Kind::Minute: {
            // A spreadsheet reads "m" as minutes only after an hour or before seconds.
            const auto neighbour = [&](qsizetype from, int step) {
                for (qsizetype j = from + step; j >= 0 && j < parts.size(); j += step) {
                    if (parts.at(j).kind != Kind::Text)
                        return parts.at(j).kind;
                }
                return Kind::Text;
            };
            if (neighbour(i, -1) != Kind::Hour && neighbour(i, 1) != Kind::Second)
                return std::nullopt;
            [[fallthrough]];
        }
        default: {
            // By kind, the short and the full code.
            static const char *const codes[][2]
                = {{"", ""},       {"d", "dd"}, {"ddd", "dddd"}, {"m", "mm"}, {"mmm", "mmmm"},
                   {"yy", "yyyy"}, {"h", "hh"}, {"m", "mm"},     {"s", "ss"}};
            code += QLatin1String(codes[int(part.kind)][part.full]);
            break;
        }
        }
    }
    return code;
}

} // namespace quelt::report

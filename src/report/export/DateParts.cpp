/*
 * Works out how a date-time was printed. readDateParts takes a printed text and the value it
 * shows, and labels each digit run or word as a day, month, year, hour, minute, second, month
 * name, weekday name or plain text. dateFormatCode then turns those parts into a spreadsheet
 * number-format code. Reading needs the default locale's names and date order, which LocaleDates
 * builds once per thread and locale. A text that does not match the value, or a minute a
 * spreadsheet would read as a month, gives nullopt.
 */
#include "DateParts.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <optional>

namespace quelt::report {

namespace {

using Kind = DatePart::Kind;

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// What reading a date needs of the locale, asked once per locale and thread: the locale builds
// each name afresh, which took most of the time of reading the dates of a large export.
class LocaleDates
{
public:
    explicit LocaleDates(const QLocale &locale)
        : m_locale(locale)
    {
        // Each month and weekday keeps a short and a long name, each in the form used inside a
        // date and in the standalone form.
        for (int month = 1; month <= 12; ++month) {
            m_monthNames[month - 1][0] = spellings({locale.monthName(month, QLocale::ShortFormat),
                                                    locale.standaloneMonthName(month, QLocale::ShortFormat)});
            m_monthNames[month - 1][1] = spellings(
                {locale.monthName(month, QLocale::LongFormat), locale.standaloneMonthName(month, QLocale::LongFormat)});
        }
        for (int day = 1; day <= 7; ++day) {
            m_dayNames[day - 1][0] = spellings(
                {locale.dayName(day, QLocale::ShortFormat), locale.standaloneDayName(day, QLocale::ShortFormat)});
            m_dayNames[day - 1][1] = spellings(
                {locale.dayName(day, QLocale::LongFormat), locale.standaloneDayName(day, QLocale::LongFormat)});
        }
        // The order the locale writes a date's day, month and year in.
        const QString format = locale.dateFormat(QLocale::ShortFormat).toLower();
        // The kinds are sorted by where 'd', 'm' and 'y' first appear in the lowercased short
        // format, so "M/d/yy" gives month, day, year. A missing letter yields -1 and sorts first.
        std::sort(m_order.begin(), m_order.end(), [&](Kind a, Kind b) {
            const auto at = [&](Kind k) {
                return format.indexOf(QLatin1Char(k == Kind::Day ? 'd' : k == Kind::Month ? 'm' : 'y'));
            };
            return at(a) < at(b);
        });
    }

    // The cached one, made again when the default locale has changed.
    static const LocaleDates &current()
    {
        thread_local std::optional<LocaleDates> cached;
        const QLocale locale;
        // A changed default locale rebuilds the cache on this thread's next call.
        if (!cached || !(cached->m_locale == locale))
            cached.emplace(locale);
        return *cached;
    }

    const std::array<Kind, 3> &order() const { return m_order; }

    std::optional<DatePart> namePart(const QString &word, const QDate &date) const
    {
        if (!date.isValid())
            return std::nullopt;
        // Only the value's own month and weekday are tried, so "May" counts as a name only for a
        // date in May.
        const auto &month = m_monthNames[date.month() - 1];
        const auto &day = m_dayNames[date.dayOfWeek() - 1];
        // The short name first: "May" is both, and a report that shows "Jun" for June showed it.
        if (matches(word, month[0]))
            return DatePart{Kind::MonthName, false, {}};
        if (matches(word, month[1]))
            return DatePart{Kind::MonthName, true, {}};
        // Full day names are tried before short ones.
        if (matches(word, day[1]))
            return DatePart{Kind::WeekDay, true, {}};
        if (matches(word, day[0]))
            return DatePart{Kind::WeekDay, false, {}};
        return std::nullopt;
    }

private:
    // A name as printed in a date and on its own, each also without a dot (short names have one
    // in some languages, which reports leave out).
    using Spellings = std::array<QString, 4>;

    static Spellings spellings(std::array<QString, 2> names)
    {
        Spellings all;
        for (size_t i = 0; i < names.size(); ++i) {
            // The unchanged name is stored before remove() edits the by-value copy in place, so
            // both spellings are kept.
            all[2 * i] = names[i];
            all[2 * i + 1] = names[i].remove(QLatin1Char('.'));
        }
        return all;
    }

    static bool matches(const QString &word, const Spellings &names)
    {
        return std::any_of(names.begin(), names.end(),
                           [&](const QString &name) { return word.compare(name, Qt::CaseInsensitive) == 0; });
    }

    QLocale m_locale;
    std::array<std::array<Spellings, 2>, 12> m_monthNames; // short, full
    std::array<std::array<Spellings, 2>, 7> m_dayNames;
    std::array<Kind, 3> m_order{Kind::Day, Kind::Month, Kind::Year};
};

void appendText(QList<DatePart> &parts, const QString &text)
{
    // Adjacent text merges into one part, so ", " ends up as a single Text part.
    if (!parts.isEmpty() && parts.last().kind == Kind::Text)
        parts.last().text += text;
    else
        parts.append({Kind::Text, false, text});
}

} // namespace

std::optional<QList<DatePart>> readDateParts(const QString &text, const QDateTime &value)
{
    const LocaleDates &locale = LocaleDates::current();
    const QDate date = value.date();
    const QTime time = value.time();
    const std::array<Kind, 3> &dateFirst = locale.order();
    constexpr std::array<Kind, 3> times{Kind::Hour, Kind::Minute, Kind::Second};
    QList<DatePart> parts;
    // Each kind is matched at most once, so a second run equal to the day goes to the next kind in
    // the order.
    std::array<bool, size_t(Kind::Second) + 1> used{}; // by kind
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
            std::array<Kind, 6> order;
            std::copy(dateFirst.begin(), dateFirst.end(), std::copy(times.begin(), times.end(), order.begin()));
            // Without a colon the date kinds come first; with one, the times come first.
            if (!besideColon)
                std::rotate(order.begin(), order.begin() + 3, order.end());
            std::optional<DatePart> found;
            // For 2024-02-09 13:05 in a day-month-year locale, "09.02.2024 13:05" reads as a full
            // day, a full month, a four-digit year, a full hour and a full minute, with the dots,
            // space and colon kept as text.
            for (Kind kind : order) {
                if (used[size_t(kind)])
                    continue;
                // A two-digit year is matched against the year modulo 100, so 2024 printed as "24"
                // matches.
                const int wanted = kind == Kind::Day ? date.day()
                    : kind == Kind::Month            ? date.month()
                    : kind == Kind::Year             ? (length == 4 ? date.year() : date.year() % 100)
                    : kind == Kind::Hour             ? time.hour()
                    : kind == Kind::Minute           ? time.minute()
                                                     : time.second();
                // Years take two or four digits and the other kinds one or two, so a three-digit
                // run never matches.
                const bool fits = kind == Kind::Year ? (length == 4 || length == 2) : (length == 1 || length == 2);
                if (fits && number == wanted) {
                    // The part is full for two-digit runs, except a two-digit year, which is the
                    // short year form: "09" as a day is full and "9" is short.
                    found = DatePart{kind, length > 1 && !(kind == Kind::Year && length == 2), {}};
                    break;
                }
            }
            // A number equal to no unused part means the text does not show this value.
            if (!found)
                return std::nullopt;
            used[size_t(found->kind)] = true;
            parts.append(*found);
            shown = true;
        } else if (c.isLetter()) {
            while (end < text.size() && text.at(end).isLetter())
                ++end;
            const QString word = text.mid(i, end - i);
            if (const std::optional<DatePart> name = locale.namePart(word, date)) {
                parts.append(*name);
                shown = true;
            } else {
                appendText(parts, word);
            }
        } else {
            // Any other character is kept as text, one at a time.
            appendText(parts, QString(c));
        }
        i = end;
    }
    // A text with no date or time part, such as plain words, is not a date.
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
            // These characters pass bare. Runs of any other characters are wrapped in double
            // quotes, and a quote inside is escaped with a backslash.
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
            // neighbour skips text parts, so "hh:mm" passes, while a minute between a day and a
            // year gives nullopt instead of being printed as a month.
            if (neighbour(i, -1) != Kind::Hour && neighbour(i, 1) != Kind::Second)
                return std::nullopt;
            [[fallthrough]];
        }
        default: {
            // By kind, the short and the full code.
            static const char *const codes[][2]
                = {{"", ""},       {"d", "dd"}, {"ddd", "dddd"}, {"m", "mm"}, {"mmm", "mmmm"},
                   {"yy", "yyyy"}, {"h", "hh"}, {"m", "mm"},     {"s", "ss"}};
            // The rows follow DatePart::Kind from Text, whose codes are empty, to Second, and
            // part.full picks the column: a full Day gives "dd" and a short Year gives "yy".
            code += QLatin1String(codes[int(part.kind)][part.full]);
            break;
        }
        }
    }
    return code;
}

} // namespace quelt::report

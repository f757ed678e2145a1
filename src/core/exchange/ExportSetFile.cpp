/*
 * Writes an export set as its two to four query-like lines in the legacy code page, and reads one
 * back by fixed positions. lines() builds the text and rejects a filter value holding a line
 * break. serialize() encodes it and rejects characters the code page drops, and save() writes the
 * bytes. parse() takes the lines from readLines(), cuts each at a fixed offset and uses
 * fromCommaText() for the column list.
 */
#include "ExportSetFile.h"

#include "ExchangeError.h"
#include "ExchangeTexts.h"
#include "LegacyTextFile.h"

#include "core/common/LegacyCodePage.h"
#include "core/texts/TextCatalogue.h"

#include <QFile>

namespace quelt::exchange {

namespace {

// These prefixes' lengths are the offsets at which the lines are cut when read back: 7 for SELECT,
// 6 for WHERE and 9 for ORDER BY.
const QString Select = QStringLiteral("SELECT ");
const QString From = QStringLiteral("FROM ");
const QString Where = QStringLiteral("WHERE ");
const QString OrderBy = QStringLiteral("ORDER BY ");

// The ordering line: the ordering runs from after "ORDER BY " to the next blank; any "ASC" in the
// line means ascending.
void readOrdering(const QString &line, ExportSet &set)
{
    // For "ORDER BY SerialNumber DESC" the rest is "SerialNumber DESC" and the ordering
    // "SerialNumber". The composite ordering holds no blank, so it stays whole.
    const QString rest = line.mid(OrderBy.size());
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    set.ordering = (blank < 0 ? rest : rest.left(blank)).trimmed();
    set.descending = !line.contains(QLatin1String("ASC"));
}

// The filter line: the column before the first "=", the value after it. A quoted value starts
// three characters after the "=" (after the blank and the opening quote) and loses its last
// character, the closing quote.
void readFilter(const QString &line, ExportSet &set)
{
    const QString rest = line.mid(Where.size());
    const qsizetype equals = rest.indexOf(QLatin1Char('='));
    // Without an "=", the whole rest is the column and the value is empty, so hasFilter() still
    // holds.
    set.filterColumn = (equals < 0 ? rest : rest.left(equals)).trimmed();
    if (equals < 0) {
        set.filterValue.clear();
        return;
    }
    if (quotesFilterValue(set.filterColumn)) {
        // For "WHERE UserName = 'O'Brien'" the text from offset 3 after the "=" is "O'Brien'", and
        // chop leaves "O'Brien". Inner quotes survive because only the last character is cut.
        set.filterValue = rest.mid(equals + 3).trimmed();
        set.filterValue.chop(1);
    } else {
        set.filterValue = rest.mid(equals + 1).trimmed();
    }
}

bool isBlank(QChar c)
{
    // Any code unit up to the space separates items, control characters included.
    return c.unicode() <= ' ';
}

} // namespace

QStringList ExportSetFile::lines(const ExportSet &set)
{
    QStringList result{Select + set.columns.join(QLatin1Char(',')), From + sourceView(set.source)};
    if (set.hasFilter()) {
        if (set.filterValue.contains(QLatin1Char('\n')) || set.filterValue.contains(QLatin1Char('\r')))
            throw ExchangeError(tx(ExchangeTexts::FilterValueOnTwoLines));
        const QString value = quotesFilterValue(set.filterColumn)
            ? QLatin1Char('\'') + set.filterValue + QLatin1Char('\'')
            : set.filterValue;
        result << Where + set.filterColumn + QStringLiteral(" = ") + value;
    }
    if (set.hasOrdering())
        result << OrderBy + set.ordering + (set.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    return result;
}

QByteArray ExportSetFile::serialize(const ExportSet &set)
{
    QByteArray bytes;
    qsizetype lost = 0;
    for (const QString &line : lines(set)) {
        qsizetype unmappable = 0;
        // Each line's unmappable count is added up, so one message reports every lost character of
        // the set.
        bytes += LegacyCodePage::current().encode(line, &unmappable) + "\r\n";
        lost += unmappable;
    }
    // Only the filter value can hold such characters: the names are the source's columns.
    if (lost > 0)
        throw ExchangeError(tx(ExchangeTexts::FilterValueNotStorable).arg(lost).arg(LegacyCodePage::current().name()));
    return bytes;
}

ExportSet ExportSetFile::parse(const QStringList &lines)
{
    if (lines.size() < 2)
        throw ExchangeError(QStringLiteral("The export set has %1 line(s); it needs at least two.").arg(lines.size()));
    ExportSet set;
    set.source = lines.at(1).contains(QLatin1String("Machine")) ? ExportSource::Machines : ExportSource::Accounts;
    // A hand-edited list may end with a comma, or hold two in a row: no name, nothing to write.
    set.columns = fromCommaText(columnList(lines));
    set.columns.removeAll(QString());
    if (lines.size() > 3)
        readOrdering(lines.at(3), set);
    if (lines.size() > 2) {
        if (lines.at(2).contains(QLatin1String("WHERE")))
            readFilter(lines.at(2), set);
        else
            readOrdering(lines.at(2), set);
    }
    return set;
}

QStringList ExportSetFile::splitLines(const QString &text)
{
    return LegacyTextFile::splitLines(text);
}

QString ExportSetFile::columnList(const QStringList &lines)
{
    // The offset is the prefix's length, whatever the first line actually starts with.
    return lines.isEmpty() ? QString() : lines.first().mid(Select.size());
}

void ExportSetFile::save(const QString &path, const ExportSet &set)
{
    write(path, serialize(set));
}

void ExportSetFile::write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ExchangeError(QStringLiteral("Cannot create the export set %1: %2").arg(path, file.errorString()));
    // A short write or a failed flush throws with QFile's error text. The file is closed when it
    // goes out of scope.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw ExchangeError(QStringLiteral("Cannot write the export set %1: %2").arg(path, file.errorString()));
}

QStringList ExportSetFile::readLines(const QString &path)
{
    return LegacyTextFile::readLines(path, QStringLiteral("export set"));
}

QStringList ExportSetFile::fromCommaText(const QString &text)
{
    QStringList items;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text.at(i)))
            ++i;
    };
    skipBlanks();
    // Example: a,"b""c" d gives a, b"c and d, while a,,b gives a, an empty item and b.
    while (i < text.size()) {
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            // A quote that is never closed takes the rest of the text as its item.
            for (++i; i < text.size(); ++i) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i);
            }
        } else {
            const qsizetype start = i;
            while (i < text.size() && !isBlank(text.at(i)) && text.at(i) != QLatin1Char(','))
                ++i;
            item = text.mid(start, i - start);
        }
        items << item;
        skipBlanks();
        // One comma is consumed and the blanks around it are skipped, so "a , b" gives two items.
        // A comma that is the very last character adds an empty trailing item; one followed only
        // by blanks does not.
        if (i < text.size() && text.at(i) == QLatin1Char(',')) {
            if (i + 1 == text.size())
                items << QString();
            ++i;
            skipBlanks();
        }
    }
    return items;
}

} // namespace quelt::exchange

/*
 * Reads a small text file into lines. readLines opens the file, decodes its bytes with
 * LegacyCodePage::decodeText and splits the result with splitLines, which also serves text already
 * held in memory.
 */
#include "LegacyTextFile.h"

#include "ExchangeError.h"

#include "core/common/LegacyCodePage.h"

#include <QFile>

namespace quelt::exchange {

QStringList LegacyTextFile::splitLines(const QString &text)
{
    QStringList result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        result << text.mid(start, i - start);
        // CR LF is one line break, so a CR LF b gives a and b, not a, an empty line and b.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A final break adds no empty last line: a LF gives just a, while a LF LF gives a and one
    // empty line.
    if (start < text.size())
        result << text.mid(start);
    return result;
}

QStringList LegacyTextFile::readLines(const QString &path, const QString &what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExchangeError(QStringLiteral("Cannot read the %1 %2: %3").arg(what, path, file.errorString()));
    return splitLines(LegacyCodePage::decodeText(file.readAll()));
}

} // namespace quelt::exchange

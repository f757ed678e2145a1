/*
 * Maps text numbers to the texts shown to users: the compiled English texts are copied once into
 * the catalogue, and a language file's lines are read into an override table that is looked up
 * first. setLanguage() empties the overrides, so a file must be loaded after the language is set,
 * as loadForProgramFolder() does.
 */
#include "TextCatalogue.h"

#include "EnglishTexts.h"

#include "core/common/LineReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

namespace quelt {

TextFileError::TextFileError(const QString &file, int line, const QString &what)
    : QueltError(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(what))
    , m_line(line)
{
}

TextCatalogue::TextCatalogue()
{
    for (const TextEntry &e : englishTexts())
        m_english.insert(e.number, QString::fromUtf16(e.text));
}

void TextCatalogue::setLanguage(int language)
{
    // For example, 7 stays 7, while -1 or 43 become 0.
    m_language = (language >= 0 && language <= MaxLanguage) ? language : 0;
    m_overrides.clear();
}

QString TextCatalogue::languageFileName(int language)
{
    return QStringLiteral("Quelt_Lang_%1.txt").arg(language);
}

void TextCatalogue::loadOverrides(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TextFileError(path, 0, QStringLiteral("cannot open: %1").arg(file.errorString()));
    loadOverrides(file, path);
}

void TextCatalogue::loadOverrides(QIODevice &file, const QString &path)
{
    // Texts and warnings are gathered in locals and stored only at the end, so a TextFileError
    // leaves the previous overrides and warnings in place.
    QHash<int, QString> read;
    QHash<int, int> lineOf;
    QStringList warnings;
    const auto warn = [&](int lineNo, const QString &what) {
        warnings.append(QStringLiteral("%1:%2: %3").arg(path).arg(lineNo).arg(what));
    };
    LineReader lines(file);
    QByteArray bytes;
    while (lines.next(bytes)) {
        const int lineNo = int(lines.lineNumber());
        const QString line = QString::fromUtf8(bytes);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // A missing tab (-1) or a tab first in the line (0, so no number) is an error.
        if (tab <= 0)
            throw TextFileError(path, lineNo, QStringLiteral("expected a number, a tab and the text"));
        bool ok = false;
        const int number = line.left(tab).toInt(&ok);
        if (!ok || number <= 0)
            throw TextFileError(path, lineNo, QStringLiteral("\"%1\" is no text number").arg(line.left(tab)));
        if (const auto first = lineOf.constFind(number); first != lineOf.constEnd()) {
            warn(
                lineNo,
                QStringLiteral("text %1 is given again (first on line %2); the first is kept").arg(number).arg(*first));
            continue;
        }
        QString text = line.mid(tab + 1);
        if (text.size() > MaxTextLength) {
            warn(lineNo,
                 QStringLiteral("text %1 is longer than %2 characters; it is cut").arg(number).arg(MaxTextLength));
            // A cut right after a high surrogate would split a character pair, so the cut is then
            // one shorter: 254 characters instead of 255.
            text.truncate(text.at(MaxTextLength - 1).isHighSurrogate() ? MaxTextLength - 1 : MaxTextLength);
        }
        lineOf.insert(number, lineNo);
        read.insert(number, text);
    }
    m_overrides = read;
    m_fileWarnings = warnings;
    for (const QString &w : std::as_const(warnings))
        qWarning("%s", qPrintable(w));
}

void TextCatalogue::loadForProgramFolder(const QString &folder, int language)
{
    setLanguage(language);
    // English needs no file, and a missing file is not an error, but a malformed one throws out of
    // here.
    if (m_language == 0)
        return;
    const QString path = QDir(folder).filePath(languageFileName(m_language));
    if (QFileInfo::exists(path))
        loadOverrides(path);
}

QString TextCatalogue::text(int number) const
{
    auto o = m_overrides.constFind(number);
    if (o != m_overrides.constEnd())
        return *o;
    auto e = m_english.constFind(number);
    if (e != m_english.constEnd())
        return *e;
    // m_warned is mutable so that the const lookup can record which unknown numbers were already
    // logged, once each.
    if (!m_warned.contains(number)) {
        m_warned.insert(number);
        qWarning("Text %d is not in the text catalogue", number);
    }
    return QString();
}

TextCatalogue &TextCatalogue::instance()
{
    static TextCatalogue catalogue;
    return catalogue;
}

} // namespace quelt

#pragma once

#include "core/common/QueltError.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class QIODevice;

namespace quelt {

// A language file that cannot be read as "number<TAB>text" lines.
class TextFileError : public QueltError
{
public:
    TextFileError(const QString &file, int line, const QString &what);
    int line() const { return m_line; }

private:
    int m_line;
};

// Text number + language number -> the text shown to the user.
// English (language 0) is compiled in. Another language may be given by a UTF-8 file
// "Quelt_Lang_<n>.txt" in the program folder, one "number<TAB>text" per line (CR LF, LF or CR end
// a line; '#' starts a comment line); everything after the tab is the text, blanks included. A number the file
// does not hold falls back to English; a number nobody knows gives an empty text and one warning.
class TextCatalogue
{
public:
    static constexpr int MaxLanguage = 42;
    static constexpr int MaxTextLength = 255;

    TextCatalogue();

    int language() const { return m_language; }

    // Language 0..42; anything else is taken as 0.
    void setLanguage(int language);

    // Reads the overrides of the current language from a file (see above). A text longer than
    // MaxTextLength is cut to it, and of a number given twice the first text is kept; both are
    // logged as warnings naming the lines. A line that is no "number<TAB>text" throws TextFileError.
    void loadOverrides(const QString &path);
    // The same from an open device; path names it in the messages.
    void loadOverrides(QIODevice &file, const QString &path);
    // The warnings of the last file read.
    QStringList fileWarnings() const { return m_fileWarnings; }

    // Sets the language and loads its file from the program folder when there is one.
    void loadForProgramFolder(const QString &folder, int language);

    static QString languageFileName(int language);

    QString text(int number) const;

    // The process-wide catalogue that text() below reads.
    static TextCatalogue &instance();

private:
    int m_language = 0;
    QHash<int, QString> m_english;
    QHash<int, QString> m_overrides;
    QStringList m_fileWarnings;
    mutable QSet<int> m_warned;
};

// The text of a number in the installation's language.
inline QString tx(int number)
{
    return TextCatalogue::instance().text(number);
}

} // namespace quelt

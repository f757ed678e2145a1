#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quelt {

// A Windows-style INI file, read and written as Windows reads and writes them:
// section and key names compare without regard to case, a value is the raw text after the first
// "=" (only the surrounding blanks are dropped: no escapes, backslashes stay literal, commas do not
// split), lines starting with ";" are comments, and the first occurrence of a key wins.
class IniFile
{
public:
    IniFile() = default;

    // Reads a file. Returns nothing when it does not exist or cannot be read.
    static std::optional<IniFile> load(const QString &path);
    // Parses INI text (UTF-8, an optional byte-order mark, CR LF or LF line ends).
    static IniFile parse(const QByteArray &text);

    bool hasSection(const QString &section) const;
    bool contains(const QString &section, const QString &key) const;
    // The value of a key, or the default when the key (or its section) is missing. As the
    // platform's profile reader does, one pair of matching double or single quotes around the
    // value is dropped ("a;b" gives a;b).
    QString value(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // The value exactly as the file holds it, quotes included: for files that store values of
    // their own rather than settings typed by hand.
    QString rawValue(const QString &section, const QString &key, const QString &defaultValue = {}) const;

    // Adds an empty section when there is none of that name.
    void addSection(const QString &section);
    // Sets a key, adding the section or key when missing.
    void setValue(const QString &section, const QString &key, const QString &value);
    // The file's text with CR LF line ends, as written by save().
    QByteArray toText() const;
    // Writes the file atomically; false (and the file unchanged) when it cannot be written.
    bool save(const QString &path) const;

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };

    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);

    QList<Section> m_sections;
};

} // namespace quelt

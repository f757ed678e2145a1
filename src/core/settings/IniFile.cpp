/*
 * Holds an INI file as an ordered list of sections, each an ordered list of key/value entries,
 * looked up without regard to case. parse() builds that list from bytes, the getters search it
 * through findSection(), setValue() and addSection() change it, and toText() and save() write it
 * back as UTF-8 with CR LF. Comment and blank lines are not kept, so loading and saving a file
 * drops them.
 */
#include "IniFile.h"

#include "core/common/LegacyCodePage.h"

#include <QFile>
#include <QSaveFile>

namespace quelt {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<IniFile> IniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file that opens but holds nothing parses to an IniFile with no sections, not to nothing.
    return parse(file.readAll());
}

IniFile IniFile::parse(const QByteArray &bytes)
{
    // Older files are written in the legacy 8-bit code page: read them so when they are not UTF-8.
    const QString text = LegacyCodePage::decodeText(bytes);

    IniFile ini;
    Section *current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Splitting on LF and trimming each line also drops a trailing CR, so CR LF and LF files
        // parse alike.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // With no "]" the rest of the line is the name: "[Main" gives Main, "[ Main ]x" gives
            // Main. A section seen again is reopened, so its keys join the first one.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            current = ini.findSection(name);
            if (!current) {
                ini.m_sections.append(Section{name, {}});
                current = &ini.m_sections.last();
            }
            continue;
        }
        if (!current)
            continue; // keys before the first section belong to no section
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // No "=" (-1) or an empty key name (0) skips the line.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        bool known = false;
        for (const Entry &e : std::as_const(current->entries))
            known = known || sameName(e.key, key);
        // The scan covers the whole section, so of "A=1" and a later "a=2" only A=1 is kept.
        if (!known)
            current->entries.append(Entry{key, line.mid(eq + 1).trimmed()});
    }
    return ini;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &s : m_sections) {
        if (sameName(s.name, name))
            return &s;
    }
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    if (const Section *s = findSection(section)) {
        for (const Entry &e : s->entries) {
            if (sameName(e.key, key))
                return true;
        }
    }
    return false;
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    if (!contains(section, key))
        return defaultValue;
    const QString v = rawValue(section, key);
    const bool quoted
        = v.size() >= 2 && v.front() == v.back() && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''));
    return quoted ? v.mid(1, v.size() - 2) : v;
}

QString IniFile::rawValue(const QString &section, const QString &key, const QString &defaultValue) const
{
    if (const Section *s = findSection(section)) {
        for (const Entry &e : s->entries) {
            if (sameName(e.key, key))
                return e.value;
        }
    }
    return defaultValue;
}

void IniFile::addSection(const QString &section)
{
    if (!findSection(section))
        m_sections.append(Section{section, {}});
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    for (Entry &e : s->entries) {
        if (sameName(e.key, key)) {
            // An existing key keeps its original spelling; only its value changes.
            e.value = value;
            return;
        }
    }
    s->entries.append(Entry{key, value});
}

QByteArray IniFile::toText() const
{
    QString text;
    for (const Section &s : m_sections) {
        text += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const Entry &e : s.entries)
            text += e.key + QLatin1Char('=') + e.value + QLatin1String("\r\n");
    }
    // Always written as UTF-8, whatever code page the file was read in.
    return text.toUtf8();
}

bool IniFile::save(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = toText();
    if (file.write(text) != text.size()) {
        // QSaveFile writes to a temporary file; cancelling, or a failed commit, leaves the file at
        // path as it was.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace quelt

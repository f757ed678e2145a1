#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace quelt {

// The 8-bit code page that plain-text files without a byte-order mark are written in: export
// sets, alias files, export output, older text attachments. windows-1252 unless the installation
// names another single-byte code page, or UTF-8 for sites that want every character kept. One
// setting for the whole system, made at start-up before any such file is read or written.
class LegacyCodePage
{
public:
    static constexpr const char *DefaultName = "windows-1252";
    static constexpr const char *Utf8Name = "UTF-8";

    // The code page in force (windows-1252 until setCurrent() names another).
    static const LegacyCodePage &current();
    // Puts the named code page in force; false, and the one in force kept, when the name is unknown.
    static bool setCurrent(const QString &name);

    // A code page by name. windows-1252 and UTF-8 ("UTF-8", "UTF8") are built in; other names are
    // looked up in the platform's converters and taken only when every byte stands for exactly one
    // character.
    static std::optional<LegacyCodePage> named(const QString &name);

    // A text file's bytes read as text: as UTF-8 when they are valid UTF-8 (a leading byte-order
    // mark dropped), otherwise in the code page in force (a byte-order mark dropped all the same).
    static QString decodeText(QByteArrayView bytes);
    // Whether the bytes are valid UTF-8 (a byte-order mark allowed).
    static bool isValidUtf8(QByteArrayView bytes);

    QString name() const { return m_name; }
    bool isUtf8() const { return m_utf8; }
    // One character per byte. The five bytes windows-1252 leaves unassigned (0x81, 0x8D, 0x8F,
    // 0x90, 0x9D) read as the control characters of the same number, as the platform reads them.
    QString decode(QByteArrayView bytes) const;
    // One byte per character; a character the code page cannot hold is written as "?", and
    // counted in unmappable when it is given.
    QByteArray encode(QStringView text, qsizetype *unmappable = nullptr) const;
    // The characters of a text that encode() would write as "?".
    qsizetype unmappable(QStringView text) const;

private:
    LegacyCodePage() = default;
    // The byte for a character, or -1 when the code page has none.
    int byteFor(char16_t c) const;

    QString m_name;
    bool m_utf8 = false;
    std::array<char16_t, 256> m_characters{};
};

} // namespace quelt

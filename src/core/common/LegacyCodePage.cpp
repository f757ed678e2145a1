/*
 * Builds and holds the process-wide 8-bit code page. named() makes a page either as UTF-8, a flag
 * only, or as a 256-entry table from byte to UTF-16 unit. windows-1252 is built from its own
 * table, and any other page from the platform's decoder byte by byte. inForce() holds the page
 * that current() reads and setCurrent() replaces. decode() indexes the table; encode() and
 * unmappable() search it through byteFor(), and a surrogate pair counts as one character.
 */
#include "LegacyCodePage.h"

#include <QStringDecoder>

namespace quelt {

namespace {

// windows-1252 from 0x80 to 0x9F; the rest of the page is Latin-1.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Accepts "windows-1252" and "cp1252" in any case, and the bare "1252", after trimming; these take
// the built-in table instead of the platform's converter.
bool isWindows1252(const QString &name)
{
    const QString n = name.trimmed();
    return n.compare(QLatin1String(LegacyCodePage::DefaultName), Qt::CaseInsensitive) == 0
        || n.compare(QLatin1String("cp1252"), Qt::CaseInsensitive) == 0 || n == QLatin1String("1252");
}

// Matches "UTF-8" or "UTF8" in any case, surrounding spaces ignored.
bool isUtf8Name(const QString &name)
{
    const QString n = name.trimmed();
    return n.compare(QLatin1String(LegacyCodePage::Utf8Name), Qt::CaseInsensitive) == 0
        || n.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}

// A UTF-16 code unit that stands for no character: half of a pair without its other half.
bool isLoneSurrogate(QStringView text, qsizetype i)
{
    // For example, in "a" followed by a high surrogate, the surrogate at index 1 has nothing after
    // it and is lone; a low surrogate at index 0 is always lone.
    const QChar c = text[i];
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text[i - 1].isHighSurrogate();
    return false;
}

LegacyCodePage &inForce()
{
    // Made on first use through the built-in windows-1252 path of named(), which always returns a
    // page, so the dereference holds.
    static LegacyCodePage page = *LegacyCodePage::named(QString::fromLatin1(LegacyCodePage::DefaultName));
    return page;
}

} // namespace

const LegacyCodePage &LegacyCodePage::current()
{
    return inForce();
}

bool LegacyCodePage::setCurrent(const QString &name)
{
    // The new page is built whole before anything in force changes.
    std::optional<LegacyCodePage> page = named(name);
    if (!page)
        return false;
    inForce() = *page;
    return true;
}

std::optional<LegacyCodePage> LegacyCodePage::named(const QString &name)
{
    LegacyCodePage page;
    if (isUtf8Name(name)) {
        page.m_name = QString::fromLatin1(Utf8Name);
        page.m_utf8 = true;
        return page;
    }
    if (isWindows1252(name)) {
        page.m_name = QString::fromLatin1(DefaultName);
        // Bytes 0x80 to 0x9F take the table entry at b - 0x80 (byte 0x85 takes entry 5); every
        // other byte maps to the code point of the same number.
        for (int b = 0; b < 256; ++b)
            page.m_characters[b] = b >= 0x80 && b < 0xA0 ? Windows1252High[b - 0x80] : char16_t(b);
        return page;
    }
    // Other names go to the platform converter as Latin-1 text; an empty name is refused before
    // any decoder is made.
    const QByteArray id = name.trimmed().toLatin1();
    if (id.isEmpty() || !QStringDecoder(id.constData()).isValid())
        return std::nullopt;
    page.m_name = name.trimmed();
    for (int b = 0; b < 256; ++b) {
        // A fresh decoder for each byte, so nothing carries over from the previous byte. A byte
        // that errors or yields no unit or two units, as a multi-byte encoding's lead byte does,
        // refuses the whole page.
        QStringDecoder decoder(id.constData());
        const char byte = char(b);
        const QString c = decoder.decode(QByteArrayView(&byte, 1));
        if (decoder.hasError() || c.size() != 1)
            return std::nullopt; // not a single-byte code page
        page.m_characters[b] = c.at(0).unicode();
    }
    return page;
}

bool LegacyCodePage::isValidUtf8(QByteArrayView bytes)
{
    // Stateless: a sequence cut off at the end is an error, not a start kept for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes); // decode() converts only when its result is taken
    return !utf8.hasError();
}

QString LegacyCodePage::decodeText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless); // drops a leading byte-order mark
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // The fallback strips a UTF-8 byte-order mark itself; otherwise a table page would read its
    // three bytes as three characters.
    const QByteArrayView bom("\xEF\xBB\xBF");
    return current().decode(bytes.startsWith(bom) ? bytes.sliced(bom.size()) : bytes);
}

QString LegacyCodePage::decode(QByteArrayView bytes) const
{
    if (m_utf8)
        return QString::fromUtf8(bytes);
    // One unit per byte, so the string is sized exactly and filled in place; each byte is taken
    // unsigned to index 0 to 255.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(m_characters[static_cast<unsigned char>(bytes[i])]);
    return text;
}

int LegacyCodePage::byteFor(char16_t c) const
{
    // Most characters sit at their own byte (ASCII, and Latin-1 in windows-1252).
    if (c < 0x100 && m_characters[c] == c)
        return c;
    // Otherwise a search of all 256 entries, where the lowest byte holding c wins; any c of 0x100
    // or more always comes here.
    for (int b = 0; b < 256; ++b) {
        if (m_characters[b] == c)
            return b;
    }
    return -1;
}

qsizetype LegacyCodePage::unmappable(QStringView text) const
{
    qsizetype missing = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            continue;
        // In UTF-8 every real character can be written, so only lone surrogates count: a complete
        // pair counts 0, a lone high surrogate counts 1.
        if (m_utf8) {
            missing += isLoneSurrogate(text, i) ? 1 : 0;
            continue;
        }
        if (byteFor(c) >= 0)
            continue;
        ++missing;
        // A high surrogate followed by its low half is one character: counted once with the low
        // half skipped, as encode() writes a single "?".
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return missing;
}

QByteArray LegacyCodePage::encode(QStringView text, qsizetype *unmappable) const
{
    // toUtf8 reports nothing itself, so the count comes from unmappable() first.
    if (m_utf8) {
        // A lone surrogate is written as U+FFFD by the converter.
        if (unmappable)
            *unmappable = this->unmappable(text);
        return text.toUtf8();
    }
    QByteArray bytes;
    // Table pages give at most one byte per unit, so text.size() is enough.
    bytes.reserve(text.size());
    qsizetype missing = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const int b = byteFor(c);
        if (b >= 0) {
            bytes.append(char(b));
            continue;
        }
        ++missing;
        bytes.append('?');
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character beyond the 16-bit range: one "?"
    }
    if (unmappable)
        *unmappable = missing;
    return bytes;
}

} // namespace quelt

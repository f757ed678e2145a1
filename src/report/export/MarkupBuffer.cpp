#include "MarkupBuffer.h"

#include "core/common/CheckedFile.h"

#include <charconv>

namespace quelt::report {

namespace {

// What a buffer with a file keeps before handing it over.
constexpr qsizetype Chunk = 256 * 1024;

} // namespace

void MarkupBuffer::grow(qsizetype n)
{
    if (m_file && m_used > 0 && m_used + n > Chunk)
        flush();
    if (m_used + n > m_bytes.size())
        m_bytes.resize(std::max({m_used + n, 2 * m_bytes.size(), m_file ? Chunk : qsizetype(4096)}));
}

// A part already written elsewhere goes to the file as it is, not through the buffer.
MarkupBuffer &MarkupBuffer::large(QByteArrayView bytes)
{
    if (m_file) {
        flush();
        m_file->write(bytes);
        return *this;
    }
    char *to = room(bytes.size());
    std::copy(bytes.begin(), bytes.end(), to);
    m_used += bytes.size();
    return *this;
}

void MarkupBuffer::flush()
{
    if (m_file && m_used > 0) {
        m_file->write(bytes());
        m_used = 0;
    }
}

MarkupBuffer &MarkupBuffer::integer(qint64 value)
{
    char *to = room(24);
    m_used += std::to_chars(to, to + 24, value).ptr - to;
    return *this;
}

MarkupBuffer &MarkupBuffer::number(double value)
{
    char *to = room(32);
    m_used += std::to_chars(to, to + 32, value).ptr - to;
    return *this;
}

MarkupBuffer &MarkupBuffer::fixed(double value, int decimals)
{
    // The widest double written out in full, with its decimals.
    const qsizetype widest = 320 + decimals;
    char *to = room(widest);
    m_used += std::to_chars(to, to + widest, value, std::chars_format::fixed, decimals).ptr - to;
    return *this;
}

MarkupBuffer &MarkupBuffer::padded(int value, int width)
{
    char digits[16];
    const int length = int(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    for (int i = length; i < width; ++i)
        *this << '0';
    return *this << QByteArrayView(digits, length);
}

MarkupBuffer &MarkupBuffer::isoDate(QDate date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day); // one calendar conversion rather than three
    padded(year, 4) << '-';
    padded(month, 2) << '-';
    return padded(day, 2);
}

MarkupBuffer &MarkupBuffer::isoDateTime(const QDateTime &dateTime)
{
    const QTime time = dateTime.time();
    isoDate(dateTime.date()) << 'T';
    padded(time.hour(), 2) << ':';
    padded(time.minute(), 2) << ':';
    return padded(time.second(), 2);
}

// Each UTF-16 unit of the text is offered to `escape`, which writes its replacement and answers
// true, or leaves it to be written as UTF-8. `widest` is the most bytes a unit can become.
template<typename Escape>
MarkupBuffer &MarkupBuffer::encode(QStringView text, qsizetype widest, Escape escape)
{
    char *const start = room(text.size() * widest);
    char *to = start;
    const char16_t *from = text.utf16();
    const char16_t *const end = from + text.size();
    while (from < end) {
        const char16_t u = *from++;
        if (escape(u, to))
            continue;
        if (u < 0x80) {
            *to++ = char(u);
        } else if (u < 0x800) {
            *to++ = char(0xC0 | u >> 6);
            *to++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && from < end && QChar::isLowSurrogate(*from)) {
            const char32_t c = QChar::surrogateToUcs4(u, *from++);
            *to++ = char(0xF0 | c >> 18);
            *to++ = char(0x80 | (c >> 12 & 0x3F));
            *to++ = char(0x80 | (c >> 6 & 0x3F));
            *to++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(u)) { // a half pair: the replacement character
            *to++ = char(0xEF);
            *to++ = char(0xBF);
            *to++ = char(0xBD);
        } else {
            *to++ = char(0xE0 | u >> 12);
            *to++ = char(0x80 | (u >> 6 & 0x3F));
            *to++ = char(0x80 | (u & 0x3F));
        }
    }
    m_used += to - start;
    return *this;
}

namespace {

template<qsizetype N>
void put(char *&to, const char (&text)[N])
{
    to = std::copy(text, text + N - 1, to);
}

} // namespace

MarkupBuffer &MarkupBuffer::utf8(QStringView text)
{
    return encode(text, 3, [](char16_t, char *&) { return false; });
}

MarkupBuffer &MarkupBuffer::xml(QStringView text)
{
    return encode(text, 6, [](char16_t u, char *&to) {
        if (u >= 0x80)
            return u == 0xFFFE || u == 0xFFFF; // not characters: dropped
        switch (u) {
        case '&':
            put(to, "&amp;");
            return true;
        case '<':
            put(to, "&lt;");
            return true;
        case '>':
            put(to, "&gt;");
            return true;
        case '"':
            put(to, "&quot;");
            return true;
        case '\n':
        case '\t':
            return false;
        default:
            return u < 0x20; // control characters XML cannot hold: dropped
        }
    });
}

MarkupBuffer &MarkupBuffer::csv(QStringView text)
{
    return encode(text, 3, [](char16_t u, char *&to) {
        if (u != '"')
            return false;
        put(to, "\"\"");
        return true;
    });
}

MarkupBuffer &MarkupBuffer::rtf(QStringView text)
{
    // "\u-32768?" is the longest a unit becomes.
    return encode(text, 9, [](char16_t u, char *&to) {
        if (u >= 0x80) {
            put(to, "\\u");
            to = std::to_chars(to, to + 6, int(qint16(u))).ptr;
            *to++ = '?';
            return true;
        }
        switch (u) {
        case '\\':
        case '{':
        case '}':
            *to++ = '\\';
            *to++ = char(u);
            return true;
        case '\n':
            put(to, "\\line ");
            return true;
        case '\t':
            put(to, "\\tab ");
            return true;
        default:
            return u < 0x20; // other control characters: dropped
        }
    });
}

} // namespace quelt::report

/*
 * Turns the raw bytes of meter reports into numbers and text. Counters and words are read
 * big-endian, and a field of all one-bits reads as 0. Whole numbers are parsed from text that ends
 * at its first NUL, and any failure gives -1. Byte texts are read as Latin-1 and trimmed of
 * control characters and spaces.
 */
#include "QueltCommon.h"

#include <limits>

namespace quelt::meter {

// Each nibble is one decimal digit: 0x42 gives 42.
int BcdToByte(std::uint8_t b)
{
    return (b >> 4) * 10 + (b & 0x0F);
}

std::int32_t SwapLong(const std::uint8_t *bytes)
{
    const std::uint32_t v = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16)
        | (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
    // An all-ones field marks a counter with no value, so it reads as 0, not -1.
    if (v == 0xFFFFFFFFu)
        return 0;
    return static_cast<std::int32_t>(v); // modular since C++20
}

std::uint16_t SwapWord(const std::uint8_t *bytes)
{
    const std::uint16_t v = std::uint16_t((bytes[0] << 8) | bytes[1]);
    // All ones reads as 0 here as well.
    return v == 0xFFFF ? 0 : v;
}

namespace {

int hexDigit(char32_t c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'A' && c <= 'F')
        return int(c - 'A') + 10;
    if (c >= 'a' && c <= 'f')
        return int(c - 'a') + 10;
    return -1;
}

// Shared by the byte and the text form; `at(i)` gives the i-th character, 0 past the end.
template<typename At>
std::int32_t parseWholeNumber(qsizetype size, At at)
{
    // Only the part before the first NUL is the text.
    qsizetype end = 0;
    while (end < size && at(end) != 0)
        ++end;

    qsizetype i = 0;
    while (i < end && at(i) == ' ')
        ++i;
    bool negative = false;
    if (i < end && (at(i) == '-' || at(i) == '+')) {
        negative = at(i) == '-';
        ++i;
    }

    // Three prefixes select base 16: "$", "x" or "0x". For example, " $1F" skips the space, takes
    // the "$" and gives 31.
    int base = 10;
    if (i < end && at(i) == '$') {
        base = 16;
        ++i;
    } else if (i < end && (at(i) == 'x' || at(i) == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < end && at(i) == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X')) {
        base = 16;
        i += 2;
    }

    if (i >= end)
        return -1; // no digits at all
    // The magnitude is kept in 64 bits and checked against the signed 32-bit range as it grows.
    const std::int64_t limit = negative ? std::int64_t(1) << 31 : (std::int64_t(1) << 31) - 1;
    std::int64_t value = 0;
    for (; i < end; ++i) {
        const int d = hexDigit(at(i));
        // Any other character fails the whole text, so "12 " with a trailing space gives -1. A
        // text of "-1" reads the same as a failure.
        if (d < 0 || d >= base)
            return -1;
        value = value * base + d;
        // A negative number may reach 2^31, so "-2147483648" fits while "2147483648" fails.
        if (value > limit)
            return -1;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace

std::int32_t TextToIntOrMinusOne(QByteArrayView text)
{
    return parseWholeNumber(text.size(), [&](qsizetype i) -> char32_t { return static_cast<unsigned char>(text[i]); });
}

std::int32_t TextToIntOrMinusOne(QStringView text)
{
    return parseWholeNumber(text.size(), [&](qsizetype i) -> char32_t { return text[i].unicode(); });
}

// The text ends at the first NUL, and only then are bytes up to space trimmed from both ends.
QString FixedText(QByteArrayView bytes)
{
    qsizetype end = 0;
    while (end < bytes.size() && bytes[end] != '\0')
        ++end;
    qsizetype begin = 0;
    while (begin < end && static_cast<unsigned char>(bytes[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(bytes[end - 1]) <= ' ')
        --end;
    return QString::fromLatin1(bytes.data() + begin, end - begin);
}

QString TrimmedText(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && static_cast<unsigned char>(bytes[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(bytes[end - 1]) <= ' ')
        --end;
    // Trimming runs before the NUL cut, so spaces before a NUL stay: "AB \0XY" gives "AB ".
    const qsizetype nul = bytes.sliced(begin, end - begin).indexOf('\0');
    if (nul >= 0)
        end = begin + nul;
    return QString::fromLatin1(bytes.data() + begin, end - begin);
}

QString FixedText16(const std::uint8_t *bytes)
{
    // Reads exactly 16 bytes, which the caller must provide.
    return FixedText(QByteArrayView(bytes, 16));
}

QString StarToDollar(QString text)
{
    // Every '*' becomes '$'.
    return text.replace(QLatin1Char('*'), QLatin1Char('$'));
}

} // namespace quelt::meter

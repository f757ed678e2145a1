#pragma once

// The bytes of an export as they are written: UTF-8 text, escaped for the markup at hand, and
// numbers, each written straight into one growing byte buffer (no string per cell). A buffer given
// a file hands it its bytes in chunks; one without keeps them all (for a part written later).
// Why: in bench_report --tabular (release build, a grid of 22,106 rows) the CSV export takes 17-19 ms
// of processor time, 12-17 of them building the grid, against 22-24 ms for writing the cells of the
// grid already built as a QString per line through QFile.

#include <QByteArray>
#include <QDateTime>
#include <QStringView>

#include <algorithm>
#include <concepts>

namespace quelt {
class CheckedFile;
}

namespace quelt::report {

class MarkupBuffer
{
public:
    explicit MarkupBuffer(CheckedFile *file = nullptr)
        : m_file(file)
    {
    }

    MarkupBuffer &operator<<(QByteArrayView bytes)
    {
        if (bytes.size() > 4096)
            return large(bytes);
        char *to = room(bytes.size());
        std::copy(bytes.begin(), bytes.end(), to);
        m_used += bytes.size();
        return *this;
    }
    MarkupBuffer &operator<<(char c)
    {
        *room(1) = c;
        ++m_used;
        return *this;
    }
    template<std::integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>) MarkupBuffer &operator<<(T value)
    {
        return integer(qint64(value));
    }

    MarkupBuffer &integer(qint64 value);
    // The shortest text that reads back as the same double ("0.5125", "1e+21").
    MarkupBuffer &number(double value);
    // With a fixed count of decimals ("19.84").
    MarkupBuffer &fixed(double value, int decimals);
    // Zero-padded to `width` digits (dates).
    MarkupBuffer &padded(int value, int width);
    // "2024-02-29T10:15:00", the wall-clock date and time as they stand.
    MarkupBuffer &isoDateTime(const QDateTime &dateTime);
    // "2024-02-29".
    MarkupBuffer &isoDate(QDate date);

    MarkupBuffer &utf8(QStringView text);
    // XML and HTML: markup characters escaped, characters XML cannot hold dropped.
    MarkupBuffer &xml(QStringView text);
    // Inside a quoted CSV value: quotes doubled.
    MarkupBuffer &csv(QStringView text);
    // RTF text: control characters escaped, line breaks and tabs as words, the rest as \u.
    MarkupBuffer &rtf(QStringView text);

    qsizetype size() const { return m_used; }
    // What a buffer without a file holds.
    QByteArrayView bytes() const { return QByteArrayView(m_bytes.constData(), m_used); }
    // Hands the bytes kept so far to the file.
    void flush();
    // Forgets them (a buffer reused for each part).
    void clear() { m_used = 0; }

private:
    // Where the next `n` bytes go; count them into m_used once written.
    char *room(qsizetype n)
    {
        if (m_used + n > m_bytes.size())
            grow(n);
        return m_bytes.data() + m_used;
    }
    void grow(qsizetype n);
    MarkupBuffer &large(QByteArrayView bytes);
    template<typename Escape>
    MarkupBuffer &encode(QStringView text, qsizetype widest, Escape escape);

    CheckedFile *m_file;
    QByteArray m_bytes;
    qsizetype m_used = 0;
};

} // namespace quelt::report

/*
 * Splits a device's bytes into lines through one buffer. fill() drops the bytes already given
 * (before m_position) and appends up to one 64 KiB block. next() resumes its search where it
 * stopped scanning, so a line spanning blocks is not scanned again. End of input, noted by fill(),
 * lets next() return the remainder as a last line without a line end.
 */
#include "LineReader.h"

#include <QIODevice>

namespace quelt {

namespace {

constexpr qint64 BlockSize = 64 * 1024;

qsizetype lineEndFrom(const QByteArray &buffer, qsizetype from)
{
    const char *begin = buffer.constData();
    const char *end = begin + buffer.size();
    for (const char *p = begin + from; p < end; ++p) {
        if (*p == '\n' || *p == '\r')
            return p - begin;
    }
    return -1;
}

} // namespace

LineReader::LineReader(QIODevice &device)
    : m_device(device)
{
}

void LineReader::fill()
{
    m_buffer.remove(0, m_position);
    m_position = 0;
    const qsizetype kept = m_buffer.size();
    m_buffer.resize(kept + BlockSize);
    const qint64 read = m_device.read(m_buffer.data() + kept, BlockSize);
    // A read error (-1) is treated like end of input: the buffer keeps only what it held.
    m_buffer.resize(kept + qMax<qint64>(read, 0));
    if (read <= 0)
        m_atEnd = true;
}

bool LineReader::next(QByteArray &line)
{
    qsizetype searchFrom = m_position;
    for (;;) {
        const qsizetype end = lineEndFrom(m_buffer, searchFrom);
        // A CR at the end of the buffer may be the first half of a CR LF.
        if (end >= 0 && !(m_buffer[end] == '\r' && end + 1 == m_buffer.size() && !m_atEnd)) {
            line = m_buffer.mid(m_position, end - m_position);
            const bool crLf = m_buffer[end] == '\r' && end + 1 < m_buffer.size() && m_buffer[end + 1] == '\n';
            m_position = end + (crLf ? 2 : 1);
            ++m_lineNumber;
            return true;
        }
        if (m_atEnd)
            break;
        // For example, a line starts at 100 and 50 bytes were scanned without an end. After fill()
        // the line starts at 0, so the search resumes at 50; a held-back CR is scanned again.
        const qsizetype scanned = (end >= 0 ? end : m_buffer.size()) - m_position;
        fill();
        searchFrom = scanned; // the buffer now starts at the line's first byte
    }
    // Nothing left after the last line end means no further line, so a file ending in a line end
    // gives no empty last line.
    if (m_position >= m_buffer.size())
        return false;
    line = m_buffer.mid(m_position);
    m_position = m_buffer.size();
    ++m_lineNumber;
    return true;
}

} // namespace quelt

#pragma once

#include <QByteArray>

class QIODevice;

namespace quelt {

// Reads a text file line by line without holding more of it than the line being read and one
// block: CR LF, LF or CR end a line, and the end of the last line is optional (an empty file has
// no line). The lines are bytes, as the file holds them; a line end is never inside a character of
// UTF-8 or of a single-byte code page, so each line decodes on its own.
class LineReader
{
public:
    explicit LineReader(QIODevice &device);

    // The next line without its end; false after the last one.
    bool next(QByteArray &line);
    // The number of the line given last, from 1.
    qint64 lineNumber() const { return m_lineNumber; }

private:
    // Appends the next block to what is left of the buffer; at the device's end, notes it.
    void fill();

    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_position = 0;
    bool m_atEnd = false;
    qint64 m_lineNumber = 0;
};

} // namespace quelt

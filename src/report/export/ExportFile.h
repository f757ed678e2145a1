#pragma once

// The file an export writes: first a temporary file beside the chosen name, which becomes the
// chosen file only when everything was written. A failure leaves whatever was there before.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace quelt::report {

class ExportFile
{
public:
    // Creates the temporary file; throws ExportError naming `path` when its folder cannot be written.
    explicit ExportFile(const QString &path);
    ~ExportFile();
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    const QString &path() const { return m_path; }
    // For libraries that write a file by its name.
    const QString &temporaryPath() const { return m_temporary; }
    // Appends to the temporary file (for writers that stream); buffered, failures throw.
    void append(QByteArrayView bytes);
    void append(const QString &text) { append(QByteArrayView(text.toUtf8())); }

    // Replaces the chosen file by the temporary one; throws ExportError.
    void commit();
    // An ExportError naming the chosen file.
    [[noreturn]] void fail(const QString &reason) const;

private:
    static constexpr qsizetype Chunk = 256 * 1024;

    void writeOut(QByteArrayView bytes);
    void flushBuffer();

    QString m_path;
    QString m_temporary;

    QFile m_file;
    QByteArray m_buffer;
    bool m_committed = false;
};

} // namespace quelt::report

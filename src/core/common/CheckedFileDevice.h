#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace quelt {

// A random-access device over an open file descriptor that remembers its first failure. Writes
// are gathered into large blocks; a short or failed write, a failed read or seek, sets the
// failure (the system's reason) and fails every later call. Libraries that ignore write errors
// (QPdfWriter) cannot hide them from whoever checks failure() before using the file.
class CheckedFileDevice : public QIODevice
{
public:
    static constexpr qsizetype Block = 256 * 1024;

    // Takes ownership of `descriptor`.
    explicit CheckedFileDevice(int descriptor);
    ~CheckedFileDevice() override;

    int descriptor() const { return m_descriptor; }
    bool failed() const { return !m_failure.isEmpty(); }
    const QString &failure() const { return m_failure; }

    // Writes out what is gathered and syncs it to the disk; false (and failure() set) on error.
    bool flushAndSync();
    // Closes the descriptor; false (and failure() set) when the system reports an error.
    bool closeDescriptor();

    bool isSequential() const override { return false; }
    bool seek(qint64 position) override;
    qint64 size() const override;

protected:
    qint64 readData(char *data, qint64 length) override;
    qint64 writeData(const char *data, qint64 length) override;

private:
    bool writeAt(const char *data, qint64 length, qint64 offset);
    bool writeGathered();
    bool setFailure(int error);

    int m_descriptor;
    QString m_failure;
    QByteArray m_gathered;
    qint64 m_gatheredAt = 0; // the file offset of m_gathered's first byte
};

} // namespace quelt

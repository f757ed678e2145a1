#pragma once

// A file written whole or not at all. Everything goes into a temporary file in the target's
// folder (an unnamed one where the system has them, else ".<name>.XXXXXX"), every write, the
// flush and the sync are checked, and only then is it renamed over the target. A failure, a
// cancel or a kill leaves the old file as it was. A target that is a symbolic link keeps its
// link: the file it points to is replaced.

#include "QueltError.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

namespace quelt {

// A file that could not be written: one message naming the file once, with the reason.
class FileWriteError : public QueltError
{
public:
    FileWriteError(const QString &path, const QString &reason);
    const QString &path() const { return m_path; }
    const QString &reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

class CheckedFileDevice;

class CheckedFile
{
public:
    // A leftover named temporary file older than this is taken as one a killed writer left.
    static constexpr int LeftoverAgeSeconds = 24 * 60 * 60;

    // Opens the temporary file; throws FileWriteError when the target's folder cannot be written.
    explicit CheckedFile(const QString &path);
    // Discards the temporary file unless commit() succeeded.
    ~CheckedFile();
    CheckedFile(const CheckedFile &) = delete;
    CheckedFile &operator=(const CheckedFile &) = delete;

    // The name as given, for messages.
    const QString &path() const { return m_path; }
    // The file that will be replaced: the path with its links resolved.
    const QString &target() const { return m_target; }

    // The temporary file as a seekable, readable device for libraries that write to one
    // (QPdfWriter, libtiff). Writes are buffered; a failed write is remembered, and commit()
    // reports it even when the library never looked.
    QIODevice *device();
    // Appends at the device's position; throws FileWriteError.
    void write(QByteArrayView bytes);
    void write(const QByteArray &bytes) { write(QByteArrayView(bytes)); }
    void write(const QString &text) { write(QByteArrayView(text.toUtf8())); }
    // Throws the first write failure, if any, at once (for long writers that should stop early).
    void check() const;
    // The system's reason of the first write failure; empty while every write succeeded.
    QString failure() const;

    // Flushes, syncs and renames the temporary file over the target; throws FileWriteError.
    void commit();
    [[noreturn]] void fail(const QString &reason) const;

private:
    void removeLeftovers() const;
    void openTemporary();

    QString m_path;
    QString m_target;
    QString m_namedTemporary; // empty while the temporary file has no name
    std::unique_ptr<CheckedFileDevice> m_device;
    bool m_committed = false;
};

} // namespace quelt

/*
 * Writes an export into a hidden temporary file beside the chosen path and renames it over that
 * path on commit; when commit never finishes, the destructor deletes the temporary file and the
 * old file stays. Appended bytes gather in a buffer and reach the file in pieces of at least Chunk
 * bytes. The file is reopened lazily on the first write. Every failure goes through fail, which
 * throws ExportError naming the chosen path.
 */
#include "ExportFile.h"

#include "report/render/ExportFilter.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace quelt::report {

ExportFile::ExportFile(const QString &path)
    : m_path(path)
{
    const QFileInfo info(path);
    if (info.fileName().isEmpty())
        fail(QStringLiteral("no file name"));
    if (info.isDir())
        fail(QStringLiteral("it is a folder"));
    // A dot-prefixed name in the same folder keeps the later rename on one file system;
    // QTemporaryFile replaces XXXXXX with a unique part, e.g. "/a/out.pdf" becomes
    // "/a/.out.pdf.k3Xw9q".
    QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    // Without this the file would vanish when `temporary` goes out of scope; from here on the
    // destructor or commit owns it.
    temporary.setAutoRemove(false);
    if (!temporary.open())
        fail(temporary.errorString());
    m_temporary = temporary.fileName();
    temporary.close();
    m_file.setFileName(m_temporary);
}

ExportFile::~ExportFile()
{
    if (!m_committed) {
        m_file.close();
        QFile::remove(m_temporary);
    }
}

void ExportFile::append(QByteArrayView bytes)
{
    // The buffer must be empty to bypass it, or bytes already buffered would land after these
    // ones.
    if (m_buffer.isEmpty() && bytes.size() >= Chunk) {
        writeOut(bytes); // a whole chunk already: no copy
        return;
    }
    m_buffer.append(bytes);
    if (m_buffer.size() >= Chunk)
        flushBuffer();
}

void ExportFile::writeOut(QByteArrayView bytes)
{
    // Unbuffered because this class does its own buffering; Truncate empties the file created in
    // the constructor.
    if (!m_file.isOpen() && !m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        fail(m_file.errorString());
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size())
        fail(m_file.errorString());
}

void ExportFile::flushBuffer()
{
    writeOut(m_buffer);
    m_buffer.truncate(0); // keeps its capacity for the next chunk
}

void ExportFile::commit()
{
    if (!m_buffer.isEmpty())
        flushBuffer();
    // When nothing was ever written the file was never reopened, and the empty temporary file is
    // renamed as it is.
    if (m_file.isOpen()) {
        if (!m_file.flush())
            fail(m_file.errorString());
        m_file.close();
        // Closing can still fail to write, which only the error state shows.
        if (m_file.error() != QFileDevice::NoError)
            fail(m_file.errorString());
    }
    // The temporary file is private to its owner; the export gets the permissions of the file it
    // replaces, or those of an ordinary new file.
    const QFileDevice::Permissions ordinary = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QFileInfo existing(m_path);
    QFile::setPermissions(m_temporary, existing.exists() ? existing.permissions() : ordinary);
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(m_temporary.toStdU16String()),
                            std::filesystem::path(m_path.toStdU16String()), error);
    if (error)
        fail(QString::fromStdString(error.message()));
    // Set only after the rename, so a failed commit still lets the destructor remove the temporary
    // file.
    m_committed = true;
}

void ExportFile::fail(const QString &reason) const
{
    throw ExportError(QStringLiteral("cannot write %1: %2").arg(m_path, reason));
}

} // namespace quelt::report

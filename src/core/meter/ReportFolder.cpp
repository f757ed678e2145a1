#include "ReportFolder.h"

#include "MeterError.h"

#include "core/common/SafeFileName.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quelt::meter {

namespace {

void requireSafeName(const QString &fileName)
{
    if (fileName.isEmpty() || safeFileName(fileName) != fileName)
        throw MeterError(QStringLiteral("\"%1\" is not a plain file name").arg(fileName));
}

} // namespace

QString DirectoryReportFolder::pathOf(const QString &fileName) const
{
    requireSafeName(fileName);
    const QString path = joinInsideFolder(m_folder, fileName);
    if (path.isEmpty())
        throw MeterError(QStringLiteral("\"%1\" cannot be used in the folder \"%2\"").arg(fileName, m_folder));
    return path;
}

QByteArray DirectoryReportFolder::read(const QString &fileName, qint64 maxBytes)
{
    QFile file(pathOf(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw MeterError(file.errorString());
    QByteArray bytes = maxBytes < 0 ? file.readAll() : file.read(maxBytes);
    if (file.error() != QFileDevice::NoError)
        throw MeterError(file.errorString());
    return bytes;
}

void DirectoryReportFolder::write(const QString &fileName, const QByteArray &bytes)
{
    const QString path = pathOf(fileName);
    // A link planted under the copy's name is replaced, never written through.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path))
        throw MeterError(QStringLiteral("The link \"%1\" is in the way of the copy.").arg(path));
    QFile file;
#ifdef Q_OS_UNIX
    // Opened without following a link put there after the look above.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        throw MeterError(QString::fromLocal8Bit(std::strerror(errno)));
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw MeterError(file.errorString());
    }
#else
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw MeterError(file.errorString());
#endif
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw MeterError(file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw MeterError(file.errorString());
}

QByteArray MemoryReportFolder::read(const QString &fileName, qint64 maxBytes)
{
    requireSafeName(fileName);
    const auto it = files.constFind(fileName);
    if (it == files.constEnd())
        throw MeterError(QStringLiteral("No such file or directory"));
    if (maxBytes < 0 || it->size() <= maxBytes)
        return *it; // shared, not copied
    return it->left(maxBytes);
}

void MemoryReportFolder::write(const QString &fileName, const QByteArray &bytes)
{
    requireSafeName(fileName);
    if (readOnly)
        throw MeterError(QStringLiteral("No space left on device"));
    files.insert(fileName, bytes);
}

} // namespace quelt::meter

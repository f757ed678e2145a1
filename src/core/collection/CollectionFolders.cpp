/*
 * Checks the department's temporary and archive folders and copies report files between them. The
 * three reason functions return an empty string when a folder passes and a readable refusal
 * otherwise, so callers test isEmpty(). copyFile reads the source whole into memory and hands the
 * bytes to placeFile for the target folder. makeDurable is then given the names that were placed,
 * and flushes those files and their folder entries to disk.
 */
#include "CollectionFolders.h"

#include "core/common/SafeFileName.h"
#include "core/texts/TextCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quelt::collection::folders {

QString unusableReason(const QString &path, const QString &role)
{
    // A path of blanks only counts as missing, so "  " gives "The department has no temporary
    // folder.".
    if (path.trimmed().isEmpty())
        return QStringLiteral("The department has no %1.").arg(role);
    // A relative path would resolve against the process's working directory, so it is refused
    // outright.
    if (!QDir::isAbsolutePath(path))
        return QStringLiteral("The %1 \"%2\" is not given by its full path.").arg(role, path);
    // isDir() is false both for a missing path and for one naming a plain file; both get the same
    // "does not exist" text.
    if (!QFileInfo(path).isDir())
        return QStringLiteral("The %1 \"%2\" does not exist.").arg(role, path);
    return {};
}

namespace {

bool sameCanonicalPath(const QString &a, const QString &b)
{
    // canonicalFilePath() is empty for a path that does not exist, so two missing folders never
    // count as the same folder.
    if (a.isEmpty() || b.isEmpty())
        return false;
#ifdef Q_OS_WIN
    // Windows paths ignore case, so "C:\Temp" and "c:\temp" are one folder.
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

} // namespace

QString databaseFolderReason(const QString &path, const QString &databaseFile)
{
    if (databaseFile.isEmpty())
        return {};
    const QString folder = QFileInfo(path).canonicalFilePath();
    // The database file's folder is made canonical too, so symlinks or ".." in either spelling
    // cannot hide a match.
    const QString databaseFolder = QFileInfo(QFileInfo(databaseFile).absolutePath()).canonicalFilePath();
    if (!sameCanonicalPath(folder, databaseFolder))
        return {};
    return tx(400).arg(QDir::toNativeSeparators(path));
}

QString sameFolderReason(const QString &temporary, const QString &archive)
{
    if (!sameCanonicalPath(QFileInfo(temporary).canonicalFilePath(), QFileInfo(archive).canonicalFilePath()))
        return {};
    return QStringLiteral("The temporary folder \"%1\" is also the archive folder: its purge would delete the "
                          "archived copies. Give the department an archive folder of its own.")
        .arg(QDir::toNativeSeparators(temporary));
}

PlacedFile copyFile(const QString &fromFolder, const QString &fileName, const QString &toFolder, const QString &toName)
{
    // An empty result means fileName was refused as a name inside fromFolder.
    const QString source = joinInsideFolder(fromFolder, fileName);
    if (source.isEmpty())
        return {{}, QStringLiteral("\"%1\" is no file name the archive takes.").arg(fileName)};
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(source), in.errorString())};
    const QByteArray bytes = in.readAll();
    // readAll() can return partial data when a read fails, so the error state is checked after it.
    if (in.error() != QFileDevice::NoError)
        return {{}, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(source), in.errorString())};
    return placeFile(toFolder, toName, bytes);
}

namespace {

// Writes one open file through to the disk.
bool syncFile(int fd)
{
#ifdef Q_OS_WIN
    return _commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

} // namespace

QString makeDurable(const QString &folder, const QStringList &fileNames)
{
    if (fileNames.isEmpty())
        return {};
#ifdef Q_OS_LINUX
    // One sync of the whole file system writes every file and the folder in one go.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the folder cannot be opened, the code does not fail here; it falls through to the
    // per-file syncs below.
    if (fd >= 0) {
        const bool synced = ::syncfs(fd) == 0;
        // errno is saved before close(), which may overwrite it.
        const int error = errno;
        ::close(fd);
        if (synced)
            return {};
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder),
                                            QString::fromLocal8Bit(std::strerror(error)));
    }
#endif
    for (const QString &name : fileNames) {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        // ExistingOnly makes a missing name fail instead of creating an empty file. The first
        // failure ends the loop, so the later files stay unsynced.
        if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) || !syncFile(file.handle()))
            return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    }
#ifndef Q_OS_WIN
    // The folder's entries for the files (Windows keeps them with the files).
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_CLOEXEC);
    // The folder itself is synced so that the new directory entries survive as well.
    if (dir < 0 || !syncFile(dir)) {
        const int error = errno;
        if (dir >= 0)
            ::close(dir);
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder),
                                            QString::fromLocal8Bit(std::strerror(error)));
    }
    ::close(dir);
#endif
    return {};
}

} // namespace quelt::collection::folders

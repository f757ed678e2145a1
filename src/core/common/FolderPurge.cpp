/*
 * Checks a department folder value, then empties that folder. check() tests the value in a set
 * order (unset, relative, root, link, not a folder, link on the path) and leaves in path the
 * cleaned native form a purge would use. The order matters because isDir follows links, so links
 * must be caught first. purge() has two versions. On Unix it works through one directory handle
 * opened without following links; elsewhere it works through a QDir listing. Both skip the names
 * in keep and count what stays.
 */
#include "FolderPurge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quelt {

namespace {

// Junctions and shortcuts count as links as well as symbolic links, on the platforms that have
// them.
bool isLink(const QFileInfo &info)
{
    return info.isSymLink() || info.isJunction() || info.isShortcut();
}

// Windows paths match without regard to case, so canonical and cleaned forms that differ only in
// case are not taken for a link.
bool samePath(const QString &a, const QString &b)
{
#ifdef Q_OS_WIN
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

} // namespace

FolderPurge::Check FolderPurge::check(const QVariant &folderValue, QString *path)
{
    if (path)
        path->clear();
    // NULL and empty text are both Unset, and path stays cleared.
    if (folderValue.isNull() || folderValue.toString().isEmpty())
        return Check::Unset;
    const QString text = QDir::fromNativeSeparators(folderValue.toString());
    // path is filled before each refusal, so a NotAbsolute answer still shows what was given, in
    // native separators.
    if (path)
        *path = QDir::toNativeSeparators(text);
    if (!QDir::isAbsolutePath(text))
        return Check::NotAbsolute;
    const QString clean = QDir::cleanPath(text);
    if (path)
        *path = QDir::toNativeSeparators(clean);
    if (QDir(clean).isRoot())
        return Check::Root;
    const QFileInfo info(clean);
    // Tested before isDir, which would follow a link to a folder and accept it.
    if (isLink(info))
        return Check::Link;
    if (!info.isDir())
        return Check::NotADirectory;
    const QString canonical = info.canonicalFilePath();
    if (QDir(canonical).isRoot())
        return Check::Root; // "/srv/../.." cleans to "/.." on some platforms
    // A link further up the path would be followed as well ("/srv/to-root/etc" is "/etc").
    if (!samePath(canonical, clean))
        return Check::Link;
    return Check::Ok;
}

#ifndef Q_OS_WIN

FolderPurge::Result FolderPurge::purge(const QString &checkedPath, const QSet<QString> &keep)
{
    Result result;
    // Opened without following a link, and every entry handled relative to that handle, so a
    // folder swapped for a link after the check is not followed either.
    const int dirFd
        = ::open(QFile::encodeName(checkedPath).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A failed open (missing, not a folder, or a link refused by O_NOFOLLOW) gives listed false
    // with nothing deleted.
    if (dirFd < 0) {
        result.listed = false;
        return result;
    }
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        result.listed = false;
        return result;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0 || keep.contains(QFile::decodeName(name)))
            continue;
        struct stat st
        {};
        // AT_SYMLINK_NOFOLLOW examines a link itself, so a link is neither a folder nor a regular
        // file here and is unlinked, never its target. An entry that cannot be examined counts as
        // passed over.
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ++result.passedOver;
            continue;
        }
        // Sub-folders stay; a file without write permission is read-only and stays too.
        const bool stays = S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR));
        // unlinkat with flags 0 removes only non-folders. A failure counts as passed over instead
        // of stopping the loop.
        if (stays || ::unlinkat(dirFd, name, 0) != 0)
            ++result.passedOver;
        else
            result.deleted << QFile::decodeName(name);
    }
    ::closedir(dir); // closes dirFd as well
    return result;
}

#else

FolderPurge::Result FolderPurge::purge(const QString &checkedPath, const QSet<QString> &keep)
{
    Result result;
    const QDir dir(checkedPath);
    // A missing folder gives listed false, like a failed open on Unix.
    if (!dir.exists()) {
        result.listed = false;
        return result;
    }
    const QFileInfoList entries
        = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (keep.contains(entry.fileName()))
            continue;
        // A link always goes to removal, even when it is read-only or leads to a folder; otherwise
        // folders and non-writable files stay.
        const bool stays = !isLink(entry) && (entry.isDir() || !entry.isWritable());
        if (stays || !QFile::remove(entry.absoluteFilePath()))
            ++result.passedOver;
        else
            result.deleted << entry.fileName();
    }
    return result;
}

#endif

} // namespace quelt

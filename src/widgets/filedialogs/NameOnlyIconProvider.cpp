/*
 * Answers file-dialog icons and type names from the entry's kind and file name only, without
 * opening the file; one shared instance serves every dialog.
 */
#include "NameOnlyIconProvider.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace quelt {

QIcon NameOnlyIconProvider::icon(const QFileInfo &info) const
{
    if (info.isRoot())
        return icon(QAbstractFileIconProvider::Drive);
    return icon(info.isDir() ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
}

QString NameOnlyIconProvider::type(const QFileInfo &info) const
{
    if (!info.isFile())
        return QFileIconProvider::type(info); // drive, folder or link: told without reading
    // MatchExtension decides from the name alone, so the file's contents are never read.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

NameOnlyIconProvider &NameOnlyIconProvider::instance()
{
    static NameOnlyIconProvider provider;
    return provider;
}

} // namespace quelt

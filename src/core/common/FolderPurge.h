#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace quelt {

// Empties a department's temporary or archive folder, for the collection and the administrator
// tool: removes the files directly in it, hidden ones included, except the names it is told to
// keep. Sub-folders and what they hold stay, read-only files stay, and no link is followed (a
// link in the folder is removed itself, its target is left alone).
class FolderPurge
{
public:
    enum class Check {
        Ok,
        Unset, // no value (NULL, empty, or no current department)
        NotAbsolute, // a relative path would depend on the current folder
        Root, // a file-system or drive root
        Link, // the folder, or a folder on its path, is a link: the purge would follow it
        NotADirectory, // missing, or not a folder
    };

    // Checks a folder value of the Departments table before anything is asked or removed.
    // `path` receives the cleaned path that a purge would work on (for the question).
    static Check check(const QVariant &folderValue, QString *path);

    struct Result
    {
        QStringList deleted; // the names removed, in the order met
        int passedOver = 0; // entries that stay: sub-folders, read-only files, failed deletions (not those kept)
        bool listed = true; // false when the folder could not be opened
    };

    // Purges a folder: `checkedPath` passed check(), or the caller checked it its own way. The
    // folder is opened without following a link. Names in `keep` stay; failed deletions are
    // passed over.
    static Result purge(const QString &checkedPath, const QSet<QString> &keep = {});
};

} // namespace quelt

#pragma once

#include <QString>
#include <QVariant>

namespace quelt::tool {

// Empties a department's temporary or archive folder: removes the files directly in it, hidden
// ones included. Sub-folders and what they hold stay, read-only files stay, and no link is
// followed (a link in the folder is removed itself, its target is left alone).
class FolderPurge
{
public:
    enum class Check {
        Ok,
        Unset,          // no value (NULL, empty, or no current department)
        NotAbsolute,    // a relative path would depend on the current folder
        Root,           // a file-system or drive root
        Link,           // the folder, or a folder on its path, is a link: the purge would follow it
        NotADirectory,  // missing, or not a folder
    };

    // Checks a folder value of the Departments table before anything is asked or removed.
    // `path` receives the cleaned path that a purge would work on (for the question).
    static Check check(const QVariant &folderValue, QString *path);

    struct Result
    {
        int removed = 0;
        int passedOver = 0; // entries that stay: sub-folders, read-only files, failed deletions
        bool listed = true; // false when the folder could not be opened
    };

    // Purges a folder that passed check(). Failed deletions are passed over.
    static Result purge(const QString &checkedPath);
};

} // namespace quelt::tool

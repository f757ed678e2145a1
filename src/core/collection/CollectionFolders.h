#pragma once

#include "core/common/FilePlacement.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace quelt::collection {

// The department's temporary and archive folders as the collection uses them.
namespace folders {

// Empty when the path names an existing directory by its full (absolute) path; otherwise the
// reason, naming the folder by its role ("temporary folder", "archive folder").
QString unusableReason(const QString &path, const QString &role);

// Empty unless the folder is the one that holds the embedded database file (whatever the spelling
// of the path): a collection there would list, copy and purge the database's own files. An empty
// databaseFile (a server database) allows every folder.
QString databaseFolderReason(const QString &path, const QString &databaseFile);

// Empty unless the temporary folder and the archive folder are one folder (whatever the spelling
// of their paths): then the reason why the collection neither archives nor purges.
QString sameFolderReason(const QString &temporary, const QString &archive);

// Copies the file `fileName` (a single safe file name) whole from one folder into the other under
// the name `toName`, never replacing a file there that holds other bytes: the copy then takes the
// next free "<stem>_<n><.ext>" (see placeFile), and a file with the same bytes is the copy
// already. The name it has there, or the failure's text.
PlacedFile copyFile(const QString &fromFolder, const QString &fileName, const QString &toFolder, const QString &toName);

// Makes the files `fileNames` of the folder, and the folder's entries for them, durable: written
// through to the disk, so that they survive a crash or power loss. One sync of the folder's file
// system where the system has it, otherwise one per file. Empty on success, otherwise the
// failure's text.
QString makeDurable(const QString &folder, const QStringList &fileNames);

} // namespace folders
} // namespace quelt::collection

#pragma once

#include <QString>
#include <QStringList>

namespace quelt {

// The working folders under the program folder: "Temporary", "Archive", "ExportSets" and "Log".
class WorkingFolders
{
public:
    static QStringList names();

    // Creates each folder that is missing (one level below the program folder). A folder that
    // cannot be created is passed over silently: what needs it reports its own failure later.
    static void createMissing(const QString &appPath);

    // The log file under a program folder: "Log/EmailLog.log".
    static QString logFileName(const QString &appPath);
};

} // namespace quelt

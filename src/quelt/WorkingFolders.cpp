/*
 * Keeps the fixed list of working folder names and builds paths under a program folder.
 * createMissing walks names(), so a name added there is created at the next call.
 */
#include "WorkingFolders.h"

#include <QDir>
#include <QFileInfo>

namespace quelt {

QStringList WorkingFolders::names()
{
    return {QStringLiteral("Temporary"), QStringLiteral("Archive"), QStringLiteral("ExportSets"),
            QStringLiteral("Log")};
}

void WorkingFolders::createMissing(const QString &appPath)
{
    const QDir programFolder(appPath);
    for (const QString &name : names()) {
        // The result of mkdir is not looked at, so the loop goes on to the next name whatever
        // happens.
        if (!QFileInfo(programFolder.filePath(name)).isDir())
            programFolder.mkdir(name);
    }
}

QString WorkingFolders::logFileName(const QString &appPath)
{
    // The path is only joined, not checked: the Log folder exists only once createMissing has made
    // it.
    return QDir(appPath).filePath(QStringLiteral("Log/EmailLog.log"));
}

} // namespace quelt

/*
 * Resolves the program folder with a trailing "/", taken from a process-wide override or else from
 * the running executable's folder, and builds paths below it.
 */
#include "AppPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>

namespace quelt {

namespace {

QString &overrideFolder()
{
    static QString folder;
    return folder;
}

QString withTrailingSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

QString AppPath::get()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return withTrailingSlash(QDir::cleanPath(QCoreApplication::applicationDirPath()));
}

void AppPath::set(const QString &folder)
{
    // The override is stored cleaned and slash-ended, so get() can return it unchanged; an empty
    // folder clears it.
    overrideFolder() = folder.isEmpty() ? QString() : withTrailingSlash(QDir::cleanPath(folder));
}

QString AppPath::file(const QString &relative)
{
    return get() + relative;
}

QString AppPath::computerName()
{
    QString name = QSysInfo::machineHostName();
    if (name.isEmpty())
        name = qEnvironmentVariable("COMPUTERNAME");
    return name;
}

} // namespace quelt

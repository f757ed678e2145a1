/*
 * Turns QueltDB.ini into a QueltDbSettings value and reads connection details out of it. The
 * readers lay the file's keys over defaults(), so each missing key keeps its default; engine(),
 * sqliteFilePath(), host() and port() then interpret the stored texts for the chosen engine.
 */
#include "QueltDbSettings.h"

#include "IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace quelt {

QueltDbSettings QueltDbSettings::defaults(const QString &computerName)
{
    QueltDbSettings s;
    // For example, computer name PC7 gives PC7\SQLExpress.
    s.serverName = computerName + QLatin1String("\\SQLExpress");
    return s;
}

QueltDbSettings QueltDbSettings::fromIni(const IniFile &ini, const QString &computerName)
{
    QueltDbSettings s = defaults(computerName);
    const QString section = QString::fromLatin1(Section);
    // value() drops one pair of matching quotes around each setting, so a quoted password loses
    // its quotes.
    s.driver = ini.value(section, QStringLiteral("Driver"), s.driver);
    s.serverName = ini.value(section, QStringLiteral("ServerName"), s.serverName);
    s.databaseName = ini.value(section, QStringLiteral("DatabaseName"), s.databaseName);
    s.userName = ini.value(section, QStringLiteral("UserName"), s.userName);
    s.password = ini.value(section, QStringLiteral("Password"), s.password);
    return s;
}

QueltDbSettings QueltDbSettings::read(const QString &iniPath, const QString &computerName)
{
    if (const auto ini = IniFile::load(iniPath))
        return fromIni(*ini, computerName);
    return defaults(computerName);
}

QueltDbSettings QueltDbSettings::readFromFolder(const QString &programFolder, const QString &computerName)
{
    return read(QDir(programFolder).filePath(QString::fromLatin1(FileName)), computerName);
}

bool QueltDbSettings::engine(DbEngine *result) const
{
    const QString d = driver.trimmed();
    DbEngine e;
    if (d.compare(QLatin1String("SQLServer"), Qt::CaseInsensitive) == 0)
        e = DbEngine::SqlServer;
    else if (d.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        e = DbEngine::PostgreSql;
    else if (d.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        e = DbEngine::Sqlite;
    else
        return false;
    // result may be null when only the check is wanted; on false it is left untouched.
    if (result)
        *result = e;
    return true;
}

QString QueltDbSettings::sqliteFilePath(const QString &programFolder) const
{
    if (QFileInfo(databaseName).isAbsolute())
        return QDir::cleanPath(databaseName);
    // For example, folder /opt/q and DatabaseName data/q.db give /opt/q/data/q.db; an absolute
    // name is only cleaned.
    return QDir::cleanPath(QDir(programFolder).filePath(databaseName));
}

namespace {

// Splits "host:port" or "host,port" (the SQL Server way of writing a port).
qsizetype portSeparator(const QString &server)
{
    // A comma is taken first, at its last place: "srv,1433" splits at the comma even when a colon
    // is present.
    const qsizetype comma = server.lastIndexOf(QLatin1Char(','));
    if (comma >= 0)
        return comma;
    const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
    // A bare IPv6 address has several colons and no port.
    if (colon >= 0 && server.indexOf(QLatin1Char(':')) == colon)
        return colon;
    return -1;
}

} // namespace

QString QueltDbSettings::host() const
{
    const QString server = serverName.trimmed();
    const qsizetype sep = portSeparator(server);
    return sep < 0 ? server : server.left(sep).trimmed();
}

int QueltDbSettings::port() const
{
    const QString server = serverName.trimmed();
    const qsizetype sep = portSeparator(server);
    if (sep < 0)
        return 0;
    bool ok = false;
    const int p = server.mid(sep + 1).trimmed().toInt(&ok);
    // A port that is not a number or lies outside 1..65535 gives 0: "db:abc" and "db:70000" both
    // give 0.
    return ok && p > 0 && p < 65536 ? p : 0;
}

QString engineName(DbEngine engine)
{
    switch (engine) {
    case DbEngine::SqlServer:
        return QStringLiteral("SQLServer");
    case DbEngine::PostgreSql:
        return QStringLiteral("PostgreSQL");
    case DbEngine::Sqlite:
        return QStringLiteral("SQLite");
    }
    // Reached only for a value outside the enum's three members.
    return {};
}

} // namespace quelt

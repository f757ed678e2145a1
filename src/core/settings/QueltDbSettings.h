#pragma once

#include <QString>

namespace quelt {

class IniFile;

// The database engines Quelt runs on.
enum class DbEngine {
    SqlServer, // production: QODBC (FreeTDS on Linux, the vendor's driver on Windows)
    PostgreSql, // QPSQL
    Sqlite, // QSQLITE, the embedded default of scripts/run
};

// The database settings of the file QueltDB.ini beside each program, section "QueltDatabase".
// A missing file or key takes its default; the programs never write the file.
struct QueltDbSettings
{
    static constexpr const char *FileName = "QueltDB.ini";
    static constexpr const char *Section = "QueltDatabase";
    static constexpr const char *DefaultDatabaseName = "NORV_Quelt";

    // "Driver": "SQLServer" (default, so existing files keep working), "PostgreSQL" or "SQLite",
    // compared without case. Anything else leaves the engine unknown (the connection then fails).
    QString driver = QStringLiteral("SQLServer");
    // "ServerName": default this computer's name followed by "\SQLExpress". For PostgreSQL a
    // host, optionally followed by ":port" or ",port". Unused for SQLite.
    QString serverName;
    // "DatabaseName": default "NORV_Quelt". For SQLite the database file, relative to the program folder.
    QString databaseName = QString::fromLatin1(DefaultDatabaseName);
    // "UserName": empty means Windows (integrated) authentication on SQL Server.
    QString userName;
    // "Password": used only when UserName is not empty.
    QString password;

    // The defaults alone (what a missing file gives).
    static QueltDbSettings defaults(const QString &computerName);
    // Reads the settings from INI text already loaded.
    static QueltDbSettings fromIni(const IniFile &ini, const QString &computerName);
    // Reads QueltDB.ini at the path; a missing or unreadable file gives the defaults.
    static QueltDbSettings read(const QString &iniPath, const QString &computerName);
    // Reads QueltDB.ini from a program folder.
    static QueltDbSettings readFromFolder(const QString &programFolder, const QString &computerName);

    // The engine the "Driver" value names, or false when it names none.
    bool engine(DbEngine *engine) const;
    bool usesIntegratedAuthentication() const { return userName.isEmpty(); }
    // For SQLite: the database file, resolved against the program folder when relative.
    QString sqliteFilePath(const QString &programFolder) const;
    // For PostgreSQL: host and port parsed from ServerName (port 0 = the default).
    QString host() const;
    int port() const;
};

QString engineName(DbEngine engine);

} // namespace quelt

#pragma once

#include "core/settings/QueltDbSettings.h"

#include <QSqlDatabase>
#include <QString>

namespace quelt::db {

// Opens the program's connection as QueltDB.ini says:
//   SQLServer  -> QODBC with an ODBC connection string (FreeTDS on Linux, the vendor driver on Windows);
//                 UserName empty = integrated authentication, the password then unused.
//   PostgreSQL -> QPSQL, ServerName = host[:port].
//   SQLite     -> QSQLITE on the file DatabaseName (relative to the program folder); the file must
//                 exist: the programs never create a database.
// Money is read with high precision (exact text). Throws DbError when the connection fails.
class DatabaseConnection
{
public:
    static QSqlDatabase open(const QueltDbSettings &settings, const QString &programFolder,
                             const QString &connectionName);
    // Closes a connection and removes it from Qt's list.
    static void close(const QString &connectionName);

    // The ODBC connection string for SQL Server; values are quoted as ODBC requires.
    static QString sqlServerConnectionString(const QueltDbSettings &settings);
    // Quotes one value of an ODBC connection string when it holds ";", "{" , "}" or blanks.
    static QString odbcValue(const QString &value);

    // The database file of an embedded (SQLite) connection; empty for a server database.
    static QString embeddedFile(const QSqlDatabase &db);

    // Settings that every connection of the programs gets (also those tests open themselves):
    // configure() before opening, configureOpened() after.
    static void configure(QSqlDatabase &db);
    static void configureOpened(QSqlDatabase &db);

    // How long a connection waits for another connection's lock: SQLite's busy time-out, and
    // PostgreSQL's lock_timeout. A wait that runs out fails with text 401 (see DbError).
    static constexpr int LockWaitMs = 30000;
    static constexpr int SqliteBusyTimeoutMs = LockWaitMs;
};

} // namespace quelt::db

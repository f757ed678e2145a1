#pragma once

#include "core/settings/QueltDbSettings.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace quelt::db {

// Applies the schema script of an engine (db/sqlite.sql, db/postgresql.sql, db/sqlserver.sql) to an
// empty database. The programs never create tables: setup, scripts/run and the tests do, through this.
class SchemaInstaller
{
public:
    static QString scriptFileName(DbEngine engine);
    // The folder holding the scripts: QUELT_DB_DIR from the environment, "db" beside the program,
    // or the source tree's db/ folder this build was made from.
    static QString scriptFolder();
    static QString scriptPath(DbEngine engine);

    // Splits a script into statements: ";" at the end of a statement, or a line "GO" (SQL Server
    // batches); comments and quoted text are respected.
    static QStringList splitStatements(const QString &script);

    // Whether the database already holds the schema (its Departments table).
    static bool isInstalled(QSqlDatabase db);
    // Runs every statement of the engine's script (in one transaction where the engine allows
    // DDL in transactions). Throws DbError naming the failing statement.
    static void install(QSqlDatabase db);
    static void install(QSqlDatabase db, const QString &scriptPath);

    // Brings a database that already holds the schema up to date, from the engine's script: the
    // staging tables get their RunKey column (with its index), the table StagingRuns is created,
    // and the support views of the process run are made again. Safe to run again; one transaction
    // where the engine allows DDL in one. Returns what it changed (empty when nothing). Throws DbError.
    static QStringList upgrade(QSqlDatabase db);
    static QStringList upgrade(QSqlDatabase db, const QString &scriptPath);

    // What scripts/run needs: the database that QueltDB.ini names gets the schema when it has none,
    // and is brought up to date (upgrade) when it has.
    // For SQLite a missing file is created first. Returns a line for the user; throws DbError.
    static QString installForSettings(const QString &iniPath);
};

} // namespace quelt::db

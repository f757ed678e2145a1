#pragma once

#include "TestServices.h"

#include "core/settings/QueltDbSettings.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

namespace quelt::test {

// The run key of rows that a test stages without a StagingRun of its own (processing fixtures,
// the staging writer): far above the keys that StagingRuns hands out in a test database. A run
// processes exactly the rows of its key.
inline constexpr int TestRunKey = 999999;

// A fresh database with the schema of db/, for one test:
//   "QSQLITE": a temporary file;
//   "QPSQL":   a new, uniquely named database on the test PostgreSQL (QUELT_TEST_PG_*), dropped at the end;
//   "QODBC":   the same kind of PostgreSQL database, reached through QODBC and psqlODBC (the code path
//              SQL Server takes).
// open() creates it, applies the engine's schema script and opens a named connection. The destructor
// closes every connection this object opened and removes the database.
class TestDatabase
{
public:
    explicit TestDatabase(const QString &engine, bool installSchema = true);
    ~TestDatabase();

    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    // True for the engines that need the PostgreSQL service.
    bool needsServer() const;
    bool open();
    QString errorText() const { return m_error; }

    QString engine() const { return m_engine; }
    quelt::DbEngine dbEngine() const;
    // The open connection (named connectionName()).
    QSqlDatabase db() const;
    QString connectionName() const { return m_connectionName; }
    // The SQLite file or the PostgreSQL database name.
    QString databaseName() const { return m_databaseName; }

    // Opens another connection to the same database, through the same driver, configured as the
    // programs configure theirs. Closed by the destructor (or DatabaseConnection::close).
    QSqlDatabase openConnection(const QString &name);

    // QueltDB.ini settings that reach this database (SQLite: absolute file path; PostgreSQL:
    // host:port and the test login). Not available for "QODBC" (the file cannot name an ODBC
    // driver for PostgreSQL): tests of that path open connections through openConnection().
    quelt::QueltDbSettings settings() const;
    // Writes those settings as QueltDB.ini into a folder; returns the file's path.
    QString writeIni(const QString &folder) const;

    // Runs a statement on the connection; QFAIL-style failures are the caller's: returns the error.
    QString exec(const QString &sql) const;

private:
    bool createServerDatabase();
    void dropServerDatabase();
    QSqlDatabase addConnection(const QString &name);

    QString m_engine;
    bool m_installSchema;
    QString m_error;
    QString m_connectionName;
    QString m_databaseName;
    QStringList m_connections;
    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_serverDatabaseCreated = false;
};

// Runs a statement with values bound by name (":key" for each key of the map, through
// SqlDialect::bind) and reads its rows to the end; returns the error text, empty on success.
QString execSql(QSqlDatabase db, const QString &sql, const QVariantMap &values = {});

// The first column of the first row a query reads, as text: "NULL" for NULL, "<none>" without a
// row, "<error>" when it fails. Values are bound by name (":key"), as execSql binds them.
QString valueOf(QSqlDatabase db, const QString &sql, const QVariantMap &values = {});

// Adds the column "engine" and one row per engine to a data-driven test:
// "sqlite" and "postgresql", and "odbc" (QODBC through psqlODBC to PostgreSQL) when asked.
void addEngineRows(bool withOdbc = false);

} // namespace quelt::test

// Declares and opens a TestDatabase for the engine: skips (or under CI fails) the test when the
// engine's service is absent, and fails it when the database cannot be made.
#define QUELT_TEST_DATABASE(var, engine)                           \
    quelt::test::TestDatabase var(engine);                         \
    if (var.needsServer())                                         \
        QUELT_REQUIRE_SERVICE("QUELT_TEST_PG_PORT", "PostgreSQL"); \
    QVERIFY2(var.open(), qPrintable(var.errorText()))

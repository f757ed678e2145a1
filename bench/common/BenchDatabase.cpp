/*
 * Opens SQLite and PostgreSQL connections for the benches, each registered under the caller's
 * connection name and configured as the program does before it opens, throwing db::DbError when
 * opening fails. openPostgres takes server and login from the QUELT_TEST_PG_* variables.
 * onPostgresServer reuses it on a connection named "admin" for one statement, then closes that
 * connection.
 */
#include "BenchDatabase.h"

#include "core/db/DatabaseConnection.h"
#include "core/db/DbError.h"

#include <QSqlError>
#include <QSqlQuery>

namespace quelt::bench {

QSqlDatabase openDatabase(const QString &path, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    // configure runs before open, so whatever it sets applies to the connection as it is opened.
    db::DatabaseConnection::configure(db);
    if (!db.open())
        throw db::DbError(QStringLiteral("open ") + path, db.lastError());
    return db;
}

QSqlDatabase openPostgres(const QString &database, const QString &connection)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(qEnvironmentVariable("QUELT_TEST_PG_HOST", QStringLiteral("127.0.0.1")));
    // An unset or non-numeric port variable gives 0.
    db.setPort(qEnvironmentVariableIntValue("QUELT_TEST_PG_PORT"));
    db.setUserName(qEnvironmentVariable("QUELT_TEST_PG_USER"));
    db.setPassword(qEnvironmentVariable("QUELT_TEST_PG_PASSWORD"));
    db.setDatabaseName(database);
    db::DatabaseConnection::configure(db);
    if (!db.open())
        throw db::DbError(QStringLiteral("open ") + database, db.lastError());
    return db;
}

void onPostgresServer(const QString &sql)
{
    {
        QSqlDatabase admin = openPostgres(qEnvironmentVariable("QUELT_TEST_PG_DATABASE"), QStringLiteral("admin"));
        QSqlQuery q(admin);
        db::exec(q, sql);
    }
    // The inner block has already destroyed admin and q, so no handle to the "admin" connection is
    // alive when it is closed.
    db::DatabaseConnection::close(QStringLiteral("admin"));
}

} // namespace quelt::bench

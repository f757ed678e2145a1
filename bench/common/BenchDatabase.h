#pragma once

#include <QSqlDatabase>
#include <QString>

namespace quelt::bench {

// Opens (creating it if need be) the SQLite database file under the connection name, configured
// as the programs configure theirs. Throws db::DbError.
QSqlDatabase openDatabase(const QString &path, const QString &name);

// A database of the test PostgreSQL, as scripts/start-test-services describes it in the
// environment (QUELT_TEST_PG_HOST, _PORT, _USER, _PASSWORD). Throws db::DbError.
QSqlDatabase openPostgres(const QString &database, const QString &connection);
// Runs a statement (CREATE or DROP DATABASE) on the test login's own database.
void onPostgresServer(const QString &sql);

} // namespace quelt::bench

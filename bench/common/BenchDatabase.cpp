#include "BenchDatabase.h"

#include "core/db/DatabaseConnection.h"
#include "core/db/DbError.h"

#include <QSqlError>

namespace quelt::bench {

QSqlDatabase openDatabase(const QString &path, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db::DatabaseConnection::configure(db);
    if (!db.open())
        throw db::DbError(QStringLiteral("open ") + path, db.lastError());
    return db;
}

} // namespace quelt::bench

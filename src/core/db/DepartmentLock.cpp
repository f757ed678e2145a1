/*
 * Queues writers of the same department on PostgreSQL through a transaction-level advisory lock on
 * the pair (KeySpace, department ID). On the other engines take() returns at once.
 */
#include "DepartmentLock.h"

#include "DbError.h"
#include "SqlDialect.h"
#include "Transaction.h"

#include <QSqlQuery>

namespace quelt::db {

void DepartmentLock::take(QSqlDatabase db, int departmentId)
{
    if (SqlDialect::forDatabase(db).engine() != DbEngine::PostgreSql)
        return;
    if (!Transaction::isOpen(db))
        throw DbError(QStringLiteral("The department's lock is taken inside a transaction"));
    QSqlQuery query(db);
    prepare(query, QStringLiteral("SELECT pg_advisory_xact_lock(:KeySpace, :DepartmentID)"));
    query.bindValue(QStringLiteral(":KeySpace"), KeySpace);
    query.bindValue(QStringLiteral(":DepartmentID"), departmentId);
    exec(query);
    // Reads the result so the SELECT completes; the lock itself lasts until the transaction ends.
    while (query.next()) {}
}

} // namespace quelt::db

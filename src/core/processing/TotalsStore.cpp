/*
 * Picks the store a connection allows and holds the parts every engine shares. Statements come
 * from TotalsStatements, bound to named parameters, and run through the subclass's select();
 * count() reads a single value and drains the rest. Writers are BatchUpdates on the same
 * connection through the subclass's writeRoute(). beginWrites opens the transaction before it
 * takes the department lock, so the lock is held inside the transaction.
 */
#include "TotalsStore.h"

#include "PgTotalsStore.h"
#include "QtTotalsStore.h"
#include "SqliteTotalsStore.h"
#include "TotalsLayout.h"

#include "core/db/DepartmentLock.h"
#include "core/db/PgConnection.h"
#include "core/db/SqliteStatement.h"

namespace quelt {

std::unique_ptr<TotalsStore> TotalsStore::open(QSqlDatabase db, const TotalsLayout &layout)
{
    // A null handle means the connection cannot be reached that way, so the next route is tried,
    // with Qt SQL last.
    if (sqlite3 *sqlite = db::SqliteStatement::handle(db))
        return std::make_unique<SqliteTotalsStore>(std::move(db), layout, sqlite);
    if (PGconn *pg = db::PgConnection::handle(db))
        return std::make_unique<PgTotalsStore>(std::move(db), layout, pg);
    return std::make_unique<QtTotalsStore>(std::move(db), layout);
}

// m_db is declared before m_dialect, so the dialect reads the connection after it has been moved
// in; the moved-from db parameter must not be used here.
TotalsStore::TotalsStore(QSqlDatabase db, const TotalsLayout &layout)
    : m_db(std::move(db))
    , m_dialect(db::SqlDialect::forDatabase(m_db))
    , m_statements(layout, m_dialect)
{
}

TotalsStore::~TotalsStore() = default;

std::unique_ptr<db::Transaction> TotalsStore::beginWrites(std::optional<int> department)
{
    // The transaction is opened first so that the lock taken next belongs to it; with no
    // department, no lock is taken.
    auto transaction = std::make_unique<db::Transaction>(m_db, db::Transaction::Intent::Writes);
    if (department)
        db::DepartmentLock::take(m_db, *department);
    return transaction;
}

qint64 TotalsStore::count(const QString &sql, const Bindings &bindings)
{
    const std::unique_ptr<TotalsRows> rows = select(sql, bindings);
    // An empty result counts as 0.
    const qint64 count = rows->next() ? rows->value(0).toLongLong() : 0;
    // The rows are read to the end, as TotalsRows requires before the next statement on the
    // connection.
    while (rows->next()) {}
    return count;
}

qint64 TotalsStore::stagedCount(int runKey)
{
    return count(m_statements.stagedCount(), {{":RunKey", runKey}});
}

std::unique_ptr<TotalsRows> TotalsStore::staged(int runKey)
{
    return select(m_statements.staged(), {{":RunKey", runKey}});
}

std::unique_ptr<TotalsRows> TotalsStore::devices(int department)
{
    return select(m_statements.devices(), {{":DepartmentID", department}});
}

qint64 TotalsStore::departmentTotals(int department)
{
    return count(m_statements.departmentTotals(), {{":DepartmentID", department}});
}

std::unique_ptr<TotalsRows> TotalsStore::totals(int department, std::optional<int> runKey)
{
    Bindings bindings{{":DepartmentID", department}};
    // Without a run key the whole department is read, and only :DepartmentID is bound.
    if (runKey) {
        bindings.emplace_back(":StagedDepartment", department);
        bindings.emplace_back(":RunKey", *runKey);
    }
    return select(m_statements.totals(!runKey), bindings);
}

std::unique_ptr<db::BatchUpdate> TotalsStore::writer(const TotalsStatements::Written &written, int rowsPerBatch)
{
    // Every writer shares this connection and the subclass's route.
    return std::make_unique<db::BatchUpdate>(m_db, written.table, written.columns, written.keys, rowsPerBatch,
                                             writeRoute());
}

std::unique_ptr<db::BatchUpdate> TotalsStore::totalsWriter(int rowsPerBatch)
{
    return writer(m_statements.totalsWritten(), rowsPerBatch);
}

std::unique_ptr<db::BatchUpdate> TotalsStore::devicesWriter(int rowsPerBatch, bool withDetails)
{
    return writer(m_statements.devicesWritten(withDetails), rowsPerBatch);
}

} // namespace quelt

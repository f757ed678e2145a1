#pragma once

#include "TotalsRows.h"
#include "TotalsStatements.h"

#include "core/db/BatchUpdate.h"
#include "core/db/SqlDialect.h"
#include "core/db/Transaction.h"

#include <QDateTime>
#include <QSqlDatabase>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quelt {

struct TotalsLayout;

// Where the totals fold (TotalsUpdate) reads its rows and writes its results, on one connection.
// The statements are the same on every engine (TotalsStatements); what differs is the way the
// rows travel, and that is what the implementations are for: QtTotalsStore through Qt SQL (SQL
// Server, and any connection the others cannot reach behind), SqliteTotalsStore straight through
// SQLite's C interface, PgTotalsStore through libpq. open() picks the one the connection allows.
class TotalsStore
{
public:
    // Named parameters of a statement and their values.
    using Bindings = std::vector<std::pair<const char *, QVariant>>;

    // The fastest store the connection allows.
    static std::unique_ptr<TotalsStore> open(QSqlDatabase db, const TotalsLayout &layout);
    virtual ~TotalsStore();

    TotalsStore(const TotalsStore &) = delete;
    TotalsStore &operator=(const TotalsStore &) = delete;

    // A transaction that reads rows in order to write them back (Transaction::Intent::Writes),
    // with the department's lock taken inside it (DepartmentLock). Throws DbError.
    std::unique_ptr<db::Transaction> beginWrites(std::optional<int> department);

    // The run's staged rows (TotalsStatements::staged()) and how many there are.
    qint64 stagedCount(int runKey);
    std::unique_ptr<TotalsRows> staged(int runKey);
    // The serial numbers of the department's devices.
    std::unique_ptr<TotalsRows> devices(int department);
    // The department's total rows: how many, and the rows themselves (TotalsStatements::totals()):
    // all of them, or with a run key only those that its staged rows of the department name.
    qint64 departmentTotals(int department);
    std::unique_ptr<TotalsRows> totals(int department, std::optional<int> runKey);

    // Writers of total rows and device rows, their values set in the order of
    // TotalsStatements::Written; rowsPerBatch as for BatchUpdate. Keep them beyond a failed
    // transaction.
    std::unique_ptr<db::BatchUpdate> totalsWriter(int rowsPerBatch);
    std::unique_ptr<db::BatchUpdate> devicesWriter(int rowsPerBatch, bool withDetails);
    // The value a date-time is written as (a null one for an invalid date-time).
    QVariant dateValue(const QDateTime &dateTime) const { return m_dialect.dateTimeValue(dateTime); }

protected:
    TotalsStore(QSqlDatabase db, const TotalsLayout &layout);

    // Runs a SELECT with its named parameters. Throws DbError.
    virtual std::unique_ptr<TotalsRows> select(const QString &sql, const Bindings &bindings) = 0;
    // How the writers reach the database.
    virtual db::BatchUpdate::Route writeRoute() const = 0;

    QSqlDatabase m_db;

private:
    qint64 count(const QString &sql, const Bindings &bindings);
    std::unique_ptr<db::BatchUpdate> writer(const TotalsStatements::Written &written, int rowsPerBatch);

    db::SqlDialect m_dialect;
    TotalsStatements m_statements;
};

} // namespace quelt

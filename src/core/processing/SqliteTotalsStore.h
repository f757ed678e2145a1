#pragma once

#include "TotalsStore.h"

struct sqlite3;

namespace quelt {

// The totals fold's rows straight through SQLite's C interface (SqliteStatement), on the
// connection behind a QSQLITE one, and written one row per prepared statement run again and
// again. Why: Qt turns every value of the hundred integer columns of a total row into a QVariant,
// which costs more than SQLite's own work; on bench_processing's 100,000 staged readings (release
// build) the fold took 1.6 s of processor time this way against 3.2 s through QtTotalsStore.
class SqliteTotalsStore : public TotalsStore
{
public:
    // sqlite is SqliteStatement::handle(db).
    SqliteTotalsStore(QSqlDatabase db, const TotalsLayout &layout, sqlite3 *sqlite);

protected:
    std::unique_ptr<TotalsRows> select(const QString &sql, const Bindings &bindings) override;
    db::BatchUpdate::Route writeRoute() const override { return db::BatchUpdate::Route::Direct; }

private:
    sqlite3 *m_sqlite;
};

} // namespace quelt

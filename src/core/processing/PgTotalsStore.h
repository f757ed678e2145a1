#pragma once

#include "TotalsStore.h"

#include "core/db/PgConnection.h"

namespace quelt {

// The totals fold's rows through libpq (PgRows), on the connection behind a QPSQL one, and
// written by copying them into a temporary table (PgCopy) that one UPDATE joins. Why: Qt's driver
// sends every value of a hundred-column total row as a literal of a statement the server parses
// again, and reads each one back through a QVariant; on bench_processing's 100,000 staged readings
// (release build) the fold took 4.0 s this way against 22.5 s through QtTotalsStore.
class PgTotalsStore : public TotalsStore
{
public:
    // pg is PgConnection::handle(db).
    PgTotalsStore(QSqlDatabase db, const TotalsLayout &layout, PGconn *pg);

protected:
    std::unique_ptr<TotalsRows> select(const QString &sql, const Bindings &bindings) override;
    db::BatchUpdate::Route writeRoute() const override { return db::BatchUpdate::Route::Direct; }

private:
    PGconn *m_pg;
};

} // namespace quelt

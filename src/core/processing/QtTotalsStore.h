#pragma once

#include "TotalsStore.h"

namespace quelt {

// The totals fold's rows through Qt SQL, on any engine: the form for SQL Server, and for a
// connection whose engine's own client library this program cannot reach. The writes go several
// rows per statement (BatchUpdate).
class QtTotalsStore : public TotalsStore
{
public:
    QtTotalsStore(QSqlDatabase db, const TotalsLayout &layout);

protected:
    std::unique_ptr<TotalsRows> select(const QString &sql, const Bindings &bindings) override;
    db::BatchUpdate::Route writeRoute() const override { return db::BatchUpdate::Route::Qt; }
};

} // namespace quelt

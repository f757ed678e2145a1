/*
 * Reads the totals fold's rows through a SqliteStatement on the raw SQLite handle. select prepares
 * the statement, then binds every named value on its cursor before any row is read.
 */
#include "SqliteTotalsStore.h"

#include "NativeTotalsRows.h"

#include "core/db/SqliteStatement.h"

namespace quelt {

SqliteTotalsStore::SqliteTotalsStore(QSqlDatabase db, const TotalsLayout &layout, sqlite3 *sqlite)
    : TotalsStore(std::move(db), layout)
    , m_sqlite(sqlite)
{
}

std::unique_ptr<TotalsRows> SqliteTotalsStore::select(const QString &sql, const Bindings &bindings)
{
    auto rows = std::make_unique<NativeTotalsRows<db::SqliteStatement>>(m_sqlite, sql);
    for (const auto &[name, value] : bindings)
        rows->cursor().bind(name, value);
    return rows;
}

} // namespace quelt

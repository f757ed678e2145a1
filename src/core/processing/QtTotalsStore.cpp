/*
 * Reads the totals fold's rows through a QSqlQuery, on any Qt driver. QtRows prepares the
 * statement, binds each named value and executes it in its constructor, so select hands back rows
 * that are ready for next.
 */
#include "QtTotalsStore.h"

#include "core/db/DbError.h"

#include <QSqlQuery>

namespace quelt {

namespace {

class QtRows : public TotalsRows
{
public:
    QtRows(QSqlDatabase db, const QString &sql, const TotalsStore::Bindings &bindings)
        : m_query(db)
    {
        // Forward-only: each row is read once, in order, so the driver need not keep the rows
        // already passed.
        m_query.setForwardOnly(true);
        db::prepare(m_query, sql);
        for (const auto &[name, value] : bindings)
            m_query.bindValue(QLatin1String(name), value);
        db::exec(m_query);
    }

    bool next() override { return m_query.next(); }
    QVariant value(int column) const override { return m_query.value(column); }

private:
    QSqlQuery m_query;
};

} // namespace

QtTotalsStore::QtTotalsStore(QSqlDatabase db, const TotalsLayout &layout)
    : TotalsStore(std::move(db), layout)
{
}

std::unique_ptr<TotalsRows> QtTotalsStore::select(const QString &sql, const Bindings &bindings)
{
    return std::make_unique<QtRows>(m_db, sql, bindings);
}

} // namespace quelt

/*
 * Rewrites the totals fold's named placeholders into libpq's numbered form and reads the rows
 * through a PgRows cursor on the stored connection. select numbers the bindings in the order it is
 * given them, rewriting the whole statement once per binding.
 */
#include "PgTotalsStore.h"

#include "NativeTotalsRows.h"

#include "core/db/PgRows.h"

namespace quelt {

namespace {

// The statement with each use of the named placeholder replaced by libpq's $number.
QString withNumber(const QString &sql, QLatin1String name, int number)
{
    const QString mark = QLatin1Char('$') + QString::number(number);
    QString result;
    qsizetype from = 0;
    // With name X and number 2, "XY" and "X_1" are left as they are, while "X)" becomes "$2)".
    for (qsizetype at = sql.indexOf(name); at >= 0; at = sql.indexOf(name, at + name.size())) {
        const qsizetype end = at + name.size();
        if (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('_')))
            continue; // a longer name
        result += QStringView(sql).mid(from, at - from);
        result += mark;
        from = end;
    }
    result += QStringView(sql).mid(from);
    return result;
}

} // namespace

PgTotalsStore::PgTotalsStore(QSqlDatabase db, const TotalsLayout &layout, PGconn *pg)
    : TotalsStore(std::move(db), layout)
    , m_pg(pg)
{
}

std::unique_ptr<TotalsRows> PgTotalsStore::select(const QString &sql, const Bindings &bindings)
{
    QString numbered = sql;
    std::vector<QVariant> values;
    for (const auto &[name, value] : bindings) {
        values.push_back(value);
        // A binding's number is its place in values, so $n and the nth value passed to PgRows stay
        // paired.
        numbered = withNumber(numbered, QLatin1String(name), int(values.size()));
    }
    return std::make_unique<NativeTotalsRows<db::PgRows>>(m_pg, numbered, values);
}

} // namespace quelt

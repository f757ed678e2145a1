#pragma once

#include "core/common/QueltError.h"

#include <QSqlDatabase>
#include <QVariantMap>

namespace quelt {

// The statements that change rows of BillingHistory from its grid.
//
// The table has no key: a row is found by all its values, NULL matching NULL. Each change affects
// exactly one row, also when several rows hold the same values (they are indistinguishable, so any
// one of them stands for the one in the grid), and runs in a transaction that is committed only
// when exactly one row was affected; otherwise nothing changes and RowNotFound is thrown.
class BillingHistoryTable
{
public:
    // The row in the grid is no longer in the table (changed or deleted meanwhile).
    class RowNotFound : public QueltError
    {
    public:
        RowNotFound();
    };

    explicit BillingHistoryTable(QSqlDatabase db);

    // Every column of the table, in table order.
    static QStringList columns();

    // Adds a row; columns missing from the map are NULL. Unknown column names are refused.
    void insert(const QVariantMap &values);
    // Sets columns of the one row whose values are `original` (every column, as read).
    void update(const QVariantMap &original, const QVariantMap &changes);
    // Deletes the one row whose values are `original`.
    void remove(const QVariantMap &original);

private:
    QString matchCondition(const QVariantMap &original, QVariantMap &bindings) const;
    // The statement's condition narrowed to a single one of the matching rows.
    QString oneRow(const QString &condition) const;
    void execChangingOneRow(const QString &sql, const QVariantMap &bindings);
    QVariant bindable(const QString &column, const QVariant &value) const;
    static QString canonicalColumn(const QString &name);

    QSqlDatabase m_db;
};

} // namespace quelt

/*
 * Builds and runs the statements that insert, update and delete BillingHistory rows. Column names
 * are checked against the schema before they go into SQL text, and values are converted by column
 * kind before binding. Because the table has no key, update and remove find the row with a
 * condition over every column, which is then narrowed to a single row for the engine in use. All
 * three go through execChangingOneRow, which commits only when exactly one row was affected.
 */
#include "BillingHistoryTable.h"

#include "core/db/DbError.h"
#include "core/common/Money.h"
#include "core/common/NaiveDateTime.h"
#include "core/db/Schema.h"
#include "core/db/SqlDialect.h"
#include "core/db/Transaction.h"

#include <QSqlQuery>

namespace quelt {

using namespace quelt::db;

BillingHistoryTable::RowNotFound::RowNotFound()
    : QueltError(QStringLiteral("The billing history row is no longer in the table."))
{
}

BillingHistoryTable::BillingHistoryTable(QSqlDatabase db)
    : m_db(std::move(db))
{
}

QStringList BillingHistoryTable::columns()
{
    return schema::columnNames(schema::BillingHistory);
}

// Returns the schema's spelling of the name, as hasColumn reports it. An unknown name throws
// DbError, so only schema column names are ever pasted into statement text.
QString BillingHistoryTable::canonicalColumn(const QString &name)
{
    QString canonical;
    if (!schema::hasColumn(schema::BillingHistory, name, &canonical))
        throw DbError(QStringLiteral("BillingHistory has no column %1.").arg(name));
    return canonical;
}

// NULL and invalid values pass through unchanged and bind as NULL. A column whose kind the schema
// does not know is treated as Text and passed as given. A value that is no amount or date-time
// throws DbError before any statement is prepared.
QVariant BillingHistoryTable::bindable(const QString &column, const QVariant &value) const
{
    if (value.isNull() || !value.isValid())
        return value;
    switch (schema::kindOfColumn(column).value_or(schema::ColumnKind::Text)) {
    case schema::ColumnKind::Money: {
        const std::optional<Money> money = Money::fromVariant(value);
        if (!money)
            throw DbError(QStringLiteral("\"%1\" is no amount for %2.").arg(value.toString(), column));
        return money->toVariant();
    }
    case schema::ColumnKind::DateTime: {
        const QDateTime when = readDateTime(value);
        if (!when.isValid())
            throw DbError(QStringLiteral("\"%1\" is no date and time for %2.").arg(value.toString(), column));
        return when;
    }
    default:
        return value;
    }
}

// Builds one term per schema column, in table order, joined with AND. A column absent from
// `original` gets an invalid QVariant and so becomes IS NULL, because "= NULL" never matches in
// SQL. Example: {Code: "A", Note: null} over Code, Note gives "Code = :o_Code AND Note IS NULL".
// The :o_ prefix keeps these bindings apart from update's :n_ ones in the same map.
QString BillingHistoryTable::matchCondition(const QVariantMap &original, QVariantMap &bindings) const
{
    QStringList parts;
    for (const QString &column : columns()) {
        const QVariant value = original.value(column);
        if (value.isNull() || !value.isValid()) {
            parts << column + QStringLiteral(" IS NULL");
        } else {
            const QString placeholder = QStringLiteral(":o_") + column;
            parts << column + QStringLiteral(" = ") + placeholder;
            bindings.insert(placeholder, bindable(column, value));
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

// For SQLite and PostgreSQL, the condition becomes a subquery that picks one physical row by rowid
// or ctid. That way only one of several identical rows is changed.
QString BillingHistoryTable::oneRow(const QString &condition) const
{
    switch (SqlDialect::forDatabase(m_db).engine()) {
    case DbEngine::Sqlite:
        return QStringLiteral("rowid IN (SELECT rowid FROM BillingHistory WHERE %1 LIMIT 1)").arg(condition);
    case DbEngine::PostgreSql:
        return QStringLiteral("ctid IN (SELECT ctid FROM BillingHistory WHERE %1 LIMIT 1)").arg(condition);
    case DbEngine::SqlServer:
        break; // narrowed by TOP (1) in the statement itself
    }
    return condition;
}

void BillingHistoryTable::execChangingOneRow(const QString &sql, const QVariantMap &bindings)
{
    const SqlDialect dialect = SqlDialect::forDatabase(m_db);
    // The statement runs inside this transaction, which is committed only at the end.
    Transaction transaction(m_db);
    QSqlQuery query(m_db);
    prepare(query, sql);
    for (auto it = bindings.begin(); it != bindings.end(); ++it)
        dialect.bind(query, it.key(), it.value());
    exec(query);
    const int affected = query.numRowsAffected();
    query.finish();
    // Zero affected rows means no row holds the read values any more. Throwing here skips the
    // commit.
    if (affected != 1)
        throw RowNotFound(); // the transaction rolls back
    transaction.commit();
}

// Each key is canonicalised and bound under ":" plus that canonical name. An empty map is refused
// because the statement would have no columns.
void BillingHistoryTable::insert(const QVariantMap &values)
{
    QStringList names;
    QStringList placeholders;
    QVariantMap bindings;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString column = canonicalColumn(it.key());
        names << column;
        placeholders << QStringLiteral(":") + column;
        bindings.insert(QStringLiteral(":") + column, bindable(column, it.value()));
    }
    if (names.isEmpty())
        throw DbError(QStringLiteral("A billing history row needs at least one value."));
    const QString sql = QStringLiteral("INSERT INTO BillingHistory (%1) VALUES (%2)")
                            .arg(names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    execChangingOneRow(sql, bindings);
}

void BillingHistoryTable::update(const QVariantMap &original, const QVariantMap &changes)
{
    // An empty change touches nothing, so no RowNotFound is raised even when the row has gone.
    if (changes.isEmpty())
        return;
    QVariantMap bindings;
    QStringList assignments;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const QString column = canonicalColumn(it.key());
        assignments << column + QStringLiteral(" = :n_") + column;
        bindings.insert(QStringLiteral(":n_") + column, bindable(column, it.value()));
    }
    const QString condition = matchCondition(original, bindings);
    // On SQL Server the narrowing is TOP (1) right after UPDATE; oneRow then returns the condition
    // unchanged.
    const bool top = SqlDialect::forDatabase(m_db).engine() == DbEngine::SqlServer;
    const QString sql = QStringLiteral("UPDATE %1BillingHistory SET %2 WHERE %3")
                            .arg(top ? QStringLiteral("TOP (1) ") : QString(), assignments.join(QStringLiteral(", ")),
                                 oneRow(condition));
    execChangingOneRow(sql, bindings);
}

// Uses the same all-column match as update, with TOP (1) after DELETE on SQL Server.
void BillingHistoryTable::remove(const QVariantMap &original)
{
    QVariantMap bindings;
    const QString condition = matchCondition(original, bindings);
    const bool top = SqlDialect::forDatabase(m_db).engine() == DbEngine::SqlServer;
    const QString sql = QStringLiteral("DELETE %1FROM BillingHistory WHERE %2")
                            .arg(top ? QStringLiteral("TOP (1) ") : QString(), oneRow(condition));
    execChangingOneRow(sql, bindings);
}

} // namespace quelt

/*
 * Turns an export set into a parameterized SELECT on its source view. sourceColumns() reads the
 * view's column names from an empty result. build() passes every set name through SourceNames,
 * which replaces it with the reported spelling or throws, before the driver escapes it. The filter
 * value is converted by FilterValue and bound later by bindFilter(), which ExportRun calls after
 * preparing the statement.
 */
#include "ExportStatement.h"

#include "ExchangeError.h"

#include "core/db/DbError.h"
#include "core/db/SqlDialect.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

namespace quelt::exchange {

namespace {

// Resolves set names to the source's own spelling of the column.
class SourceNames
{
public:
    SourceNames(const QStringList &columns, ExportSource source, const QSqlDriver &driver)
        : m_columns(columns)
        , m_view(sourceView(source))
        , m_driver(driver)
    {
    }

    // The escaped column, or ExchangeError.
    QString escaped(const QString &name) const
    {
        // Escaping only ever sees a name from the source's list, because reported() throws first.
        return m_driver.escapeIdentifier(reported(name), QSqlDriver::FieldName);
    }

    QString reported(const QString &name) const
    {
        // The first match in the source's order wins: for "serialnumber" against a reported
        // "SerialNumber", the reported spelling is returned.
        for (const QString &column : m_columns) {
            if (column.compare(name, Qt::CaseInsensitive) == 0)
                return column;
        }
        throw ExchangeError(QStringLiteral("\"%1\" is not a column of %2.").arg(name, m_view));
    }

private:
    // Held by reference, so the list must outlive the object; in build() both live within one
    // call.
    const QStringList &m_columns;
    QString m_view;
    const QSqlDriver &m_driver;
};

} // namespace

QStringList sourceColumns(QSqlDatabase db, ExportSource source)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The condition is never true, so no row comes back, but the record still carries the view's
    // field names.
    db::exec(query, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(sourceView(source)));
    const QSqlRecord record = query.record();
    query.finish();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

ExportStatement ExportStatement::build(const ExportSet &set, const QStringList &sourceColumns, const QSqlDriver &driver,
                                       const QLocale &locale)
{
    const SourceNames names(sourceColumns, set.source, driver);
    if (set.columns.isEmpty())
        throw ExchangeError(QStringLiteral("The export set names no column."));

    ExportStatement statement;
    QStringList selected;
    for (const QString &column : set.columns) {
        selected << names.escaped(column);
        statement.columns << db::SqlDialect::canonicalName(names.reported(column));
    }
    statement.sql = QStringLiteral("SELECT ") + selected.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + sourceView(set.source);

    if (set.hasFilter()) {
        const QString column = names.escaped(set.filterColumn);
        statement.filter = FilterValue::convert(db::SqlDialect::canonicalName(names.reported(set.filterColumn)),
                                                set.filterValue, locale);
        // A range compares as from <= column < until with both bounds bound; any other value
        // compares as a single equality.
        statement.sql += QStringLiteral(" WHERE ") + column
            + (statement.filter.isRange() ? QStringLiteral(" >= ") + FilterPlaceholder + QStringLiteral(" AND ")
                       + column + QStringLiteral(" < ") + FilterUntilPlaceholder
                                          : QStringLiteral(" = ") + FilterPlaceholder);
        statement.hasFilter = true;
    }

    if (set.hasOrdering()) {
        // Only the Accounts source splits the composite ordering. A Machines set with that text
        // looks it up as a single name.
        const bool composite
            = set.source == ExportSource::Accounts && set.ordering.compare(CompositeOrdering, Qt::CaseInsensitive) == 0;
        QStringList ordering;
        for (const QString &column : composite ? CompositeOrdering.split(QLatin1Char(',')) : QStringList{set.ordering})
            ordering << names.escaped(column);
        // The direction applies to the last column, as the set writes it.
        statement.sql += QStringLiteral(" ORDER BY ") + ordering.join(QStringLiteral(", "))
            + (set.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    return statement;
}

void ExportStatement::bindFilter(QSqlQuery &query, const db::SqlDialect &dialect) const
{
    // Without a filter the SQL holds no placeholder, so nothing is bound.
    if (!hasFilter)
        return;
    dialect.bind(query, FilterPlaceholder, filter.from);
    if (filter.isRange())
        dialect.bind(query, FilterUntilPlaceholder, filter.until);
}

} // namespace quelt::exchange

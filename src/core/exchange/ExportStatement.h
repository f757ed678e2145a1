#pragma once

#include "ExportSet.h"
#include "FilterValue.h"

#include <QSqlDatabase>
#include <QString>
#include <QLocale>
#include <QStringList>

class QSqlDriver;
class QSqlQuery;

namespace quelt::db {
class SqlDialect;
}

namespace quelt::exchange {

// The columns of a source in its own order, as the database reports them (PostgreSQL folds them
// to lower case), read with a query that returns no row. Throws DbError.
QStringList sourceColumns(QSqlDatabase db, ExportSource source);

// The statement of an export set. Every name in it comes from the source's own column list (the
// set's names are compared without regard to case) and is escaped by the driver; the filter value
// is a bound parameter. Nothing of the set file reaches the statement's text unchecked.
struct ExportStatement
{
    static inline const QString FilterPlaceholder = QStringLiteral(":FilterValue");
    static inline const QString FilterUntilPlaceholder = QStringLiteral(":FilterUntil");

    QString sql;
    // When the set has a filter: its value converted to the column's kind, bound to
    // FilterPlaceholder, and for a range its end, bound to FilterUntilPlaceholder.
    FilterValue filter;
    bool hasFilter = false;
    // The chosen columns in their output order, in the schema's spelling.
    QStringList columns;

    // Builds it for the source's columns, reading the filter value in the locale's forms. Throws
    // ExchangeError naming the first name that is not a column of the source (or, for the
    // ordering, not one of the orderings it offers), or a filter value that is not of its
    // column's kind.
    static ExportStatement build(const ExportSet &set, const QStringList &sourceColumns, const QSqlDriver &driver,
                                 const QLocale &locale);

    // Binds the filter's values, when there is a filter.
    void bindFilter(QSqlQuery &query, const db::SqlDialect &dialect) const;
};

} // namespace quelt::exchange

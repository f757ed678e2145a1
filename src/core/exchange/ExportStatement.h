#pragma once

#include "ExportSet.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlDriver;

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

    QString sql;
    // Bound to FilterPlaceholder when the set has a filter.
    QVariant filterValue;
    bool hasFilter = false;
    // The chosen columns in their output order, in the schema's spelling.
    QStringList columns;

    // Builds it for the source's columns. Throws ExchangeError naming the first name that is not a
    // column of the source (or, for the ordering, not one of the orderings it offers).
    static ExportStatement build(const ExportSet &set, const QStringList &sourceColumns, const QSqlDriver &driver);
};

} // namespace quelt::exchange

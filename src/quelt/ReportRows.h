#pragma once

#include "report/engine/DataRows.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

class QSqlQuery;

namespace quelt {

namespace db {
class DataSet;
}
namespace report {
class Report;
}

// The rows of the program's queries as reports take them: each column typed by what the schema
// says of a column of its name, the way the data module reads it (dates naive, flags Boolean,
// money exact); a column the schema does not know stays as the driver read it.
struct ReportRows
{
    // Hands the rows of an open report query to a report, under the name its template gives the
    // data link. The report keeps its own copy, so the query can close as soon as the preview ends.
    static void link(report::Report &report, const QString &dataLink, const db::DataSet &rows);

    // Every column of every record of an open data set.
    static report::DataRows of(const db::DataSet &rows);
    // The columns named `fields` (matched as QSqlRecord matches names) of every record.
    static report::DataRows of(const db::DataSet &rows, const QStringList &fields);

    // Every row of a query: executed first when it is not active yet, read to its end, then
    // finished. A computed column that the driver reports as a double reads as an exact figure.
    // Throws db::DbError (naming the data set `name`) when the query fails.
    static report::DataRows read(const QString &name, QSqlQuery &query);

    // The kind of a column of that name; `driverType` is the type the driver reports for it, when known.
    static report::FieldKind kindOf(const QString &column, QMetaType::Type driverType = QMetaType::UnknownType);
};

} // namespace quelt

#pragma once

#include <QString>

namespace quelt {

namespace db {
class DataSet;
}
namespace report {
class Report;
}

// Hands the rows of an open report query to a report, under the name its template gives the data
// link. The report keeps its own copy, so the query can close as soon as the preview ends.
struct ReportRows
{
    static void link(report::Report &report, const QString &dataLink, const db::DataSet &rows);
};

} // namespace quelt

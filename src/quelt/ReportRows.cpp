#include "ReportRows.h"

#include "core/db/DataSet.h"
#include "report/engine/Report.h"

namespace quelt {

void ReportRows::link(report::Report &report, const QString &dataLink, const db::DataSet &rows)
{
    const QStringList fields = rows.fieldNames();
    QList<QVariantList> values;
    values.reserve(rows.count());
    for (int row = 0; row < rows.count(); ++row) {
        const QSqlRecord record = rows.recordAt(row);
        QVariantList line;
        line.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            line.append(record.value(i));
        values.append(line);
    }
    report.dataSets().addRows(dataLink, fields, values);
}

} // namespace quelt

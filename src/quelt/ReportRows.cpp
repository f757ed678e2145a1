/*
 * Turns query results into report::DataRows, the copy that reports read from. of() builds rows
 * from a DataSet by column index through rowsOf, while read() pulls them straight from a
 * QSqlQuery. Both type every column through kindOf, which asks the schema for the column's kind
 * and falls back on the driver's type.
 */
#include "ReportRows.h"

#include "core/db/DataSet.h"
#include "core/db/DbError.h"
#include "core/db/Schema.h"
#include "report/engine/Report.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace quelt {

namespace {

// The values of `columns` of every record, under the names `fields`.
report::DataRows rowsOf(const db::DataSet &rows, const QStringList &fields, const QList<int> &columns)
{
    report::DataRows data;
    data.fields = fields;
    for (const QString &field : fields)
        data.kinds.append(ReportRows::kindOf(field));
    data.rows.reserve(rows.count());
    for (int row = 0; row < rows.count(); ++row) {
        const QSqlRecord record = rows.recordAt(row);
        QVariantList values;
        values.reserve(columns.size());
        // columns[i] pairs with fields[i], so both lists must have the same length and order.
        for (const int column : columns)
            values.append(record.value(column));
        data.rows.append(values);
    }
    return data;
}

} // namespace

void ReportRows::link(report::Report &report, const QString &dataLink, const db::DataSet &rows)
{
    report.dataSets().addRows(dataLink, of(rows));
}

report::DataRows ReportRows::of(const db::DataSet &rows)
{
    const QStringList fields = rows.fieldNames();
    QList<int> columns;
    // An identity mapping: column i goes under field name i.
    for (int i = 0; i < fields.size(); ++i)
        columns.append(i);
    return rowsOf(rows, fields, columns);
}

report::DataRows ReportRows::of(const db::DataSet &rows, const QStringList &fields)
{
    QList<int> columns;
    // Indexes are resolved once, from the first record. An empty set gives no columns, but it also
    // has no rows, so the result still carries the field names.
    if (rows.count() > 0) {
        const QSqlRecord record = rows.recordAt(0);
        for (const QString &field : fields)
            columns.append(record.indexOf(field));
    }
    return rowsOf(rows, fields, columns);
}

report::DataRows ReportRows::read(const QString &name, QSqlQuery &query)
{
    // A query that was prepared but not yet run is executed here; an active one is read from its
    // current position.
    if (!query.isActive() && !query.exec())
        throw db::DbError(QStringLiteral("data set ") + name, query.lastError());
    report::DataRows data;
    // The record describes the columns even before the first next().
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        data.fields.append(record.fieldName(i));
        // The driver type is passed so that an unknown column the driver reports as a double
        // becomes Number.
        data.kinds.append(kindOf(record.fieldName(i), QMetaType::Type(record.field(i).metaType().id())));
    }
    while (query.next()) {
        QVariantList values;
        values.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            values.append(query.value(i));
        data.rows.append(values);
    }
    // next() returning false can mean an error as well as the end; lastError tells the two apart.
    if (query.lastError().isValid())
        throw db::DbError(QStringLiteral("data set ") + name, query.lastError());
    // finish() releases the result set, so the query object can be run again.
    query.finish();
    return data;
}

report::FieldKind ReportRows::kindOf(const QString &column, QMetaType::Type driverType)
{
    using report::FieldKind;
    // A column the schema does not name is treated as Text and falls through to the driver type.
    // Example: an unknown double column gives Number, and an unknown string column gives AsRead.
    switch (db::schema::kindOfColumn(column).value_or(db::schema::ColumnKind::Text)) {
    case db::schema::ColumnKind::DateTime:
        return FieldKind::DateTime;
    case db::schema::ColumnKind::Flag:
        return FieldKind::Flag;
    case db::schema::ColumnKind::Money:
        return FieldKind::Money;
    case db::schema::ColumnKind::Counter:
    case db::schema::ColumnKind::Integer:
    case db::schema::ColumnKind::Generated:
        return FieldKind::Integer;
    case db::schema::ColumnKind::Text:
        break;
    }
    // Computed numeric columns arrive as exact text under the high-precision policy.
    return driverType == QMetaType::Double ? FieldKind::Number : FieldKind::AsRead;
}

} // namespace quelt

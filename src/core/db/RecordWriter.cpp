#include "RecordWriter.h"

#include "DbError.h"
#include "Schema.h"
#include "SqlDialect.h"

#include <QSqlQuery>

namespace quelt::db {

namespace {

struct Columns
{
    QStringList names;
    QVariantList values;
    QString generatedKey;
};

Columns writableColumns(const QString &table, const QSqlRecord &record)
{
    Columns result;
    for (const schema::Column &column : schema::table(table).columns) {
        if (column.kind == schema::ColumnKind::Generated) {
            result.generatedKey = column.name;
            continue;
        }
        const int index = record.indexOf(column.name);
        if (index < 0)
            continue;
        result.names.append(column.name);
        result.values.append(record.value(index));
    }
    return result;
}

} // namespace

qint64 RecordWriter::insert(QSqlDatabase db, const QString &table, const QSqlRecord &record)
{
    const SqlDialect dialect = SqlDialect::forDatabase(db);
    const QString tableName = schema::table(table).name;
    const Columns columns = writableColumns(tableName, record);
    if (!columns.generatedKey.isEmpty())
        return dialect.insertReturningKey(db, tableName, columns.names, columns.values, columns.generatedKey);

    QStringList placeholders;
    for (int i = 0; i < columns.names.size(); ++i)
        placeholders.append(QStringLiteral(":v%1").arg(i));
    QSqlQuery query(db);
    prepare(query, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(tableName, columns.names.join(QLatin1String(", ")), placeholders.join(QLatin1String(", "))));
    for (int i = 0; i < columns.names.size(); ++i)
        dialect.bind(query, placeholders.at(i), columns.values.at(i));
    exec(query);
    return 0;
}

int RecordWriter::update(QSqlDatabase db, const QString &table, const QSqlRecord &record, const QVariantMap &key)
{
    const SqlDialect dialect = SqlDialect::forDatabase(db);
    const QString tableName = schema::table(table).name;
    const QStringList keyColumns = schema::keyColumns(tableName);
    if (keyColumns.isEmpty())
        throw DbError(QStringLiteral("%1 has no key: its rows cannot be updated one by one").arg(tableName));

    QStringList assignments;
    QVariantList values;
    const Columns columns = writableColumns(tableName, record);
    for (int i = 0; i < columns.names.size(); ++i) {
        assignments.append(QStringLiteral("%1 = :v%2").arg(columns.names.at(i)).arg(i));
        values.append(columns.values.at(i));
    }
    if (assignments.isEmpty())
        return 0;
    QStringList conditions;
    QVariantList keyValues;
    for (const QString &column : keyColumns) {
        const QVariant v = key.contains(column) ? key.value(column) : record.value(column);
        if (v.isNull())
            throw DbError(QStringLiteral("%1: the key %2 of the row to update is empty").arg(tableName, column));
        conditions.append(QStringLiteral("%1 = :k%2").arg(column).arg(keyValues.size()));
        keyValues.append(v);
    }
    QSqlQuery query(db);
    prepare(query, QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                       .arg(tableName, assignments.join(QLatin1String(", ")), conditions.join(QLatin1String(" AND "))));
    for (int i = 0; i < values.size(); ++i)
        dialect.bind(query, QStringLiteral(":v%1").arg(i), values.at(i));
    for (int i = 0; i < keyValues.size(); ++i)
        dialect.bind(query, QStringLiteral(":k%1").arg(i), keyValues.at(i));
    exec(query);
    return query.numRowsAffected();
}

} // namespace quelt::db

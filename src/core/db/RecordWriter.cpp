/*
 * Turns a record or a key map into one bound INSERT, UPDATE, DELETE or SELECT on a table of the
 * schema. Table and column names in the SQL always come from the schema: the table through
 * schema::table, the columns through writableColumns or checkedColumn. Values travel only as bound
 * placeholders, :v0, :v1, ... for written values and :k0, :k1, ... for key values, so the two
 * never collide. keyCondition builds the WHERE text and its values from the schema's key columns,
 * and the connection's SqlDialect binds every value.
 */
#include "RecordWriter.h"

#include "ColumnValue.h"
#include "DbError.h"
#include "Schema.h"
#include "SqlDialect.h"

#include <QSqlQuery>

namespace quelt::db {

namespace {

// generatedKey stays empty for a table without a Generated column.
struct Columns
{
    QStringList names;
    QVariantList values;
    QString generatedKey;
};

// Walks the schema's columns, not the record's fields, so fields unknown to the table are never
// seen and the order is the schema's.
Columns writableColumns(const QString &table, const QSqlRecord &record)
{
    Columns result;
    for (const schema::Column &column : schema::table(table).columns) {
        if (column.kind == schema::ColumnKind::Generated) {
            result.generatedKey = column.name;
            continue;
        }
        const int index = record.indexOf(column.name);
        // A column the record does not hold is left out of the statement.
        if (index < 0)
            continue;
        result.names.append(column.name);
        result.values.append(record.value(index));
    }
    return result;
}

// "K1 = :k0 AND K2 = :k1" over the table's key columns, with their values taken from the key map
// or else from the record.
struct KeyCondition
{
    QString sql;
    QVariantList values;

    void bind(QSqlQuery &query, const SqlDialect &dialect) const
    {
        for (int i = 0; i < values.size(); ++i)
            dialect.bind(query, QStringLiteral(":k%1").arg(i), values.at(i));
    }
};

KeyCondition keyCondition(const QString &tableName, const QVariantMap &key, const QSqlRecord &record,
                          const QString &prefix = {})
{
    const QStringList keyColumns = schema::keyColumns(tableName);
    if (keyColumns.isEmpty())
        throw DbError(QStringLiteral("%1 has no key: its rows cannot be changed one by one").arg(tableName));
    QStringList conditions;
    KeyCondition result;
    for (const QString &column : keyColumns) {
        // The key map wins over the record, and key columns are also among update's assignments,
        // so a row's key can be changed by passing the old values in key and the new ones in the
        // record. With the empty record passed by remove and read, every key column must be in the
        // map under the schema's spelling, since QVariantMap compares names with case; otherwise
        // the value is null and the call throws.
        const QVariant v = key.contains(column) ? key.value(column) : record.value(column);
        if (v.isNull())
            throw DbError(QStringLiteral("%1: the key %2 of the row is empty").arg(tableName, column));
        // For Machines with prefix "R." this gives "R.SerialNumber = :k0 AND R.DepartmentID =
        // :k1".
        conditions.append(QStringLiteral("%1%2 = :k%3").arg(prefix, column).arg(result.values.size()));
        result.values.append(v);
    }
    result.sql = conditions.join(QLatin1String(" AND "));
    return result;
}

// Returns the schema's spelling, so the caller's text never reaches the SQL.
QString checkedColumn(const QString &table, const QString &column)
{
    QString canonical;
    if (!schema::hasColumn(table, column, &canonical))
        throw DbError(QStringLiteral("%1 has no column %2").arg(table, column));
    return canonical;
}

} // namespace

qint64 RecordWriter::insert(QSqlDatabase db, const QString &table, const QSqlRecord &record)
{
    const SqlDialect dialect = SqlDialect::forDatabase(db);
    // An unknown table name throws std::out_of_range from the schema, not DbError.
    const QString tableName = schema::table(table).name;
    const Columns columns = writableColumns(tableName, record);
    // The statement that returns the new key is left to the dialect.
    if (!columns.generatedKey.isEmpty())
        return dialect.insertReturningKey(db, tableName, columns.names, columns.values, columns.generatedKey);

    QStringList placeholders;
    for (int i = 0; i < columns.names.size(); ++i)
        placeholders.append(QStringLiteral(":v%1").arg(i));
    QSqlQuery query(db);
    // A Machines record holding SerialNumber and ModelName gives "INSERT INTO Machines
    // (SerialNumber, ModelName) VALUES (:v0, :v1)".
    prepare(query,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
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

    QStringList assignments;
    QVariantList values;
    const Columns columns = writableColumns(tableName, record);
    for (int i = 0; i < columns.names.size(); ++i) {
        assignments.append(QStringLiteral("%1 = :v%2").arg(columns.names.at(i)).arg(i));
        values.append(columns.values.at(i));
    }
    // Nothing to write: the call returns before keyCondition, so a missing key does not throw
    // here.
    if (assignments.isEmpty())
        return 0;
    const KeyCondition where = keyCondition(tableName, key, record);
    QSqlQuery query(db);
    prepare(
        query,
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(tableName, assignments.join(QLatin1String(", ")), where.sql));
    for (int i = 0; i < values.size(); ++i)
        dialect.bind(query, QStringLiteral(":v%1").arg(i), values.at(i));
    where.bind(query, dialect);
    exec(query);
    // 0 when no row has that key.
    return query.numRowsAffected();
}

int RecordWriter::remove(QSqlDatabase db, const QString &table, const QVariantMap &key)
{
    const SqlDialect dialect = SqlDialect::forDatabase(db);
    const QString tableName = schema::table(table).name;
    const KeyCondition where = keyCondition(tableName, key, QSqlRecord());
    QSqlQuery query(db);
    prepare(query, QStringLiteral("DELETE FROM %1 WHERE %2").arg(tableName, where.sql));
    where.bind(query, dialect);
    exec(query);
    return query.numRowsAffected();
}

std::optional<QVariantMap> RecordWriter::read(QSqlDatabase db, const QString &table, const QVariantMap &key,
                                              const QStringList &columns, bool lock)
{
    const SqlDialect dialect = SqlDialect::forDatabase(db);
    const QString tableName = schema::table(table).name;
    QStringList names;
    for (const QString &column : columns)
        names.append(QStringLiteral("R.") + checkedColumn(tableName, column));
    // "SELECT 1" only tests that the row exists; an empty map then means found.
    if (names.isEmpty())
        names.append(QStringLiteral("1"));
    const KeyCondition where = keyCondition(tableName, key, QSqlRecord(), QStringLiteral("R."));
    // Both forms alias the table as R, which the "R." prefix of the key condition needs.
    const QString from = lock ? dialect.lockedTable(tableName, QStringLiteral("R")) : tableName + QStringLiteral(" R");
    QSqlQuery query(db);
    query.setForwardOnly(true);
    prepare(query,
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 %4")
                .arg(names.join(QLatin1String(", ")), from, where.sql,
                     lock ? dialect.lockRows(QStringLiteral("R")) : QString())
                .trimmed());
    where.bind(query, dialect);
    exec(query);
    if (!query.next())
        return std::nullopt;
    QVariantMap values;
    for (int i = 0; i < columns.size(); ++i)
        values.insert(checkedColumn(tableName, columns.at(i)), normalisedColumnValue(columns.at(i), query.value(i)));
    query.finish(); // a key finds one row at most
    return values;
}

} // namespace quelt::db

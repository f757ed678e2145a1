#pragma once

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace quelt::db {

// Stores a record into one table with bound values. Only the record's fields that are columns of
// the table are written (calculated fields and unknown names are left out; generated keys are
// never written); column names are taken from the schema, never from the record.
class RecordWriter
{
public:
    // Inserts the row; returns the generated key, or 0 for a table without one. Throws DbError.
    static qint64 insert(QSqlDatabase db, const QString &table, const QSqlRecord &record);
    // Updates the row whose key columns hold the given values (by default the record's own key
    // fields); returns the number of rows changed. Throws DbError.
    static int update(QSqlDatabase db, const QString &table, const QSqlRecord &record, const QVariantMap &key = {});
    // Deletes the row whose key columns hold the given values; returns the number of rows deleted.
    // Throws DbError (also when a key column has no value).
    static int remove(QSqlDatabase db, const QString &table, const QVariantMap &key);
    // Reads those columns of the row whose key columns hold the given values, normalised as
    // ColumnValue.h says; nothing when there is no such row. With `lock` the row stays locked
    // against other writers until the open transaction ends (SQLite: Transaction::Intent::Writes
    // locks the whole database instead). Throws DbError.
    static std::optional<QVariantMap> read(QSqlDatabase db, const QString &table, const QVariantMap &key,
                                           const QStringList &columns, bool lock = false);
};

} // namespace quelt::db

#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace quelt::db {

// A statement run straight through SQLite's C interface on a QSQLITE connection, for the bulk
// work where Qt's value-by-value conversions cost more than the database itself (the totals
// steps read and write a hundred integer columns per row). Everything else goes through Qt.
class SqliteStatement
{
public:
    // The SQLite connection behind a QSQLITE connection, when this program runs the very SQLite
    // library the driver uses; nullptr otherwise (another engine, or a driver with a SQLite of its
    // own), and the caller then goes through Qt.
    static sqlite3 *handle(const QSqlDatabase &db);

    // Prepares the statement; throws DbError.
    SqliteStatement(sqlite3 *db, const QString &sql);
    ~SqliteStatement();

    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Binds the 1-based parameter, or the named one (":DepartmentID"), as QSQLITE would bind the value.
    void bind(int index, const QVariant &value);
    void bind(const char *name, const QVariant &value);

    // Runs the statement to its next row; false when it is done. Throws DbError.
    bool next();
    // Runs a statement that yields no rows; returns the rows it changed. Throws DbError.
    int run();
    // Makes the statement ready to run again with new values.
    void reset();

    bool isNull(int column) const;
    bool isInteger(int column) const;
    qint64 integer(int column) const;
    // The column as Qt's driver gives it with high precision: integer, text (also for floating
    // point) or NULL.
    QVariant value(int column) const;

private:
    [[noreturn]] void fail(const QString &context) const;

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

} // namespace quelt::db

#pragma once

#include "core/settings/QueltDbSettings.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

namespace quelt::db {

// What differs between the engines, in one place. The SQL text follows the engine behind the
// connection (an ODBC connection to PostgreSQL speaks PostgreSQL), the binding follows the driver.
class SqlDialect
{
public:
    explicit SqlDialect(DbEngine engine, bool odbc = false);
    // The dialect of an open connection, from its driver and the server behind it.
    static SqlDialect forDatabase(const QSqlDatabase &db);

    DbEngine engine() const { return m_engine; }
    bool isOdbc() const { return m_odbc; }

    // SQL expression for the server's current date and time as a naive value. On SQLite it is
    // text in the same form the program binds ("yyyy-MM-ddTHH:mm:ss.zzz"), so comparisons hold.
    QString currentDateTime() const;
    // SQL expressions for the month (1..12) and year of a date-time expression; NULL stays NULL.
    QString month(const QString &expression) const;
    QString year(const QString &expression) const;
    // The literal of a flag (Boolean column) in SQL text.
    QString flag(bool value) const;

    // Row locks for a read whose rows the same transaction writes back, so that no other writer
    // changes them in between. lockedTable() names a table in FROM ("Clicks C" with the engine's
    // lock hint: UPDLOCK, HOLDLOCK on SQL Server); lockRows() ends the SELECT (FOR UPDATE OF the
    // alias on PostgreSQL). SQLite locks the whole database instead (Transaction::Intent::Writes).
    QString lockedTable(const QString &table, const QString &alias) const;
    QString lockRows(const QString &alias) const;

    // INSERT INTO table (columns) followed by a SELECT (which ends with its WHERE clause) that skips
    // every row whose key (keyColumns, the same names in the SELECT's first FROM item "T") the table
    // holds when the insert runs: another workstation may have inserted it since. ON CONFLICT DO
    // NOTHING on SQLite and PostgreSQL; on SQL Server a NOT EXISTS under UPDLOCK, HOLDLOCK.
    QString insertSkippingExisting(const QString &table, const QStringList &columns, const QString &select,
                                   const QStringList &keyColumns) const;

    // Binds a value, converting what the drivers treat differently: a QDateTime is bound as a
    // naive value (see core/common/NaiveDateTime.h), a bool as the engine's flag.
    void bind(QSqlQuery &query, const QString &placeholder, const QVariant &value) const;
    // The value to bind for a naive date-time (a null QDateTime binds NULL).
    QVariant dateTimeValue(const QDateTime &dateTime) const;

    // INSERT INTO table (columns) VALUES (values) and returns the generated key, with the
    // engine's own way (RETURNING, OUTPUT INSERTED); never @@IDENTITY. Throws DbError.
    qint64 insertReturningKey(QSqlDatabase db, const QString &table, const QStringList &columns,
                              const QVariantList &values, const QString &keyColumn) const;

    // Whether a view or base table of that name exists (names compare without case).
    bool viewExists(QSqlDatabase db, const QString &name) const;
    bool tableExists(QSqlDatabase db, const QString &name) const;

    // The mixed-case spelling of a column name that an engine reports folded to lower case
    // ("departmentid" -> "DepartmentID"); names it does not know come back unchanged.
    static QString canonicalName(const QString &name);

private:
    bool objectExists(QSqlDatabase db, const QString &name, bool view) const;

    DbEngine m_engine;
    bool m_odbc;
};

} // namespace quelt::db

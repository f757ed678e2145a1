/*
 * Turns one engine choice into the SQL text and bound values that differ between SQLite,
 * PostgreSQL and SQL Server. Callers write one query and splice in fragments such as date parts,
 * lock hints, flag literals and insert forms. forDatabase derives the engine, and whether the
 * driver is QODBC, from a connection; the other methods read only those two fields. bind and
 * dateTimeValue adjust values before they reach the driver, insertReturningKey builds and runs a
 * whole insert, objectExists asks the engine's catalogue, and canonicalName restores the spelling
 * of known names.
 */
#include "SqlDialect.h"

#include "DbError.h"
#include "core/common/NaiveDateTime.h"
#include "Schema.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>

namespace quelt::db {

SqlDialect::SqlDialect(DbEngine engine, bool odbc)
    : m_engine(engine)
    , m_odbc(odbc)
{
}

SqlDialect SqlDialect::forDatabase(const QSqlDatabase &db)
{
    const bool odbc = db.driverName() == QLatin1String("QODBC");
    // The driver's own DBMS type decides first; a missing driver counts as unknown.
    switch (db.driver() ? db.driver()->dbmsType() : QSqlDriver::UnknownDbms) {
    case QSqlDriver::PostgreSQL:
        return SqlDialect(DbEngine::PostgreSql, odbc);
    case QSqlDriver::SQLite:
        return SqlDialect(DbEngine::Sqlite, odbc);
    case QSqlDriver::MSSqlServer:
        return SqlDialect(DbEngine::SqlServer, odbc);
    default:
        break;
    }
    // These name checks apply only when the DBMS type was not recognised. Any other driver, such
    // as QODBC with an unknown DBMS, is treated as SQL Server.
    if (db.driverName() == QLatin1String("QPSQL"))
        return SqlDialect(DbEngine::PostgreSql, false);
    if (db.driverName() == QLatin1String("QSQLITE"))
        return SqlDialect(DbEngine::Sqlite, false);
    return SqlDialect(DbEngine::SqlServer, odbc);
}

QString SqlDialect::currentDateTime() const
{
    switch (m_engine) {
    case DbEngine::Sqlite:
        // SQLite keeps local time as text; %f gives seconds with three decimals, so the value has
        // millisecond precision like the other two engines.
        return QStringLiteral("strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')");
    case DbEngine::PostgreSql:
        return QStringLiteral("LOCALTIMESTAMP(3)");
    case DbEngine::SqlServer:
        return QStringLiteral("CAST(SYSDATETIME() AS DATETIME2(3))");
    }
    return {};
}

QString SqlDialect::month(const QString &e) const
{
    switch (m_engine) {
    case DbEngine::Sqlite:
        // The argument is an SQL expression spliced in as text, not a bound value. On SQLite,
        // strftime reads the stored text and the cast turns "07" into 7.
        return QStringLiteral("CAST(strftime('%m', %1) AS INTEGER)").arg(e);
    case DbEngine::PostgreSql:
        return QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS INTEGER)").arg(e);
    case DbEngine::SqlServer:
        return QStringLiteral("MONTH(%1)").arg(e);
    }
    return {};
}

QString SqlDialect::year(const QString &e) const
{
    switch (m_engine) {
    case DbEngine::Sqlite:
        return QStringLiteral("CAST(strftime('%Y', %1) AS INTEGER)").arg(e);
    case DbEngine::PostgreSql:
        return QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS INTEGER)").arg(e);
    case DbEngine::SqlServer:
        return QStringLiteral("YEAR(%1)").arg(e);
    }
    return {};
}

QString SqlDialect::lockedTable(const QString &table, const QString &alias) const
{
    // On SQL Server the hint takes update locks and holds them to the end of the transaction.
    // PostgreSQL gets its locking from lockRows instead, and SQLite from neither.
    if (m_engine == DbEngine::SqlServer)
        return QStringLiteral("%1 %2 WITH (UPDLOCK, HOLDLOCK)").arg(table, alias);
    return table + QLatin1Char(' ') + alias;
}

QString SqlDialect::lockRows(const QString &alias) const
{
    return m_engine == DbEngine::PostgreSql ? QStringLiteral(" FOR UPDATE OF ") + alias : QString();
}

QString SqlDialect::insertSkippingExisting(const QString &table, const QStringList &columns, const QString &select,
                                           const QStringList &keyColumns) const
{
    // On PostgreSQL and SQLite, ON CONFLICT DO NOTHING skips a row that conflicts on any unique
    // key, and keyColumns is not used.
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) ").arg(table, columns.join(QLatin1String(", ")));
    if (m_engine != DbEngine::SqlServer)
        return insert + select + QStringLiteral(" ON CONFLICT DO NOTHING");
    // On SQL Server, the select must already end in a WHERE clause and alias its source as T.
    // Example: keys {DepartmentID} add "AND NOT EXISTS (... WHERE K.DepartmentID =
    // T.DepartmentID)".
    QStringList same;
    for (const QString &key : keyColumns)
        same << QStringLiteral("K.%1 = T.%1").arg(key);
    return insert + select
        + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 K WITH (UPDLOCK, HOLDLOCK) WHERE %2)")
              .arg(table, same.join(QLatin1String(" AND ")));
}

QString SqlDialect::flag(bool value) const
{
    if (m_engine == DbEngine::PostgreSql)
        return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QVariant SqlDialect::dateTimeValue(const QDateTime &dateTime) const
{
    // An invalid date becomes a typed null, typed as text except for ODBC on a server engine,
    // where it is typed as a date-time.
    if (!dateTime.date().isValid())
        return QVariant(QMetaType(m_engine == DbEngine::Sqlite || !m_odbc ? QMetaType::QString : QMetaType::QDateTime));
    const QDateTime naive = toNaive(dateTime);
    if (m_engine == DbEngine::Sqlite)
        return sqliteText(naive);
    if (m_odbc)
        return naive; // QODBC sends the date and time fields as they are
    // QPSQL would convert a QDateTime to UTC; an untyped literal takes the column's type unchanged.
    return naive.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + naive.time().toString(QStringLiteral("HH:mm:ss.zzz"));
}

void SqlDialect::bind(QSqlQuery &query, const QString &placeholder, const QVariant &value) const
{
    // Date-times always go through dateTimeValue, so every engine receives the form it expects.
    if (value.typeId() == QMetaType::QDateTime) {
        query.bindValue(placeholder, dateTimeValue(value.toDateTime()));
        return;
    }
    // Booleans become 1 or 0 except on PostgreSQL; a null boolean passes through unchanged.
    if (value.typeId() == QMetaType::Bool && !value.isNull() && m_engine != DbEngine::PostgreSql) {
        query.bindValue(placeholder, value.toBool() ? 1 : 0);
        return;
    }
    query.bindValue(placeholder, value);
}

qint64 SqlDialect::insertReturningKey(QSqlDatabase db, const QString &table, const QStringList &columns,
                                      const QVariantList &values, const QString &keyColumn) const
{
    QStringList placeholders;
    for (int i = 0; i < columns.size(); ++i)
        placeholders.append(QStringLiteral(":v%1").arg(i));
    QString sql = QStringLiteral("INSERT INTO %1 (%2)").arg(table, columns.join(QLatin1String(", ")));
    // SQL Server returns the key with an OUTPUT clause, which must stand before VALUES; the other
    // engines use RETURNING at the end.
    if (m_engine == DbEngine::SqlServer)
        sql += QStringLiteral(" OUTPUT INSERTED.%1").arg(keyColumn);
    // With no columns, the row takes every default; values.value(i) gives an invalid value when
    // the list is shorter than columns.
    sql += columns.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                             : QStringLiteral(" VALUES (%1)").arg(placeholders.join(QLatin1String(", ")));
    if (m_engine != DbEngine::SqlServer)
        sql += QStringLiteral(" RETURNING %1").arg(keyColumn);

    QSqlQuery query(db);
    prepare(query, sql);
    for (int i = 0; i < columns.size(); ++i)
        bind(query, placeholders.at(i), values.value(i));
    exec(query);
    // The first row's first field is the generated key, and no row at all is an error.
    if (!query.next())
        throw DbError(QStringLiteral("%1: no generated key returned").arg(table));
    const qint64 key = query.value(0).toLongLong();
    // Any further rows are read and discarded so that the result set is fully consumed.
    while (query.next()) {}
    return key;
}

bool SqlDialect::objectExists(QSqlDatabase db, const QString &name, bool view) const
{
    QSqlQuery query(db);
    switch (m_engine) {
    case DbEngine::Sqlite:
        // Names compare lower-cased on each engine, so "departments" finds Departments.
        prepare(query, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = :type AND lower(name) = lower(:name)"));
        query.bindValue(QStringLiteral(":type"), view ? QStringLiteral("view") : QStringLiteral("table"));
        break;
    case DbEngine::PostgreSql:
        // On PostgreSQL and SQL Server, only the connection's current schema is searched, and for
        // tables only base tables count, never views.
        prepare(query,
                view ? QStringLiteral("SELECT 1 FROM information_schema.views "
                                      "WHERE table_schema = current_schema() AND lower(table_name) = lower(:name)")
                     : QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_type = 'BASE TABLE' "
                                      "AND table_schema = current_schema() AND lower(table_name) = lower(:name)"));
        break;
    case DbEngine::SqlServer:
        prepare(query,
                view ? QStringLiteral("SELECT 1 FROM INFORMATION_SCHEMA.VIEWS WHERE TABLE_SCHEMA = SCHEMA_NAME() "
                                      "AND LOWER(TABLE_NAME) = LOWER(:name)")
                     : QStringLiteral("SELECT 1 FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE' "
                                      "AND TABLE_SCHEMA = SCHEMA_NAME() AND LOWER(TABLE_NAME) = LOWER(:name)"));
        break;
    }
    query.bindValue(QStringLiteral(":name"), name);
    exec(query);
    const bool found = query.next();
    while (query.next()) {}
    return found;
}

bool SqlDialect::viewExists(QSqlDatabase db, const QString &name) const
{
    return objectExists(db, name, true);
}

bool SqlDialect::tableExists(QSqlDatabase db, const QString &name) const
{
    return objectExists(db, name, false);
}

QString SqlDialect::canonicalName(const QString &name)
{
    // The map is built once, on the first call. If two known names fold to the same lower case,
    // the later one in allKnownNames wins.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> map;
        for (const QString &known : schema::allKnownNames())
            map.insert(known.toLower(), known);
        return map;
    }();
    // A name that is not known comes back unchanged; "departments" comes back as "Departments".
    return names.value(name.toLower(), name);
}

} // namespace quelt::db

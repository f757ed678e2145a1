/*
 * Runs SQL straight through SQLite's C API on the connection a QSQLITE database already holds.
 * handle() gives out that connection only when the driver uses the same SQLite library as this
 * code. A statement is then prepared, bound the way the Qt driver binds, stepped by next() or
 * run(), and reset for new values. Every failure becomes a DbError that carries SQLite's message.
 */
#include "SqliteStatement.h"

#include "DbError.h"

#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cstring>

namespace quelt::db {

sqlite3 *SqliteStatement::handle(const QSqlDatabase &db)
{
    // Only an open QSQLITE connection has a native handle to give out.
    if (db.driverName() != QLatin1String("QSQLITE") || !db.isOpen())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // The handle arrives in a QVariant; only one whose type name is "sqlite3*" is read as a
    // pointer.
    if (!v.isValid() || std::strcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    sqlite3 *handle = *static_cast<sqlite3 *const *>(v.constData());
    if (!handle)
        return nullptr;
    // The driver's library must be this one: the same source, and the handle known to it.
    QSqlQuery q(db);
    // If the query fails or the ids differ, the result is nullptr, so the caller falls back to Qt.
    if (!q.exec(QStringLiteral("SELECT sqlite_source_id()")) || !q.next()
        || q.value(0).toString() != QString::fromUtf8(sqlite3_sourceid()))
        return nullptr;
    return handle;
}

SqliteStatement::SqliteStatement(sqlite3 *db, const QString &sql)
    : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    // The message is read first; the statement is then freed before throwing, and finalize also
    // accepts a null statement from a failed prepare.
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(m_statement);
        throw DbError(message);
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::fail(const QString &context) const
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    throw DbError(context.isEmpty() ? message : context + QStringLiteral(": ") + message);
}

void SqliteStatement::bind(const char *name, const QVariant &value)
{
    // SQLite reports an unknown parameter name as index 0.
    const int index = sqlite3_bind_parameter_index(m_statement, name);
    if (index == 0)
        throw DbError(QStringLiteral("The statement has no parameter %1").arg(QLatin1String(name)));
    bind(index, value);
}

void SqliteStatement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    // A null text is NULL, as the driver binds it.
    const bool null = value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull());
    if (null) {
        rc = sqlite3_bind_null(m_statement, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Int:
            rc = sqlite3_bind_int(m_statement, index, value.toInt());
            break;
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::Bool:
            // Other integer types and bool are widened to 64 bits, so a bool binds 0 or 1.
            rc = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        default: {
            const QString text = value.toString();
            // Everything else binds as UTF-16 text, with its length in bytes (two per QChar);
            // SQLITE_TRANSIENT makes SQLite copy the local buffer.
            rc = sqlite3_bind_text16(m_statement, index, text.utf16(), int(text.size() * sizeof(QChar)),
                                     SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        fail(QString());
}

bool SqliteStatement::next()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE) {
        // Ready to run again (and out of the way of a rollback) before the failure is told.
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_reset(m_statement);
        throw DbError(message);
    }
    return false;
}

int SqliteStatement::run()
{
    while (next()) {}
    // Once every row has been stepped, sqlite3_changes gives the rows that the connection's latest
    // insert, update or delete changed, which is this statement's.
    return sqlite3_changes(m_db);
}

void SqliteStatement::reset()
{
    // A reset alone keeps the bound values; clearing them leaves every parameter NULL until it is
    // bound again.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

bool SqliteStatement::isInteger(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_INTEGER;
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QVariant SqliteStatement::value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        // A NULL comes back as a null variant of type QString, not as an invalid variant.
        return QVariant(QMetaType(QMetaType::QString));
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(m_statement, column));
    default: // text, and floating point as text: what the driver gives with high precision
        break;
    }
    const auto *text = static_cast<const QChar *>(sqlite3_column_text16(m_statement, column));
    // The text pointer is fetched before the byte count, and the byte count divided by two gives
    // the QString length.
    return QString(text, sqlite3_column_bytes16(m_statement, column) / int(sizeof(QChar)));
}

} // namespace quelt::db

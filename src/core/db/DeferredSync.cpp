#include "DeferredSync.h"

#include "DbError.h"
#include "SqliteStatement.h"

#include <QSqlQuery>

#include <sqlite3.h>

#include <utility>

namespace quelt::db {

namespace {

QString pragma(const QSqlDatabase &db, const QString &name)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA ") + name) || !query.next())
        return {};
    return query.value(0).toString().toLower();
}

void setSynchronous(const QSqlDatabase &db, const QString &value)
{
    QSqlQuery query(db);
    exec(query, QStringLiteral("PRAGMA synchronous = ") + value);
}

} // namespace

DeferredSync::DeferredSync(QSqlDatabase db)
    : m_db(std::move(db))
{
    m_handle = SqliteStatement::handle(m_db); // nullptr on the other engines
    // Inside a caller's transaction its commit is the one that counts, and the setting is fixed.
    if (!m_handle || !sqlite3_get_autocommit(m_handle)
        || pragma(m_db, QStringLiteral("journal_mode")) != QLatin1String("wal"))
        return;
    // 2 is FULL and 3 EXTRA: each commit syncs the log. 1 (NORMAL) and 0 (OFF) are left alone.
    const QString setting = pragma(m_db, QStringLiteral("synchronous"));
    if (setting != QLatin1String("2") && setting != QLatin1String("3"))
        return;
    setSynchronous(m_db, QStringLiteral("1"));
    m_restore = setting;
}

DeferredSync::~DeferredSync()
{
    try {
        finish();
    } catch (const DbError &) {
        // The run is already failing with its own error; the log is synced at the next commit.
    }
}

void DeferredSync::finish()
{
    if (!isDeferring())
        return;
    const QString restore = std::exchange(m_restore, QString());
    setSynchronous(m_db, restore);
    sqlite3_file *log = nullptr;
    int rc = sqlite3_file_control(m_handle, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log);
    if (rc == SQLITE_OK && log && log->pMethods)
        rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
    if (rc != SQLITE_OK)
        throw DbError(
            QStringLiteral("Cannot write the database's log to disk: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))));
}

} // namespace quelt::db

/*
 * Runs one piece of database work on its own thread through a clone of the test's main connection,
 * and lets the test tell when that work is stuck behind a lock. For SQLite, a busy handler raises
 * m_busy whenever the database is locked. For other drivers the connection's PostgreSQL backend
 * pid is stored, so an observer on the test thread can look for its ungranted locks in pg_locks.
 * start() launches run(), waitUntilBlockedOrDone() polls those signals and m_done, and join(),
 * also called by the destructor, waits for the thread.
 */
#include "OtherWorkstation.h"

#include "core/common/ExceptionText.h"
#include "core/db/DatabaseConnection.h"

#include <QDeadlineTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

namespace quelt::test {

OtherWorkstation::OtherWorkstation(QString mainConnection, Work work)
    : m_mainConnection(std::move(mainConnection))
    , m_work(std::move(work))
{
}

OtherWorkstation::~OtherWorkstation()
{
    join();
}

void OtherWorkstation::start()
{
    m_thread = std::thread([this] { run(); });
}

// Yields instead of sleeping. Each turn checks done, the busy flag and, once a pid is known, the
// server's lock table, for up to 30000 ms.
bool OtherWorkstation::waitUntilBlockedOrDone(QSqlDatabase observer)
{
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (m_done || m_busy || waitsOnServerLock(observer))
            return true;
        QThread::yieldCurrentThread();
    }
    return false;
}

void OtherWorkstation::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool OtherWorkstation::waitsOnServerLock(QSqlDatabase observer) const
{
    // A pid of 0 means the connection is SQLite or has not yet reported its backend, so there is
    // nothing to look up.
    const int pid = m_pid;
    if (pid == 0)
        return false;
    QSqlQuery q(observer);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = :pid AND NOT granted"));
    q.bindValue(QStringLiteral(":pid"), pid);
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

// SQLite calls this while another connection holds the write lock; it retries, as the busy
// timeout of the programs does, and tells the test that the work waits.
int OtherWorkstation::onBusy(void *self, int)
{
    static_cast<OtherWorkstation *>(self)->m_busy = true;
    // Returning nonzero makes SQLite try again, and the 1 ms sleep keeps that retry loop from
    // spinning.
    sqlite3_sleep(1);
    return 1;
}

void OtherWorkstation::run()
{
    const QString name = QStringLiteral("other-workstation");
    {
        // The handle lives only in this inner block, so no copy of the connection remains when it
        // is closed by name below.
        QSqlDatabase db = QSqlDatabase::cloneDatabase(m_mainConnection, name);
        if (db.open()) {
            // Watched from its first statement on: any of them may wait for the main connection.
            if (db.driverName() == QLatin1String("QSQLITE")) {
                // The QSQLITE driver's handle is a QVariant that holds the sqlite3 pointer, which
                // is read out of it here.
                sqlite3 *handle = *static_cast<sqlite3 *const *>(db.driver()->handle().constData());
                sqlite3_busy_handler(handle, &OtherWorkstation::onBusy, this);
            } else {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next())
                    m_pid = q.value(0).toInt();
            }
            db::DatabaseConnection::configureOpened(db);
            try {
                m_work(db);
            } catch (const std::exception &e) {
                failure = exceptionText(e);
            }
        } else {
            failure = QStringLiteral("cannot open the second connection");
        }
    }
    // This runs even when opening failed, so waitUntilBlockedOrDone still returns true and failure
    // holds the reason.
    db::DatabaseConnection::close(name);
    m_done = true;
}

} // namespace quelt::test

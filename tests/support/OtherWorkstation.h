#pragma once

#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

namespace quelt::test {

// Another workstation on the same database: its own connection (a clone of the main one, set up
// as the programs set theirs up), on its own thread (a connection belongs to the thread that
// opened it), running one piece of work.
//
//   OtherWorkstation other(tdb.connectionName(), [&](QSqlDatabase db) { ... });
//   // at the barrier, with the main connection holding its lock:
//   other.start();
//   QVERIFY(other.waitUntilBlockedOrDone(tdb.db()));
//   ... // the main connection finishes
//   other.join();
class OtherWorkstation
{
public:
    using Work = std::function<void(QSqlDatabase db)>;

    OtherWorkstation(QString mainConnection, Work work);
    ~OtherWorkstation();

    OtherWorkstation(const OtherWorkstation &) = delete;
    OtherWorkstation &operator=(const OtherWorkstation &) = delete;

    void start();
    // Returns once the work waits for a lock that another connection holds, or has ended; false
    // when neither happened within 30 s. The observer is a connection of the test's thread
    // (PostgreSQL: it reads pg_locks).
    bool waitUntilBlockedOrDone(QSqlDatabase observer);
    void join();

    // Whether the work has ended.
    bool done() const { return m_done; }
    // Whether the SQLite connection found the database locked at least once.
    bool busyOnce() const { return m_busy; }
    QString failure; // set when the connection could not be opened or the work threw; read after join()

private:
    bool waitsOnServerLock(QSqlDatabase observer) const;
    static int onBusy(void *self, int);
    void run();

    QString m_mainConnection;
    Work m_work;
    std::thread m_thread;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_busy{false};
    std::atomic<int> m_pid{0};
};

} // namespace quelt::test

#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

namespace quelt::db {

// Lets a run of short write transactions on SQLite wait for the disk once, at its end, instead of
// at every commit.
//
// A run that commits in batches, so as to hold the write lock only briefly, paid for a sync of the
// log at every commit: the 40 batches of the alias import spent 34 of their 91 ms waiting for the
// disk (bench_aliases, 20,000 codes). In write-ahead logging a commit is a run of frames appended
// to the log, and one sync of the log makes every frame before it durable. So while this object
// lives the connection commits without a sync, and finish() syncs the log once: every commit made
// so far is on disk when it returns, before the run reports what it stored. A power cut during the
// run can take back the batches since its start, never leave a batch half stored.
//
// Only a connection in write-ahead logging whose setting syncs at commits is changed, outside any
// transaction, and only when the log can be reached through this program's SQLite
// (SqliteStatement::handle); in a rollback journal a skipped sync could damage the file, and the
// server engines have no such setting.
// finish() and the destructor must run outside a transaction (SQLite refuses to change the setting
// inside one): declare the object before the run's transactions.
class DeferredSync
{
public:
    explicit DeferredSync(QSqlDatabase db);
    // Finishes when finish() was not called (a run that threw); errors are not reported then.
    ~DeferredSync();

    DeferredSync(const DeferredSync &) = delete;
    DeferredSync &operator=(const DeferredSync &) = delete;

    // Restores the connection's setting and syncs the log. Throws DbError.
    void finish();

    // Whether commits are being made without a sync.
    bool isDeferring() const { return !m_restore.isEmpty(); }

private:
    QSqlDatabase m_db;
    sqlite3 *m_handle = nullptr;
    QString m_restore; // the connection's setting, while deferring; empty otherwise
};

} // namespace quelt::db

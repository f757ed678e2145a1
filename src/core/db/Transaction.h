#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace quelt::db {

// A database transaction that rolls back unless committed. A Transaction begun while another one
// of this kind is open on the same connection becomes a savepoint inside it, so that callees can
// guard their own work whether or not their caller already opened a transaction.
// Throws DbError when the transaction cannot be begun or committed.
class Transaction
{
public:
    // Writes: the transaction reads rows in order to write them back. On SQLite it then takes the
    // database's write lock at its start (BEGIN IMMEDIATE), so that no other connection can write
    // between its reads and its writes; another writer waits for it (busy timeout). The server
    // engines lock the rows themselves (SqlDialect::lockedTable and lockRows).
    enum class Intent {
        ReadOrWrite,
        Writes
    };

    explicit Transaction(QSqlDatabase db, Intent intent = Intent::ReadOrWrite);
    ~Transaction();

    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();

    bool isActive() const { return m_active; }
    bool isNested() const { return !m_savepoint.isEmpty(); }

    // Whether a Transaction is open on the connection.
    static bool isOpen(const QSqlDatabase &db);
    // Forgets the open transactions of a connection that was closed.
    static void connectionClosed(const QString &connectionName);

private:
    QSqlDatabase m_db;
    QString m_savepoint;
    bool m_active = false;
};

// A savepoint inside an open transaction, rolled back unless released.
// PostgreSQL aborts the whole transaction after any failed statement: a statement whose failure
// is tolerated runs under a savepoint, and rolling back to it keeps the transaction usable.
class Savepoint
{
public:
    explicit Savepoint(QSqlDatabase db);
    ~Savepoint();

    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;

    void release();
    void rollback();

    // Runs work that may fail without spoiling the surrounding transaction: under a savepoint when a
    // transaction is open, plainly otherwise. Returns whether the work succeeded (returned true and
    // threw nothing); after a failure the transaction (if any) is as it was before the work.
    static bool tolerate(QSqlDatabase db, const std::function<bool()> &work);

private:
    QSqlDatabase m_db;
    QString m_name;
    bool m_active = false;
};

} // namespace quelt::db

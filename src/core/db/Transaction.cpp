/*
 * Counts, per thread and per connection name, how many Transactions and Savepoints are open, and
 * uses that depth to choose how to begin and end each one. At depth 0 a Transaction begins a real
 * transaction: BEGIN IMMEDIATE for writes on SQLite, the driver's transaction() otherwise. Deeper
 * ones, and every Savepoint, become savepoints named after the depth at which they open. Ending
 * one lowers the depth before any SQL runs, and savepoint names assume inner objects end before
 * outer ones.
 */
#include "Transaction.h"

#include "DbError.h"
#include "SqlDialect.h"

#include <QHash>
#include <QSqlQuery>

namespace quelt::db {

namespace {

// Open transactions and savepoints per connection. A connection is used only by the thread that
// opened it, so each thread keeps its own.
QHash<QString, int> &depths()
{
    // Keyed by connection name; each thread's map starts empty.
    thread_local QHash<QString, int> map;
    return map;
}

int &depth(const QSqlDatabase &db)
{
    // operator[] inserts 0 for an unknown name, so a connection's first Transaction finds depth 0;
    // callers change the count through the returned reference.
    return depths()[db.connectionName()];
}

void run(QSqlDatabase db, const QString &sql)
{
    QSqlQuery query(db);
    exec(query, sql);
}

QString beginSavepoint(QSqlDatabase db, int level)
{
    // The level is the depth before it is raised, so each open level has its own name: a
    // Transaction nested once inside another gets "quelt_sp_1".
    const QString name = QStringLiteral("quelt_sp_%1").arg(level);
    const bool sqlServer = SqlDialect::forDatabase(db).engine() == DbEngine::SqlServer;
    run(db, (sqlServer ? QStringLiteral("SAVE TRANSACTION ") : QStringLiteral("SAVEPOINT ")) + name);
    return name;
}

void releaseSavepoint(QSqlDatabase db, const QString &name)
{
    // SQL Server has no release; its savepoint simply ends with the enclosing transaction.
    if (SqlDialect::forDatabase(db).engine() != DbEngine::SqlServer)
        run(db, QStringLiteral("RELEASE SAVEPOINT ") + name);
}

void rollbackSavepoint(QSqlDatabase db, const QString &name)
{
    if (SqlDialect::forDatabase(db).engine() == DbEngine::SqlServer) {
        run(db, QStringLiteral("ROLLBACK TRANSACTION ") + name);
    } else {
        // Rolling back to a savepoint keeps it defined here, so it is released as well.
        run(db, QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
        run(db, QStringLiteral("RELEASE SAVEPOINT ") + name);
    }
}

} // namespace

Transaction::Transaction(QSqlDatabase db, Intent intent)
    : m_db(std::move(db))
{
    int &level = depth(m_db);
    if (level > 0) {
        // Inside an outer transaction the lock is the outer one's: SQLite cannot raise it here.
        m_savepoint = beginSavepoint(m_db, level);
    } else if (intent == Intent::Writes && SqlDialect::forDatabase(m_db).engine() == DbEngine::Sqlite) {
        // The driver ends it with its own COMMIT or ROLLBACK.
        run(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    } else if (!m_db.transaction()) {
        throw DbError(QStringLiteral("Cannot begin a transaction"), m_db.lastError());
    }
    // Raised only after the begin succeeded: a throw above leaves the depth unchanged.
    ++level;
    m_active = true;
}

Transaction::~Transaction()
{
    if (!m_active)
        return;
    try {
        // Neither committed nor rolled back: the work is undone.
        rollback();
    } catch (...) {
        // A destructor must not throw; the server ends the transaction when the connection goes.
    }
}

void Transaction::commit()
{
    if (!m_active)
        throw DbError(QStringLiteral("The transaction is no longer open"));
    // Marked ended and the depth lowered before any SQL, so a throwing commit does not leave the
    // object active or the depth one too high.
    m_active = false;
    --depth(m_db);
    if (!m_savepoint.isEmpty()) {
        releaseSavepoint(m_db, m_savepoint);
        return;
    }
    if (!m_db.commit()) {
        // Taken before rollback() can replace the connection's last error.
        const QSqlError error = m_db.lastError();
        m_db.rollback();
        throw DbError(QStringLiteral("Cannot commit the transaction"), error);
    }
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    --depth(m_db);
    if (!m_savepoint.isEmpty()) {
        rollbackSavepoint(m_db, m_savepoint);
        return;
    }
    if (!m_db.rollback())
        throw DbError(QStringLiteral("Cannot roll back the transaction"), m_db.lastError());
}

bool Transaction::isOpen(const QSqlDatabase &db)
{
    // value() inserts nothing, so asking about an unknown connection leaves the map as it was.
    return depths().value(db.connectionName()) > 0;
}

void Transaction::connectionClosed(const QString &connectionName)
{
    // A new connection under the same name then starts again at depth 0.
    depths().remove(connectionName);
}

Savepoint::Savepoint(QSqlDatabase db)
    : m_db(std::move(db))
{
    int &level = depth(m_db);
    // Shares the numbering with nested Transactions, so the name differs from every level still
    // open.
    m_name = beginSavepoint(m_db, level);
    ++level;
    m_active = true;
}

Savepoint::~Savepoint()
{
    if (!m_active)
        return;
    try {
        rollback();
    } catch (...) {
    }
}

void Savepoint::release()
{
    if (!m_active)
        return;
    m_active = false;
    --depth(m_db);
    releaseSavepoint(m_db, m_name);
}

void Savepoint::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    --depth(m_db);
    rollbackSavepoint(m_db, m_name);
}

bool Savepoint::tolerate(QSqlDatabase db, const std::function<bool()> &work)
{
    // No transaction to protect: a thrown exception only turns into false.
    if (!Transaction::isOpen(db)) {
        try {
            return work();
        } catch (const std::exception &) {
            return false;
        }
    }
    Savepoint savepoint(db);
    bool ok = false;
    try {
        ok = work();
    } catch (const std::exception &) {
        ok = false;
    }
    // On failure only the work's own statements are undone; the surrounding transaction stays
    // usable.
    if (ok)
        savepoint.release();
    else
        savepoint.rollback();
    return ok;
}

} // namespace quelt::db

#pragma once

#include <QSqlDatabase>

namespace quelt::db {

// Serialises the writers of one department: of its totals (Clicks and MachineClicks: both totals
// steps, Mark As Billed, the device editor, the administrator tool's deletes, resets and renames)
// and of its groups (the check for an existing name or membership and the insert that follows).
// Taken at the start of the writer's transaction and held until it ends.
//
// PostgreSQL: a transaction-level advisory lock on the department's key. Readers go on (the totals
// fold reads without row locks), writers of other departments go on, and a writer of the same
// department waits, up to the connection's lock time-out. SQLite: nothing here; the transaction's
// BEGIN IMMEDIATE (Transaction::Intent::Writes) already holds the database's one write lock.
// SQL Server: nothing here; the statements lock what they read (SqlDialect::lockedTable).
class DepartmentLock
{
public:
    // Throws DbError when no transaction is open on the connection (the lock would end with the
    // statement) or when the wait runs out.
    static void take(QSqlDatabase db, int departmentId);

    // The first half of the lock's key ("QDEP"): the department's ID is the second. Not the key
    // space of the staging runs' session locks (StagingRun), whose run keys are small numbers too.
    static constexpr int KeySpace = 0x51444550;
};

} // namespace quelt::db

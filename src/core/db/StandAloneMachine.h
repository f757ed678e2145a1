#pragma once

#include <QString>

namespace quelt::db {

class PendingRow;
class TdmADOQuelt;

// Stores a stand-alone device typed in by hand: its Machines row, flagged stand-alone, and the
// MachineClicks row that manual entry writes its totals into.
class StandAloneMachine
{
public:
    // Stores the pending Machines row (the data module's rules apply), then adds the device's
    // MachineClicks row unless the department already has one for that serial number, so that a
    // device stored by an earlier attempt still gets it. Each write runs under a savepoint: a
    // refused one leaves the caller's transaction usable and can be tried again. Throws DbError
    // with the server's message.
    static void store(TdmADOQuelt &dm, PendingRow &machine);

    // Whether the department has a MachineClicks row for the serial number.
    static bool hasTotalsRow(TdmADOQuelt &dm, int departmentId, const QString &serialNumber);
};

} // namespace quelt::db

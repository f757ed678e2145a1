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
    // Stores the pending Machines row (the data module's rules apply) and adds the device's
    // MachineClicks row unless the department already has one for that serial number, both in one
    // short transaction. A failure writes neither, leaves the row pending to be tried again, and is
    // thrown (DbError with the server's message).
    static void store(TdmADOQuelt &dm, PendingRow &machine);

    // Whether the department has a MachineClicks row for the serial number.
    static bool hasTotalsRow(TdmADOQuelt &dm, int departmentId, const QString &serialNumber);
};

} // namespace quelt::db

#pragma once

#include <QSqlDatabase>

namespace quelt {

// The statements that empty the staging tables (the data module's aqryClearInputData,
// qryClearMachineInputData and aqryClearStandAloneData). The staging tables are shared by every
// department.
class StagingTables
{
public:
    // "DELETE FROM InputData": empties the staged readings of every department. Throws DbError.
    static void clearInputData(QSqlDatabase db);
    // "DELETE FROM MachineInputData": the same for the staged device readings. Throws DbError.
    static void clearMachineInputData(QSqlDatabase db);
    // "DELETE FROM StandAloneData": the typed readings of manual entry, every department's. Throws DbError.
    static void clearStandAloneData(QSqlDatabase db);
};

} // namespace quelt

#pragma once

#include <QSqlDatabase>

namespace quelt {

// The statements on the staging tables that the commands run (the data module's
// aqryClearInputData). The staging tables are shared by every department.
class StagingTables
{
public:
    // "DELETE FROM InputData": empties the staged readings of every department. Throws DbError.
    static void clearInputData(QSqlDatabase db);
};

} // namespace quelt

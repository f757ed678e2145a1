#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace quelt {

// The staging tables InputData, MachineInputData and StandAloneData, shared by every department
// and every workstation: each run stages, processes and deletes only the rows of its own RunKey
// (see StagingRun).
class StagingTables
{
public:
    // The StandAloneData columns that a typed reading takes into InputData (CopyToInputData);
    // every other staged counter keeps its default 0.
    static const QStringList &standAloneColumns();
};

} // namespace quelt

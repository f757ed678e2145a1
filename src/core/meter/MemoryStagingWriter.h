#pragma once

#include "StagingWriter.h"

#include <QHash>
#include <QList>

#include <functional>

namespace quelt::meter {

// Staging tables held in memory, for tests, the fuzz target and the benchmark's reference run.
// It refuses what the database would: a text wider than its column, a counter the table lacks.
class MemoryStagingWriter : public StagingWriter
{
public:
    // A stored row with the generated key it would have had.
    struct Stored
    {
        int inputDataId = 0;
        StagedRow row;
    };

    void insertInputData(const StagedRow &row) override;
    void insertMachineInputData(const StagedRow &row) override;
    void updateOrInsertInputData(const StagedRow &row) override;
    void commit() override { ++m_commits; }

    const QList<Stored> &inputData() const { return m_inputData; }
    const QList<Stored> &machineInputData() const { return m_machineInputData; }
    int commits() const { return m_commits; }
    void clear();

    // Makes the write with this 1-based number (counting every operation) fail, like a server
    // refusing a row.
    void failWriteNumber(int n) { m_failAt = n; }

private:
    void checkWrite(const StagedRow &row, bool machine);
    static QString keyOf(const StagedRow &row);

    QList<Stored> m_inputData;
    QList<Stored> m_machineInputData;
    QHash<QString, qsizetype> m_firstInputRow; // by DepartmentID, SerialNumber, AccountCode
    int m_nextInputId = 1;
    int m_nextMachineId = 1;
    int m_writes = 0;
    int m_failAt = 0;
    int m_commits = 0;
};

} // namespace quelt::meter

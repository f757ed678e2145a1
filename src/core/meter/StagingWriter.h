#pragma once

#include "StagedRow.h"

namespace quelt::meter {

// Where the decoder stages its readings: the tables InputData and MachineInputData. Every
// operation stores its row at once or throws MeterError and stores nothing of it; rows stored
// before a failure stay.
class StagingWriter
{
public:
    virtual ~StagingWriter() = default;

    virtual void insertInputData(const StagedRow &row) = 0;
    virtual void insertMachineInputData(const StagedRow &row) = 0;

    // The first InputData row (in the table's order) with the row's DepartmentID, SerialNumber
    // and AccountCode, compared exactly, gets the row's texts, date and assigned counters and
    // keeps its other columns; without such a row the row is inserted.
    virtual void updateOrInsertInputData(const StagedRow &row) = 0;

    // Makes what was staged so far durable and visible to other connections. The decoder calls
    // it before it reports a failure (the caller may then wait for the user); the collection
    // calls it when its fetch is done. A writer that stores every row at once has nothing to do.
    virtual void commit() {}

    // The decoder is done with a message. A writer may commit here or keep batching for a short
    // while; the default commits.
    virtual void messageDone() { commit(); }
};

} // namespace quelt::meter

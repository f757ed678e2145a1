#pragma once

#include "ProcessingServices.h"

#include <QString>

namespace quelt {

// The processing run of the data module: turns the readings that one staging run (the services'
// runKey, see StagingRun) staged in InputData and MachineInputData into totals; what other runs
// staged is theirs. The collection dialog runs ProcessReadings after every collection; manual
// entry runs CopyToInputData and then ProcessReadings; several main-window commands call
// RefreshMasters alone.
//
// Every operation reports its own failure as an error box ("Error in dmADOQuelt.<operation>.",
// a carriage return and the cause) and returns normally, so that a failing step never stops
// the steps after it. Only a log line that cannot be written is thrown to the caller.
class ProcessingRun
{
public:
    explicit ProcessingRun(ProcessingServices services);

    // Logs and runs Process, UpdateTotals, UpdateMachineTotals and RefreshMasters, each between
    // a "Starting <step> " and an "Ending <step> " line followed by the date and time. Holds the
    // busy guard while it runs (unless the calling command already does), since the totals steps
    // let queued window messages run.
    void ProcessReadings();

    // Registers what is new in the staged readings (devices with their department's default
    // charges, account codes, total rows, from the support views) and drops the staged readings
    // of unregistered devices, all of the run's rows only; a key that another workstation has
    // registered meanwhile is skipped. One transaction: the statements before a failing one stay done.
    void Process();

    // Per-account readings (InputData) into Clicks, and device readings (MachineInputData) into
    // MachineClicks; see TotalsUpdate.
    void UpdateTotals();
    void UpdateMachineTotals();

    // Reopens the data sets the main window shows.
    void RefreshMasters();

    // Copies the run's StandAloneData rows of the current department (typed in by manual entry)
    // into InputData, under the run's key. The rows copied before a failure stay.
    void CopyToInputData();

private:
    void log(const QString &text);
    void stepProgress(int &counter);
    void updateTotals(bool machineTotals);

    ProcessingServices m_services;
};

} // namespace quelt

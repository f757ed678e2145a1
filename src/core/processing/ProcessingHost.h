#pragma once

#include <QString>

#include <optional>

namespace quelt {

class ProgressSink;

// What the processing run needs from the data module that owns the connection and the data
// sets the windows show. The data module implements it; tests and the benchmark use fakes.
class ProcessingHost
{
public:
    virtual ~ProcessingHost() = default;

    // DepartmentID of the current Departments row; nothing when there is none. The totals steps
    // apply only that department's staged rows, and Mark As Billed bills only its rows.
    virtual std::optional<int> currentDepartmentId() const = 0;

    // The collection dialog's progress bar while that dialog exists; nullptr otherwise (manual
    // entry), and then no progress is reported.
    virtual ProgressSink *collectionProgress() = 0;

    // Lets queued window messages run; called between staged rows, whether or not the
    // collection dialog exists.
    virtual void letEventsRun() = 0;

    // The data module's UpdatingTotals flag: set while a totals step runs (so that writing a
    // Machines row does not refresh the device table), cleared at its end, also after a failure.
    virtual void setUpdatingTotals(bool updating) = 0;

    // A totals step has stored device rows (their DateLastCollected and, while SerialNumberMatched
    // is set, their name, machine code and location): the device table component re-reads them,
    // keeping its current row, as if the rows had been posted through it. Throws on failure.
    virtual void machinesWritten() = 0;

    // Process has inserted rows into this table (Machines, AccountCodes, Clicks or MachineClicks):
    // close and reopen its table component so that it shows them. Throws on failure.
    virtual void reopenTable(const QString &table) = 0;

    // Closes and reopens the master and detail queries and the device-totals table that the main
    // window shows (each master before its details). Throws on failure.
    virtual void refreshMasters() = 0;

    // A step that writes back rows it has read (a totals step, Mark As Billed) has read them,
    // holds their locks and is about to write. The data module has nothing to do here; tests
    // let another connection act at this moment.
    virtual void beforeWriting() {}

    // After marking as billed: closes and reopens the per-device and per-account detail queries
    // (aqryMachinesDetail, then aqryAccountsDetail). Throws on failure.
    virtual void reopenBillingDetails() = 0;
};

} // namespace quelt

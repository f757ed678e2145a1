#pragma once

#include "BillingRun.h"
#include "ProcessingHost.h"
#include "ProcessingRun.h"

#include "core/log/LogWriter.h"

namespace quelt {

class Clock;
class MessageSink;
class ProgressSink;

namespace db {
class StagingRun;
class TdmADOQuelt;
} // namespace db
namespace meter {
class SerialNumberMatched;
}

// The processing operations of the program's data module (dmADOQuelt): the collection dialog,
// manual entry and the main window's commands reach ProcessReadings, CopyToInputData,
// RefreshMasters and MarkAsBilled through this.
//
//   DataModuleProcessing processing(*dmADOQuelt, messageSink);
//   processing.processStaged(run, processing.log());          // after a collection
//   processing.run(log, run.key()).CopyToInputData();         // manual entry, after its commit
//   processing.processStaged(run, log);
//   processing.billing().MarkAsBilled();                      // "Mark As Billed...", after Yes
//   processing.run().RefreshMasters();
//
// Progress goes to the sink it is given (the collection dialog's bar; none elsewhere), log lines
// to the data module observer's LogMessage, error boxes to the message sink.
class DataModuleProcessing
    : private ProcessingHost
    , private LogWriter
{
public:
    DataModuleProcessing(db::TdmADOQuelt &dataModule, MessageSink &messages, const Clock &clock,
                         const meter::SerialNumberMatched &serialNumberMatched, ProgressSink *progress);

    ProcessingRun run();
    // The same run with its log lines going to another writer (one that wraps the module's log),
    // over the rows that the run of that key staged.
    ProcessingRun run(LogWriter &log, int runKey = 0);
    // The process run of a staging run: first the rows that dead runs of its department left are
    // taken over (the user is told, text 406, and a failure is shown as Process's), then
    // ProcessReadings over the run's rows.
    void processStaged(db::StagingRun &staging, LogWriter &log);
    // The module's own log: the observer's LogMessage.
    LogWriter &log() { return *this; }
    BillingRun billing();

private:
    // ProcessingHost
    std::optional<int> currentDepartmentId() const override;
    ProgressSink *collectionProgress() override;
    void letEventsRun() override;
    void setUpdatingTotals(bool updating) override;
    void machinesWritten() override;
    void reopenTable(const QString &table) override;
    void refreshMasters() override;
    void reopenBillingDetails() override;
    // LogWriter
    void logMessage(const QString &line) override;

    db::TdmADOQuelt &m_dataModule;
    MessageSink &m_messages;
    const Clock &m_clock;
    const meter::SerialNumberMatched &m_serialNumberMatched;
    ProgressSink *m_progress;
};

} // namespace quelt

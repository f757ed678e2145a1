#pragma once

#include "BillingRun.h"
#include "ProcessingHost.h"
#include "ProcessingRun.h"

#include "core/log/LogWriter.h"

namespace quelt {

class Clock;
class MessageSink;

namespace db {
class TdmADOQuelt;
}
namespace meter {
class SerialNumberMatched;
}

// The processing operations of the program's data module (dmADOQuelt): the collection dialog,
// manual entry and the main window's commands reach ProcessReadings, CopyToInputData,
// RefreshMasters and MarkAsBilled through this.
//
//   DataModuleProcessing processing(*dmADOQuelt, messageSink);
//   processing.run().ProcessReadings();                       // after a collection
//   processing.run().CopyToInputData();                       // manual entry, after its commit
//   processing.run().ProcessReadings();
//   processing.billing().MarkAsBilled();                      // "Mark As Billed...", after Yes
//   processing.run().RefreshMasters();
//
// Progress goes to the data module observer's processProgress() (the collection dialog's bar while
// it exists), log lines to its LogMessage, error boxes to the message sink.
class DataModuleProcessing : private ProcessingHost, private LogWriter
{
public:
    DataModuleProcessing(db::TdmADOQuelt &dataModule, MessageSink &messages, const Clock &clock,
                         const meter::SerialNumberMatched &serialNumberMatched);
    // With the system clock and the decoder's process-wide SerialNumberMatched.
    DataModuleProcessing(db::TdmADOQuelt &dataModule, MessageSink &messages);

    ProcessingRun run();
    // The same run with its log lines going to another writer (one that wraps the module's log).
    ProcessingRun run(LogWriter &log);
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
};

} // namespace quelt

#include "ManualEntryCommand.h"

#include "ManualEntry.h"
#include "ManualEntryTexts.h"

#include "core/common/ExceptionText.h"
#include "core/common/BusyGuard.h"
#include "core/common/MessageSink.h"
#include "core/common/MessageTypes.h"
#include "core/db/DataSet.h"
#include "core/db/EditingCommand.h"
#include "core/db/StagingRun.h"
#include "core/db/TdmADOQuelt.h"
#include "core/log/LogWriter.h"
#include "core/processing/DataModuleProcessing.h"
#include "core/texts/TextCatalogue.h"

namespace quelt::manualentry {

namespace {

// The process run's log after the commit: a line that cannot be written is reported once and the
// run goes on, since the readings it processes are already committed.
class TolerantLog : public LogWriter
{
public:
    TolerantLog(LogWriter &inner, MessageSink &messages)
        : m_inner(inner)
        , m_messages(messages)
    {
    }

    void logMessage(const QString &line) override
    {
        try {
            m_inner.logMessage(line);
        } catch (const std::exception &e) {
            if (m_reported)
                return;
            m_reported = true;
            m_messages.error(tx(ManualEntryTexts::LogNotWritten) + QLatin1Char('\n') + exceptionText(e));
        }
    }

private:
    LogWriter &m_inner;
    MessageSink &m_messages;
    bool m_reported = false;
};

// Sets the hourglass for a scope and restores the cursor on every way out.
class HourglassScope
{
public:
    explicit HourglassScope(const ManualEntryCommand::Hourglass &hourglass)
        : m_hourglass(hourglass)
    {
        if (m_hourglass)
            m_hourglass(true);
    }
    ~HourglassScope()
    {
        if (m_hourglass)
            m_hourglass(false);
    }
    HourglassScope(const HourglassScope &) = delete;
    HourglassScope &operator=(const HourglassScope &) = delete;

private:
    const ManualEntryCommand::Hourglass &m_hourglass;
};

} // namespace

ManualEntryCommand::ManualEntryCommand(db::TdmADOQuelt &dm, MessageSink &messages, const Clock &clock,
                                       const meter::SerialNumberMatched &serialNumberMatched)
    : m_dm(dm)
    , m_messages(messages)
    , m_clock(clock)
    , m_serialNumberMatched(serialNumberMatched)
{
}

int ManualEntryCommand::run(const ShowDialog &showDialog)
{
    BusyGuard guard;
    if (!guard.acquired())
        return mrNone;
    // Registered before the dialog's transaction, so that the registration is not part of it.
    std::unique_ptr<db::StagingRun> staging;
    try {
        staging = db::StagingRun::begin(m_dm.database(), m_dm.currentDepartmentId(), m_clock);
    } catch (const db::StagingSchemaOutdated &) {
        m_messages.error(tx(db::stagingtexts::SchemaOutdated));
        return mrNone;
    } catch (const std::exception &e) {
        m_messages.error(exceptionText(e));
        return mrNone;
    }
    int result = mrNone;
    if (enter(showDialog, result, staging->key()))
        process(*staging);
    // Processed or cancelled: the run's rows go.
    try {
        staging->end();
    } catch (const std::exception &e) {
        m_messages.error(exceptionText(e));
    }
    // The staging tables' components show what the commit or the rollback left.
    for (db::DataSet *staged : {m_dm.atblStandAloneData, m_dm.atblInputData}) {
        try {
            if (staged->isOpen())
                staged->refresh();
        } catch (const std::exception &) {
            // Nothing shows these two; the next manual entry or collection reads them again.
        }
    }
    DataModuleProcessing(m_dm, m_messages, m_clock, m_serialNumberMatched, nullptr).run().RefreshMasters();
    return result;
}

bool ManualEntryCommand::enter(const ShowDialog &showDialog, int &result, int runKey)
{
    // The editing commands' pattern: a failure that escapes the dialog shows texts 146 and 147.
    // The lists are reopened by run() in every case, so not here.
    ManualEntry entry(m_dm, m_messages, m_clock, runKey);
    db::EditingCommand command(m_messages, {});
    db::EditingCommand::Steps steps;
    steps.showModal = [&] { return showDialog(entry); };
    steps.cancel = [&] { entry.cancel(); };
    steps.failureText = &db::EditingCommand::failureWithoutCause;
    result = command.run(steps);
    return result == mrOk;
}

void ManualEntryCommand::process(db::StagingRun &staging)
{
    HourglassScope hourglass(m_hourglass);
    try {
        DataModuleProcessing processing(m_dm, m_messages, m_clock, m_serialNumberMatched, nullptr);
        TolerantLog log(processing.log(), m_messages);
        processing.run(log, staging.key()).CopyToInputData();
        processing.processStaged(staging, log);
    } catch (const std::exception &e) {
        m_messages.error(tx(ManualEntryTexts::SavedButNotProcessed) + QLatin1Char('\n') + exceptionText(e));
    }
}

} // namespace quelt::manualentry

/*
 * Wraps the data module's processing of staged rows so that a collection learns whether it went
 * through. Every box shown during the run passes through a sink that counts the error boxes, and
 * the run counts as a success only when none was shown.
 */
#include "ProcessRunner.h"

#include "core/common/MessageSink.h"
#include "core/processing/DataModuleProcessing.h"

namespace quelt::collection {

namespace {

// Passes the boxes on and counts the error boxes: each step of the process run reports its
// failure with one and returns normally.
class FailureCountingSink : public MessageSink
{
public:
    explicit FailureCountingSink(MessageSink &inner)
        : m_inner(inner)
    {
    }
    int message(const QString &text, MsgDlgType type, MsgDlgButtons buttons) override
    {
        // Only error boxes are counted; information, warnings and questions pass through without
        // changing the result.
        if (type == MsgDlgType::mtError)
            ++failures;
        return m_inner.message(text, type, buttons);
    }
    int failures = 0;

private:
    MessageSink &m_inner;
};

} // namespace

DataModuleProcessRunner::DataModuleProcessRunner(db::TdmADOQuelt &dm, MessageSink &messages, const Clock &clock,
                                                 const meter::SerialNumberMatched &serialNumberMatched,
                                                 ProgressSink *progress)
    : m_dm(dm)
    , m_messages(messages)
    , m_clock(clock)
    , m_serialNumberMatched(serialNumberMatched)
    , m_progress(progress)
{
}

bool DataModuleProcessRunner::processReadings(db::StagingRun &run)
{
    FailureCountingSink messages(m_messages);
    DataModuleProcessing processing(m_dm, messages, m_clock, m_serialNumberMatched, m_progress);
    processing.processStaged(run, processing.log());
    // An exception thrown by processStaged leaves before this line, so the caller sees it instead
    // of a false.
    return messages.failures == 0;
}

} // namespace quelt::collection

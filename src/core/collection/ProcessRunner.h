#pragma once

namespace quelt {
class Clock;
class MessageSink;
class ProgressSink;
namespace meter {
class SerialNumberMatched;
}
namespace db {
class StagingRun;
class TdmADOQuelt;
} // namespace db
} // namespace quelt

namespace quelt::collection {

// Runs the process run (ProcessReadings) after a collection and tells whether it went through:
// the collection deletes no message when it did not.
class ProcessRunner
{
public:
    virtual ~ProcessRunner() = default;

    // Runs it over the rows of the run (and the leftovers of its department's dead runs, which it
    // takes over first); false when one of its steps reported a failure (it has shown its own
    // message). A log line that cannot be written is thrown to the caller.
    virtual bool processReadings(db::StagingRun &run) = 0;
};

// The processing run of the data module (DataModuleProcessing): its connection and data sets,
// its log, the decoder's SerialNumberMatched flag, and the collection dialog's progress bar.
class DataModuleProcessRunner : public ProcessRunner
{
public:
    DataModuleProcessRunner(db::TdmADOQuelt &dm, MessageSink &messages, const Clock &clock,
                            const meter::SerialNumberMatched &serialNumberMatched, ProgressSink *progress);

    bool processReadings(db::StagingRun &run) override;

private:
    db::TdmADOQuelt &m_dm;
    MessageSink &m_messages;
    const Clock &m_clock;
    const meter::SerialNumberMatched &m_serialNumberMatched;
    ProgressSink *m_progress;
};

} // namespace quelt::collection

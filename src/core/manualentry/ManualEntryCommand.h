#pragma once

#include <functional>

namespace quelt {
class Clock;
class MessageSink;
namespace db {
class StagingRun;
class TdmADOQuelt;
} // namespace db
namespace meter {
class SerialNumberMatched;
}
} // namespace quelt

namespace quelt::manualentry {

class ManualEntry;

// The main window's Manual Data Entry command (btnUpdateStandAloneClick), around its dialog:
//   0. a staging run of its own (StagingRun; text 407 when the database has no run keys yet), whose
//      rows are deleted when the command ends;
//   1. the dialog, shown modally over a ManualEntry, which writes its readings at OK in one short
//      transaction (no lock is held while the user types);
//   2. OK: with the hourglass CopyToInputData and the process run; Cancel: nothing was written;
//   3. always: the main window's lists reopened (RefreshMasters).
// A failure that escapes the dialog shows texts 146 and 147. What fails after OK's commit is not
// undone: the process run's steps show their own failures, a log line that cannot be written
// is reported once (text 392) and the run goes on, and anything else is shown as text 391 with the
// failure's message: the readings are saved, only their processing stopped.
class ManualEntryCommand
{
public:
    // Shows the dialog modally over the entry and returns its modal result (1 OK, anything else cancels).
    using ShowDialog = std::function<int(ManualEntry &entry)>;
    // Sets (true) or restores (false) the hourglass cursor.
    using Hourglass = std::function<void(bool busy)>;

    ManualEntryCommand(db::TdmADOQuelt &dm, MessageSink &messages, const Clock &clock,
                       const meter::SerialNumberMatched &serialNumberMatched);

    void setHourglass(Hourglass hourglass) { m_hourglass = std::move(hourglass); }

    // Runs the command; returns the dialog's modal result (0 when it never showed or failed, or
    // while another data-changing command runs).
    int run(const ShowDialog &showDialog);

private:
    bool enter(const ShowDialog &showDialog, int &result, int runKey);
    void process(db::StagingRun &staging);

    db::TdmADOQuelt &m_dm;
    MessageSink &m_messages;
    const Clock &m_clock;
    const meter::SerialNumberMatched &m_serialNumberMatched;
    Hourglass m_hourglass;
};

} // namespace quelt::manualentry

#pragma once

#include <QSqlDatabase>

namespace quelt {

class Clock;
class LogWriter;
class MessageSink;
class ProcessingHost;

namespace meter {
class SerialNumberMatched;
}

// The seams the processing operations work through, injected so that the collection dialog,
// manual entry and the tests drive the same code.
struct ProcessingServices
{
    QSqlDatabase db; // the program's one connection
    ProcessingHost &host; // the data module
    MessageSink &messages; // error boxes
    LogWriter &log; // the program's log
    const Clock &clock; // date and time of the log lines
    const meter::SerialNumberMatched &serialNumberMatched; // the decoder's flag
    int runKey = 0; // the run whose staged rows are processed (StagingRun)
};

} // namespace quelt

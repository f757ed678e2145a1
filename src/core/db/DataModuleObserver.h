#pragma once

#include <QString>

namespace quelt {
class ProgressSink;
}

namespace quelt::db {

// What the data module reports to the program around it (the main window in the program, a
// recorder in tests). Every method has a default that does nothing.
class DataModuleObserver
{
public:
    virtual ~DataModuleObserver() = default;

    // The connection failed (connecting, opening the data sets or creating ExportClicks). The text
    // is texts 338 + database + 339 + server, a line break, 340, a line break, 341. The program
    // shows it in the platform's message box and ends.
    virtual void connectionFailed(const QString &message) { (void)message; }
    // One line for the log file (the process run's "Starting Process " ... lines).
    virtual void logMessage(const QString &line) { (void)line; }
    // The progress bar of the collection dialog while that dialog exists, otherwise nullptr: the
    // process run's StepProgress moves it.
    virtual ProgressSink *processProgress() { return nullptr; }
};

} // namespace quelt::db

#pragma once

#include <QString>

namespace quelt {

// Appends whole lines to the program's log. The processing run and the mail collection write
// through it; tests collect the lines instead.
class LogWriter
{
public:
    virtual ~LogWriter() = default;

    // Appends one line; throws std::runtime_error when it cannot be written.
    virtual void logMessage(const QString &line) = 0;
};

} // namespace quelt

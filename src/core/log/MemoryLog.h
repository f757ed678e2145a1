#pragma once

#include "LogWriter.h"

#include <QStringList>

namespace quelt {

// Keeps the lines in memory; for tests and for runs that need no log file.
class MemoryLog : public LogWriter
{
public:
    void logMessage(const QString &line) override { lines << line; }
    QStringList lines;
};

} // namespace quelt

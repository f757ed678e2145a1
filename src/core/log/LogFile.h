#pragma once

#include "LogWriter.h"

#include <QDateTime>

namespace quelt {

// The plain-text log "Log/EmailLog.log": each entry opens the file for appending, writes one line
// ended by CR LF and closes it again. The file is never shortened or rotated.
class LogFile : public LogWriter
{
public:
    explicit LogFile(QString path);

    QString path() const { return m_path; }

    void logMessage(const QString &line) override;

    // Creates the file empty when it does not exist; throws when that fails.
    void ensureExists() const;

    // The date-time text that starts log lines: the short date, a blank and the time.
    static QString timestamp(const QDateTime &when);

    // Outside text (a sender, a subject) made safe for one log line: CR, LF and other control
    // characters become blanks, so that it cannot start a line of its own.
    static QString oneLine(const QString &text);

private:
    QString m_path;
};

} // namespace quelt

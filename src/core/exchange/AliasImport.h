#pragma once

#include "AliasList.h"

#include <QSqlDatabase>
#include <QStringList>

#include <functional>

namespace quelt {
class ProgressSink;
}

namespace quelt::exchange {

// Sets the user names of one department's account codes from an alias list, one code after the
// other: each matched code's UserName is written by one UPDATE that takes effect at once (a stop
// or a failure keeps what was written). A name longer than the column is cut to its width.
//
// Progress: the range is the number of codes and the step that number divided by 100 (at least
// 1); the position advances by one step each time the count of codes handled reaches a multiple
// of the step. Between codes the sink lets window messages run, and the run goes on only while
// keepRunning() says so.
class AliasImport
{
public:
    AliasImport(QSqlDatabase db, ProgressSink &progress);

    // The codes in the order they are handled (the department's codes as its list holds them).
    // Throws DbError when a row cannot be stored.
    void run(int departmentId, const QStringList &accountCodes, const AliasList &aliases,
             const std::function<bool()> &keepRunning);

    // Codes handled and names written by the last run.
    int handled() const { return m_handled; }
    int written() const { return m_written; }

    // The progress step for a number of codes.
    static int stepFor(int codes);

private:
    QSqlDatabase m_db;
    ProgressSink &m_progress;
    int m_handled = 0;
    int m_written = 0;
};

} // namespace quelt::exchange

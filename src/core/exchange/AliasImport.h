#pragma once

#include "AliasList.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QList>
#include <QStringList>

#include <functional>
#include <span>

namespace quelt {
class ProgressSink;
}

namespace quelt::exchange {

// Sets the user names of one department's account codes from an alias list, one code after the
// other, with one prepared UPDATE per matched code in transactions of at most BatchSize codes: a
// transaction per code made a server round trip and a disk flush of every name, while one for the
// whole file would hold SQLite's write lock (every other workstation's writes) to the end. A stop,
// or a failing row, commits what its batch had stored before it. On SQLite the run waits for the
// disk once, at its end, for all its batches (DeferredSync). A name longer than the column is cut
// to its width.
//
// Progress: the range is the number of codes and the step that number divided by 100 (at least
// 1); the position advances by one step each time the count of codes handled reaches a multiple
// of the step, and window messages run there. Before each code the run asks keepRunning().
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

    static constexpr qsizetype BatchSize = 500;

private:
    struct Change
    {
        QString code;
        QString name; // empty: nothing to store
    };

    // False when keepRunning() stopped it.
    bool runBatch(QSqlQuery &update, int departmentId, std::span<const Change> batch,
                  const std::function<bool()> &keepRunning);
    void store(QSqlQuery &update, int departmentId, const Change &change);

    QSqlDatabase m_db;
    ProgressSink &m_progress;
    int m_handled = 0;
    int m_written = 0;
    int m_step = 1;
};

} // namespace quelt::exchange

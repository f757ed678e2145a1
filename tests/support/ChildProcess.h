#pragma once

// Runs a piece of a test in a forked child, for what a test cannot do to its own process: a file
// size limit that makes every write past it fail as on a full disk, or a kill in the middle of a
// write. Only what the child does is affected; the test goes on in the parent.

#include <QString>
#include <QStringList>

#include <functional>

namespace quelt::test {

struct ChildOutcome
{
    enum Kind {
        Returned,
        Threw,
        Killed,
        Crashed
    };
    Kind kind = Crashed;
    QString message; // what the exception said, when it threw
};

// Runs `work` in a child whose files cannot grow past `limit` bytes: a write beyond it fails with
// EFBIG (SIGXFSZ is ignored, so the write reports the error instead of ending the process).
ChildOutcome runWithFileSizeLimit(qint64 limit, const std::function<void()> &work);

// Runs `work` in a child; `work` may end the child with SIGKILL (raise(SIGKILL)) half way.
ChildOutcome runInChild(const std::function<void()> &work);

// The same limit for a program of its own: for work that needs threads (painting does), which a
// forked copy of the test does not have. A program that exits with 3 threw; the message is what it
// printed.
ChildOutcome runProgramWithFileSizeLimit(qint64 limit, const QString &program, const QStringList &arguments);

// The exit code of such a program when it caught an exception (printed on its standard output).
constexpr int ThrewExitCode = 3;

} // namespace quelt::test

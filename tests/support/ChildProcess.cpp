/*
 * Runs a test's work in a forked copy of the process, or in a separate program, under an optional
 * RLIMIT_FSIZE cap, and reports how it ended. In the forked path the child runs the callable,
 * sends any exception text back through a pipe and leaves with exit code 0 or ThrewExitCode. The
 * parent drains the pipe, reaps the child and maps its wait status to a ChildOutcome. The program
 * path does the same through QProcess: it sets the limit between fork and exec and takes the
 * message from the program's standard output. Any ending that is not recognised keeps the default
 * kind, Crashed.
 */
#include "ChildProcess.h"

#include <QByteArray>
#include <QProcess>

#include <csignal>
#include <exception>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quelt::test {

namespace {

enum ExitCode {
    ReturnedCode = 0,
    ThrewCode = ThrewExitCode
};

// Both the soft and the hard limit get the same value, so the child cannot raise it again later.
void limitFileSize(qint64 limit)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{rlim_t(limit), rlim_t(limit)};
    ::setrlimit(RLIMIT_FSIZE, &size);
}

ChildOutcome run(qint64 limit, const std::function<void()> &work)
{
    int channel[2];
    // A failed pipe or fork returns a default outcome: kind Crashed, with no message.
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child < 0)
        return {};
    if (child == 0) {
        ::close(channel[0]);
        int code = ReturnedCode;
        // A negative limit, as runInChild passes, leaves the file size unbounded.
        if (limit >= 0)
            limitFileSize(limit);
        try {
            work();
        } catch (const std::exception &e) {
            const QByteArray what(e.what());
            // The limit applies to files only: the pipe takes the message whole.
            [[maybe_unused]] const ssize_t written = ::write(channel[1], what.constData(), size_t(what.size()));
            code = ThrewCode;
        }
        ::close(channel[1]);
        ::_exit(code); // no atexit handlers or static destructors of the parent's copy
    }
    ::close(channel[1]);
    QByteArray message;
    char buffer[4096];
    // The pipe is drained before waitpid, because a message larger than the pipe buffer would
    // block the child's write while the parent waited for it to exit. read returns 0 once the
    // child closes its end, since the parent closed its own copy of the write end above.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, qsizetype(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ChildOutcome outcome;
    outcome.message = QString::fromUtf8(message);
    // A signal other than SIGKILL counts as Crashed. An exit code other than 0 or ThrewCode
    // matches no branch and also leaves Crashed.
    if (WIFSIGNALED(status))
        outcome.kind = WTERMSIG(status) == SIGKILL ? ChildOutcome::Killed : ChildOutcome::Crashed;
    else if (WIFEXITED(status) && WEXITSTATUS(status) == ReturnedCode)
        outcome.kind = ChildOutcome::Returned;
    else if (WIFEXITED(status) && WEXITSTATUS(status) == ThrewCode)
        outcome.kind = ChildOutcome::Threw;
    return outcome;
}

} // namespace

ChildOutcome runWithFileSizeLimit(qint64 limit, const std::function<void()> &work)
{
    return run(limit, work);
}

ChildOutcome runInChild(const std::function<void()> &work)
{
    return run(-1, work);
}

} // namespace quelt::test

namespace quelt::test {

ChildOutcome runProgramWithFileSizeLimit(qint64 limit, const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Runs in the child between fork and exec; an ignored signal and the limit survive the exec.
    process.setChildProcessModifier([limit] { limitFileSize(limit); });
    // Standard error goes straight to the test's own, so only standard output becomes the message.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    ChildOutcome outcome;
    // After two minutes without an exit, the outcome stays Crashed with an empty message.
    if (!process.waitForFinished(120000))
        return outcome;
    outcome.message = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit)
        outcome.kind = ChildOutcome::Crashed;
    else if (process.exitCode() == 0)
        outcome.kind = ChildOutcome::Returned;
    else if (process.exitCode() == ThrewExitCode)
        outcome.kind = ChildOutcome::Threw;
    return outcome;
}

} // namespace quelt::test

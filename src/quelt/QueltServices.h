#pragma once

#include <QString>

#include <functional>

namespace quelt {

class Clock;
class MessageSink;

// The seams of the main program's windows: where messages go, what time it is, and the two
// things the platform shows itself (the connection failure box and the help viewer). The program
// uses the real ones; tests put recorders in their place and call reset() afterwards.
struct QueltServices
{
    // The localized message dialog.
    MessageSink *messages = nullptr;
    const Clock *clock = nullptr;
    // The platform's own error box (used for the failed connection at start).
    std::function<void(const QString &text)> platformError;
    // The platform's own Yes/No question (the grid's "Delete record?"); true for Yes.
    std::function<bool(const QString &question)> platformConfirm;
    // Opens a help file at a topic ("contents" or "index"); false when no viewer could open it.
    std::function<bool(const QString &file, const QString &topic)> openHelp;

    static QueltServices &instance();
    // Back to the real services.
    static void reset();
};

} // namespace quelt

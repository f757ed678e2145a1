#pragma once

#include "ProgramValues.h"

#include <QString>

class QWidget;

#include <functional>

namespace quelt {

class Clock;
struct LiveForms;
class MessageSink;

namespace mail {
class MailboxClientFactory;
}
namespace meter {
class SerialNumberMatched;
}
namespace report {
class Report;
}

// The seams of the main program's windows, handed to each window when it is made: where messages
// go, what time it is, where mailboxes are reached, the two things the platform shows itself (the
// connection failure box and the help viewer), and the program-wide values. The program uses the
// real ones; tests build their own with recorders.
struct QueltServices
{
    // The localized message dialog.
    MessageSink *messages = nullptr;
    const Clock *clock = nullptr;
    // Whether the last serial check matched: written by the collection's decoder, read by every
    // processing run; one for as long as the program runs, never reset.
    meter::SerialNumberMatched *serialNumberMatched = nullptr;
    // The references to the dialogs while they exist: one for the program, owned by its start
    // (main), or by a test.
    LiveForms *liveForms = nullptr;
    // The mail clients of the collection: the network, with the system's trusted certificates.
    const mail::MailboxClientFactory *mailboxes = nullptr;
    // The platform's own error box (used for the failed connection at start).
    std::function<void(const QString &text)> platformError;
    // The platform's own Yes/No question (the grid's "Delete record?"); true for Yes.
    std::function<bool(const QString &question)> platformConfirm;
    // The platform's plain notice box with one OK button (the group prompt's checks).
    std::function<void(const QString &text)> platformNotice;
    // Prepares a report and shows it in the modal preview; returns when the preview closes.
    std::function<void(report::Report &report, QWidget *parent)> showReport;
    // Opens a help file at a topic ("contents" or "index"); false when no viewer could open it.
    std::function<bool(const QString &file, const QString &topic)> openHelp;

    // Set once during start-up (the language) and by the main window's creation (the rest).
    ProgramValues values;

    // The platform's dialogs and viewer, the system clock and the network.
    static QueltServices real();
};

} // namespace quelt

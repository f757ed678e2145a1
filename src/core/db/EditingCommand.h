#pragma once

#include <QString>

#include <functional>

namespace quelt {
class MessageSink;
}

namespace quelt::db {

// How the main window's editing commands (departments, devices, account codes) run a dialog:
// prepare the data set and the dialog, show the dialog modally, then
//   OK:      store what the dialog gathered (in one short transaction), refresh the masters;
//   Cancel:  drop what is pending, refresh the masters;
//   failure: drop what is pending, show the command's failure text; no refresh.
// No transaction is open while the dialog shows: nothing holds a lock while a person types. The
// dialog keeps its changes in memory and writes them at OK, so that Cancel has nothing to undo and
// a failed store leaves nothing behind (the store's own transaction rolls back).
//
//   EditingCommand command(messages, [&] { processing.run().RefreshMasters(); });
//   command.run({.prepare = ..., .showModal = [&] { return dialog.exec(); }, .cancel = ..., ...});
class EditingCommand
{
public:
    struct Steps
    {
        // Before the dialog shows: reopen the data set, read the row, start the new row or the edit.
        std::function<void()> prepare;
        // Shows the dialog modally and returns its modal result.
        std::function<int()> showModal;
        // On OK: store the pending row, in a transaction of its own.
        std::function<void()> post;
        // Drops what is pending in the data set.
        std::function<void()> cancel;
        // The message of a failure, from the failure's own text.
        std::function<QString(const QString &failure)> failureText;
    };

    EditingCommand(MessageSink &messages, std::function<void()> refreshMasters);

    // Returns the dialog's modal result, or 0 when the command failed.
    int run(const Steps &steps);

    // The failure texts: text 146, a line break, the failure's text, a line break, text 147 (Add
    // Department); or texts 146 and 147 alone (the other editing commands).
    static QString failureWithCause(const QString &failure);
    static QString failureWithoutCause(const QString &failure);

private:
    MessageSink &m_messages;
    std::function<void()> m_refreshMasters;
};

} // namespace quelt::db

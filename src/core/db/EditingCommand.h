#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace quelt {
class MessageSink;
}

namespace quelt::db {

// How the main window's editing commands (departments, devices, account codes) run a dialog:
// prepare the data set, open a transaction, show the dialog modally, then
//   OK:      post the pending row (where the command has one), commit, refresh the masters;
//   Cancel:  drop what is pending, roll back, refresh the masters;
//   failure: drop what is pending, roll back, show the command's failure text; no refresh.
// Everything the dialog stores happens inside the transaction, so a Cancel or a failure leaves
// the database as it was.
//
//   EditingCommand command(dm.database(), messages, [&] { processing.run().RefreshMasters(); });
//   command.run({.prepare = ..., .showModal = [&] { return dialog.exec(); }, .cancel = ..., ...});
class EditingCommand
{
public:
    struct Steps
    {
        // Before the transaction: reopen the data set, start the new row.
        std::function<void()> prepare;
        // Inside the transaction, before the dialog shows: start the edit, set the caption.
        std::function<void()> prepareInTransaction;
        // Shows the dialog modally and returns its modal result.
        std::function<int()> showModal;
        // On OK, before the commit: store the pending row.
        std::function<void()> post;
        // Drops what is pending in the data set (and re-reads what the rollback undid).
        std::function<void()> cancel;
        // The message of a failure, from the failure's own text.
        std::function<QString(const QString &failure)> failureText;
    };

    EditingCommand(QSqlDatabase db, MessageSink &messages, std::function<void()> refreshMasters);

    // Returns the dialog's modal result, or 0 when the command failed.
    int run(const Steps &steps);

    // The failure texts: text 146, a line break, the failure's text, a line break, text 147 (Add
    // Department); or texts 146 and 147 alone (the other editing commands).
    static QString failureWithCause(const QString &failure);
    static QString failureWithoutCause(const QString &failure);

private:
    QSqlDatabase m_db;
    MessageSink &m_messages;
    std::function<void()> m_refreshMasters;
};

} // namespace quelt::db

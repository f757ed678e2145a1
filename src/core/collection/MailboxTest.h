#pragma once

#include "core/common/MessageTypes.h"

#include <QString>

namespace quelt::mail {
class MailboxClientFactory;
}

namespace quelt::collection {

// The department dialog's connection test: opens the mailbox with the settings as they stand in
// the dialog (saved or not), for IMAP selects the folder, and closes it again. The department's
// row is not touched.
class MailboxTest
{
public:
    // The dialog's entries, as typed.
    struct Entries
    {
        bool pop3 = true; // the POP3 button is selected; IMAP otherwise (also when none is)
        QString server;
        QString mailBoxId;
        QString password;
        QString popPort;
        QString imapPort;
        QString imapFolder;
        bool useSpa = false;
        bool useSsl = false;
    };

    // What to show: text 163 as information on success; on failure an error: text 216 for a server
    // name that does not resolve, 217 for no answer in time, 218 for a refused connection, text 116,
    // a line break and the failure's own text for any other failure of the connection; "Error in
    // frmAddDepartment.btnTestConnectionClick.", a line break and the reason when the entries
    // cannot be used (a port that is no whole number or out of range).
    struct Outcome
    {
        MsgDlgType type = MsgDlgType::mtError;
        QString text;
        bool succeeded() const { return type == MsgDlgType::mtInformation; }
    };

    // The test's own time-out for each wait on the server, shorter than a collection's: a server
    // that accepts the connection and never answers holds the dialog this long, then text 217.
    static constexpr int TimeoutMs = 15000;

    static Outcome run(const mail::MailboxClientFactory &mailboxes, const Entries &entries);
};

} // namespace quelt::collection

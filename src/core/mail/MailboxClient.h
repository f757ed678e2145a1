#pragma once

#include "MailboxSettings.h"

#include <QByteArray>
#include <QList>

namespace quelt::mail {

// One mailbox session over POP3 or IMAP. Messages are numbered 1..messageCount() as counted when
// the session opened; messages that arrive later are not part of the session and are never
// retrieved or deleted by it. Every failure is a MailError.
//
//   client.open();                        // connect, TLS, log in, count (IMAP: select the folder)
//   for (int n = 1; n <= client.messageCount(); ++n) raw = client.retrieve(n);
//   client.deleteMessages(numbersToDelete); // once, a chosen subset of 1..messageCount()
//   client.close();                       // QUIT/LOGOUT; POP3 deletions take effect here
//
// Destroying an open client drops the connection without QUIT: POP3 deletions then do not take
// effect (the server keeps every message).
class MailboxClient
{
public:
    virtual ~MailboxClient() = default;

    virtual MailProtocol protocol() const = 0;

    // Connects, secures the connection as the settings say, logs in and counts the messages
    // (IMAP: selects the folder). A session still open is closed first, as close() does.
    virtual void open() = 0;
    virtual bool isOpen() const = 0;

    // The number of messages when the session opened; 0 when not open.
    virtual int messageCount() const = 0;

    // Message number (1..messageCount()) exactly as the server stores it. IMAP fetches it with
    // BODY.PEEK[], so its seen flag stays unset.
    virtual QByteArray retrieve(int number) = 0;

    // Lets retrieve(n) ask the server for up to `messages` of the messages after n as well, so that
    // it sends them while the caller works on message n. Each is still returned, and fails, only
    // in its own retrieve() call; messages asked for and never retrieved are skipped over by the
    // next other command. 0 (the default) asks for each message on its own. A client whose
    // protocol cannot do this retrieves one at a time whatever is set.
    virtual void setReadAhead(int messages) { (void)messages; }

    // Deletes the given messages (each in 1..messageCount()) and no other; may be called once per
    // session and ends retrieval. IMAP: flags them \Deleted by UID and closes the folder, which
    // removes them (the folder is closed also when the list is empty). POP3: DELE each; the
    // server removes them when close() ends the session with QUIT.
    virtual void deleteMessages(const QList<int> &numbers) = 0;

    // deleteMessages() of every message counted at opening.
    void deleteAllCounted();

    // Ends the session politely (QUIT/LOGOUT) and disconnects. Throws only when deletions of the
    // session may not have taken effect; the client is closed in every case.
    virtual void close() = 0;
};

} // namespace quelt::mail

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace quelt::mail {

// An IMAP command as it goes on the wire, split where synchronizing literals go: texts[0] is
// sent and ended by CRLF; for each literal the client waits for the server's "+", then sends
// literals[i], texts[i + 1] and CRLF. Without literals it is one line.
struct ImapCommand
{
    QList<QByteArray> texts{QByteArray()};
    QList<QByteArray> literals;

    ImapCommand &text(const QByteArray &t);
    // A string argument: quoted when it is printable ASCII, otherwise a literal {n}. The value
    // must hold no CR, LF or NUL (the callers refuse those first).
    ImapCommand &astring(const QByteArray &value);

    static ImapCommand of(const QByteArray &t) { return ImapCommand().text(t); }
};

// A folder name in IMAP's modified UTF-7 (RFC 3501, 5.1.3).
QByteArray imapMailboxName(const QString &folder);

// A set of UIDs in short form: "3:5,9,12:13"; the numbers are sorted and merged.
QByteArray imapSequenceSet(QList<quint32> uids);

} // namespace quelt::mail

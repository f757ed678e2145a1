#pragma once

#include "core/common/QueltError.h"

#include <QString>

namespace quelt::mail {

// What went wrong, so that a caller can choose its message: a name that does not resolve, a
// server that does not answer in time and a refused connection each have a text of their own;
// everything else is reported with the error's own message.
enum class MailErrorKind {
    Settings, // the mailbox settings cannot be used (bad port, CR/LF in a name, ...)
    HostNotFound, // the server name does not resolve
    Timeout, // no answer within the time-out
    ConnectionRefused, // nothing listens on the port, or the server turned the connection away
    ConnectionLost, // the connection broke or closed in the middle of a conversation
    TlsHandshake, // TLS could not be negotiated (the peer speaks no TLS, no common protocol)
    Certificate, // the server's certificate failed verification (chain or host name)
    Authentication, // log-in refused, or no secure mechanism when one is required
    Protocol, // the server refused a command or answered something unexpected
    TooLarge, // a message too large to keep was read past and left on the server; the session goes on
};

class MailError : public QueltError
{
public:
    MailError(MailErrorKind kind, const QString &message);

    MailErrorKind kind() const { return m_kind; }

    // A short English name of the kind, for logs and test output.
    static QString kindName(MailErrorKind kind);

private:
    MailErrorKind m_kind;
};

} // namespace quelt::mail

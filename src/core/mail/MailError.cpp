/*
 * Gives each mail failure a kind next to its text, so that a caller can choose its message by
 * kind. It also turns a kind into a short English name for logs and test output.
 */
#include "MailError.h"

namespace quelt::mail {

MailError::MailError(MailErrorKind kind, const QString &message)
    : QueltError(message)
    , m_kind(kind)
{
}

QString MailError::kindName(MailErrorKind kind)
{
    switch (kind) {
    case MailErrorKind::Settings:
        return QStringLiteral("settings");
    case MailErrorKind::HostNotFound:
        return QStringLiteral("host not found");
    case MailErrorKind::Timeout:
        return QStringLiteral("time-out");
    case MailErrorKind::ConnectionRefused:
        return QStringLiteral("connection refused");
    case MailErrorKind::ConnectionLost:
        return QStringLiteral("connection lost");
    case MailErrorKind::TlsHandshake:
        return QStringLiteral("TLS handshake");
    case MailErrorKind::Certificate:
        return QStringLiteral("certificate");
    case MailErrorKind::Authentication:
        return QStringLiteral("authentication");
    case MailErrorKind::Protocol:
        return QStringLiteral("protocol");
    case MailErrorKind::TooLarge:
        return QStringLiteral("too large");
    }
    // Reached only by a value outside the listed kinds, such as an integer cast to MailErrorKind;
    // every listed kind returns inside the switch.
    return QStringLiteral("unknown");
}

} // namespace quelt::mail

#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace quelt::mail {

// The challenge-response log-ins offered for "secure password authentication": the password
// itself never goes to the server.

// APOP (POP3): the hex MD5 of the greeting's time stamp ("<...@...>") followed by the password.
QByteArray apopDigest(const QByteArray &timestamp, const QString &password);

// The APOP time stamp of a POP3 greeting, or empty when it offers none.
QByteArray apopTimestamp(const QByteArray &greeting);

// One SASL exchange: the client's answer (raw, not base64) to each server challenge (decoded).
class SaslExchange
{
public:
    virtual ~SaslExchange() = default;
    virtual QByteArray mechanism() const = 0;
    // Fails with a MailError when the challenge is malformed or comes after the last step.
    virtual QByteArray respond(const QByteArray &challenge) = 0;
};

// CRAM-MD5 (RFC 2195): "user hex(HMAC-MD5(password, challenge))".
std::unique_ptr<SaslExchange> cramMd5Exchange(const QString &userName, const QString &password);

// NTLM (NTLMv2 responses): negotiate, then authenticate against the server's challenge. A user
// name "DOMAIN\user" names the domain; otherwise the domain is empty.
std::unique_ptr<SaslExchange> ntlmExchange(const QString &userName, const QString &password);

// The strongest mechanism of those a server lists (names compared without regard to case):
// "NTLM", then "CRAM-MD5"; empty when it lists neither.
QByteArray strongestMechanism(const QList<QByteArray> &offered);

} // namespace quelt::mail

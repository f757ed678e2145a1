#pragma once

#include <QByteArray>
#include <QString>

namespace quelt::mail::ntlm {

// The three NTLM messages (negotiate, challenge, authenticate) with NTLMv2 responses; no session
// key, signing or sealing is needed for a log-in.

// Flags of the negotiate message: Unicode, OEM, request target, NTLM, always sign, extended
// session security, 128-bit and 56-bit.
constexpr quint32 negotiateFlags = 0xA0088207;

QByteArray negotiateMessage();

struct Challenge
{
    quint32 flags = 0;
    QByteArray serverChallenge; // 8 bytes
    QByteArray targetInfo; // the AV pairs, as sent
};

// Fails with a MailError (Protocol) when the message is not a well-formed challenge.
Challenge parseChallenge(const QByteArray &message);

// NTOWFv2: HMAC-MD5 over MD4(UTF-16LE password) of UTF-16LE(upper-case user + domain).
QByteArray ntowfV2(const QString &password, const QString &user, const QString &domain);

struct Responses
{
    QByteArray lm;
    QByteArray nt;
};

// The LMv2 and NTLMv2 responses for the given client challenge (8 bytes) and time (Windows file
// time: 100 ns since 1601). When the target info carries a time stamp, the server's time is used
// and the LM response is 24 zero bytes, as the protocol asks.
Responses responsesV2(const QByteArray &responseKey, const Challenge &challenge, const QByteArray &clientChallenge,
                      quint64 fileTime);

QByteArray authenticateMessage(const Challenge &challenge, const QString &user, const QString &domain,
                               const QString &workstation, const Responses &responses);

// The current time as a Windows file time.
quint64 currentFileTime();

} // namespace quelt::mail::ntlm

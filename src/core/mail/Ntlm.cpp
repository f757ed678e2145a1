/*
 * Builds and reads NTLM messages for challenge-response log-in: the negotiate message, the
 * server's challenge, the NTLMv2 key and responses, and the authenticate message that carries
 * them. responsesV2() takes the parsed challenge and the ntowfV2() key, and authenticateMessage()
 * takes its result; currentFileTime() supplies a time for when the server sends none. Integers are
 * little-endian; text is UTF-16LE or Latin-1 as the challenge's flags say.
 */
#include "Ntlm.h"

#include "MailError.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QtEndian>

namespace quelt::mail::ntlm {

namespace {

const QByteArray signature("NTLMSSP\0", 8);
constexpr quint32 flagUnicode = 0x00000001;
constexpr quint32 flagOem = 0x00000002;
constexpr quint32 flagTargetInfo = 0x00800000;
constexpr quint16 avEndOfList = 0;
constexpr quint16 avTimestamp = 7;

void appendLe16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void appendLe32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

quint16 le16(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

quint32 le32(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

// Writes each UTF-16 code unit as it stands, so a character outside the BMP becomes its two
// surrogates.
QByteArray utf16le(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar c : text)
        appendLe16(out, c.unicode());
    return out;
}

QByteArray hmacMd5(const QByteArray &key, const QByteArray &data)
{
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Md5);
}

[[noreturn]] void malformed(const char *what)
{
    throw MailError(MailErrorKind::Protocol,
                    QStringLiteral("The server's NTLM challenge is malformed (%1).").arg(QLatin1String(what)));
}

// The bytes a security buffer (length, allocated length, offset) points at.
QByteArray securityBuffer(const QByteArray &message, qsizetype at)
{
    // The 8-byte buffer holds the length at +0, the allocated length at +2 (ignored) and the
    // offset at +4.
    const quint16 length = le16(message, at);
    const quint32 offset = le32(message, at + 4);
    if (length == 0)
        return {};
    // Summed in 64 bits; example: offset 60 and length 10 in a 64-byte message fail, since 70 >
    // 64.
    if (qint64(offset) + length > message.size())
        malformed("a field lies outside the message");
    return message.mid(offset, length);
}

// The value of the server's time stamp in the target info, if it has one.
bool findTimestamp(const QByteArray &targetInfo, quint64 *fileTime)
{
    qsizetype at = 0;
    while (at + 4 <= targetInfo.size()) {
        const quint16 id = le16(targetInfo, at);
        const quint16 length = le16(targetInfo, at + 2);
        // Stops at the end-of-list marker or at a pair whose value would run past the data.
        if (id == avEndOfList || at + 4 + length > targetInfo.size())
            return false;
        if (id == avTimestamp && length == 8) {
            *fileTime = qFromLittleEndian<quint64>(targetInfo.constData() + at + 4);
            return true;
        }
        at += 4 + length;
    }
    return false;
}

} // namespace

QByteArray negotiateMessage()
{
    QByteArray out = signature;
    appendLe32(out, 1);
    appendLe32(out, negotiateFlags);
    // Empty domain and workstation fields.
    out.append(16, '\0');
    return out;
}

Challenge parseChallenge(const QByteArray &message)
{
    // 32 bytes cover the signature, type, target-name buffer, flags at 20 and the 8-byte challenge
    // at 24.
    if (message.size() < 32 || !message.startsWith(signature))
        malformed("no NTLM signature");
    if (le32(message, 8) != 2)
        malformed("not a challenge message");
    Challenge c;
    c.flags = le32(message, 20);
    c.serverChallenge = message.mid(24, 8);
    // The target info's buffer sits at 40..47, so it is read only when 48 bytes exist and the flag
    // is set.
    if ((c.flags & flagTargetInfo) && message.size() >= 48)
        c.targetInfo = securityBuffer(message, 40);
    return c;
}

QByteArray ntowfV2(const QString &password, const QString &user, const QString &domain)
{
    // The NT hash is MD4 of the UTF-16LE password; the key is HMAC-MD5 of the upper-cased user
    // followed by the domain as given.
    const QByteArray ntHash = QCryptographicHash::hash(utf16le(password), QCryptographicHash::Md4);
    return hmacMd5(ntHash, utf16le(user.toUpper() + domain));
}

Responses responsesV2(const QByteArray &responseKey, const Challenge &challenge, const QByteArray &clientChallenge,
                      quint64 fileTime)
{
    quint64 serverTime = 0;
    const bool serverTimed = findTimestamp(challenge.targetInfo, &serverTime);
    // The server's time stamp, when present, replaces fileTime.
    const quint64 time = serverTimed ? serverTime : fileTime;

    QByteArray blob;
    // Blob layout: 0x01 0x01, six zero bytes, the 8-byte time, the client challenge, four zero
    // bytes, the target info, four zero bytes.
    blob.append('\x01').append('\x01').append(6, '\0');
    char t[8];
    qToLittleEndian(time, t);
    blob.append(t, 8);
    blob.append(clientChallenge);
    blob.append(4, '\0');
    blob.append(challenge.targetInfo);
    blob.append(4, '\0');

    Responses r;
    r.nt = hmacMd5(responseKey, challenge.serverChallenge + blob) + blob;
    // With a server time stamp the LM response is 24 zero bytes; otherwise it is HMAC over both
    // challenges followed by the client challenge.
    r.lm = serverTimed ? QByteArray(24, '\0')
                       : hmacMd5(responseKey, challenge.serverChallenge + clientChallenge) + clientChallenge;
    return r;
}

QByteArray authenticateMessage(const Challenge &challenge, const QString &user, const QString &domain,
                               const QString &workstation, const Responses &responses)
{
    const bool unicode = challenge.flags & flagUnicode;
    const auto encode = [unicode](const QString &s) { return unicode ? utf16le(s) : s.toLatin1(); };
    const QByteArray domainBytes = encode(domain);
    const QByteArray userBytes = encode(user);
    const QByteArray workstationBytes = encode(workstation);

    // Keeps the server's flags that are in negotiateFlags or are the target-info flag, then sets
    // exactly one of Unicode and OEM to match the encoding used.
    quint32 flags = challenge.flags & (negotiateFlags | flagTargetInfo);
    flags &= ~(flagUnicode | flagOem);
    flags |= unicode ? flagUnicode : flagOem;

    // 8 signature + 4 type + six 8-byte fields + 4 flags = 64, where the payload starts.
    constexpr quint32 headerSize = 64;
    QByteArray payload;
    QByteArray out = signature;
    appendLe32(out, 3);
    // Writes the length twice (length and allocated length) and the offset, then appends the
    // value; example: a 24-byte LM response sits at 64, so the NT response starts at 88.
    const auto field = [&](const QByteArray &value) {
        appendLe16(out, quint16(value.size()));
        appendLe16(out, quint16(value.size()));
        appendLe32(out, headerSize + quint32(payload.size()));
        payload.append(value);
    };
    field(responses.lm);
    field(responses.nt);
    field(domainBytes);
    field(userBytes);
    field(workstationBytes);
    field({}); // no session key
    appendLe32(out, flags);
    return out + payload;
}

quint64 currentFileTime()
{
    // 100 ns intervals between 1601-01-01 and 1970-01-01.
    constexpr quint64 epochOffset = 116444736000000000ULL;
    // Milliseconds times 10000 give 100 ns intervals.
    return epochOffset + quint64(QDateTime::currentMSecsSinceEpoch()) * 10000ULL;
}

} // namespace quelt::mail::ntlm

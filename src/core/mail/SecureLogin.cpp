/*
 * Builds the challenge-response answers for APOP, CRAM-MD5 and NTLM, so the password itself is
 * never sent. apopTimestamp and apopDigest act on a POP3 greeting, while CRAM-MD5 and NTLM are
 * SaslExchange objects that answer decoded server challenges one step at a time.
 * strongestMechanism chooses between the two SASL mechanisms by a fixed preference.
 */
#include "SecureLogin.h"

#include "MailError.h"
#include "Ntlm.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace quelt::mail {

QByteArray apopDigest(const QByteArray &timestamp, const QString &password)
{
    // Lower-case hex of MD5 over the stamp followed directly by the UTF-8 password, with nothing
    // between them.
    return QCryptographicHash::hash(timestamp + password.toUtf8(), QCryptographicHash::Md5).toHex();
}

QByteArray apopTimestamp(const QByteArray &greeting)
{
    // Takes the first "<...@...>" with no blanks or angle brackets inside; "+OK ready
    // <12.34@host>" gives "<12.34@host>".
    static const QRegularExpression stamp(QStringLiteral("<[^<>\\s]+@[^<>\\s]+>"));
    // Latin-1 in and out maps each byte to itself, so the stamp's bytes are unchanged.
    const QRegularExpressionMatch m = stamp.match(QString::fromLatin1(greeting));
    return m.hasMatch() ? m.captured(0).toLatin1() : QByteArray();
}

namespace {

class CramMd5 : public SaslExchange
{
public:
    CramMd5(const QString &user, const QString &password)
        : m_user(user.toUtf8())
        , m_password(password.toUtf8())
    {
    }
    QByteArray mechanism() const override { return "CRAM-MD5"; }
    QByteArray respond(const QByteArray &challenge) override
    {
        // CRAM-MD5 has exactly one step; a second challenge or an empty one throws.
        if (m_done || challenge.isEmpty())
            throw MailError(MailErrorKind::Authentication,
                            QStringLiteral("The server's CRAM-MD5 challenge is invalid."));
        m_done = true;
        // The password is the HMAC key and the challenge is the message.
        return m_user + ' ' + QMessageAuthenticationCode::hash(challenge, m_password, QCryptographicHash::Md5).toHex();
    }

private:
    QByteArray m_user;
    QByteArray m_password;
    bool m_done = false;
};

class NtlmV2 : public SaslExchange
{
public:
    NtlmV2(const QString &user, const QString &password)
        : m_password(password)
    {
        // Only the first backslash splits: "CORP\ann" gives domain "CORP" and user "ann".
        const qsizetype slash = user.indexOf(QLatin1Char('\\'));
        m_domain = slash >= 0 ? user.left(slash) : QString();
        m_user = slash >= 0 ? user.mid(slash + 1) : user;
    }
    QByteArray mechanism() const override { return "NTLM"; }
    QByteArray respond(const QByteArray &challenge) override
    {
        // m_step advances even when a step throws, so a failed exchange cannot be restarted.
        switch (m_step++) {
        case 0:
            // The server's first prompt carries nothing.
            return ntlm::negotiateMessage();
        case 1: {
            const ntlm::Challenge c = ntlm::parseChallenge(challenge);
            // A fresh random 8-byte client challenge for each log-in.
            QByteArray clientChallenge(8, '\0');
            QRandomGenerator::system()->generate(clientChallenge.begin(), clientChallenge.end());
            const ntlm::Responses r = ntlm::responsesV2(ntlm::ntowfV2(m_password, m_user, m_domain), c, clientChallenge,
                                                        ntlm::currentFileTime());
            // The workstation name is left empty.
            return ntlm::authenticateMessage(c, m_user, m_domain, QString(), r);
        }
        default:
            throw MailError(MailErrorKind::Authentication, QStringLiteral("The server prolonged the NTLM log-in."));
        }
    }

private:
    QString m_user;
    QString m_domain;
    QString m_password;
    int m_step = 0;
};

} // namespace

std::unique_ptr<SaslExchange> cramMd5Exchange(const QString &userName, const QString &password)
{
    return std::make_unique<CramMd5>(userName, password);
}

std::unique_ptr<SaslExchange> ntlmExchange(const QString &userName, const QString &password)
{
    return std::make_unique<NtlmV2>(userName, password);
}

QByteArray strongestMechanism(const QList<QByteArray> &offered)
{
    // The preference order, not the server's listing order, decides: {"cram-md5", "ntlm"} gives
    // "NTLM", returned in upper case.
    for (const QByteArray &wanted : {QByteArray("NTLM"), QByteArray("CRAM-MD5")}) {
        for (const QByteArray &m : offered) {
            if (m.toUpper() == wanted)
                return wanted;
        }
    }
    return {};
}

} // namespace quelt::mail

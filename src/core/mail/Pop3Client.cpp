/*
 * Speaks POP3 through the transport and settings held by MailboxClientBase, which calls the
 * overridden steps. Each step writes one command line and reads the reply through readLine,
 * readReply or readMultiLine. A "+OK" reply lets the step go on, "-ERR" becomes a MailError of the
 * kind the caller names, and any other reply is treated as a broken protocol. Two pieces of state
 * outlive single calls: the APOP time stamp from the greeting and whether any DELE was accepted;
 * resetSession clears both. The secure log-in chooses from the CAPA list and the greeting's time
 * stamp, so readGreeting has to run before logIn.
 */
#include "Pop3Client.h"

#include "MailError.h"
#include "MessageTooLargeError.h"
#include "SecureLogin.h"
#include <QScopeGuard>

namespace quelt::mail {

namespace {

// Case-sensitive prefix test; the rest of the reply line, such as STAT's counts, is left for the
// caller to parse.
bool isOk(const QByteArray &reply)
{
    return reply.startsWith("+OK");
}

} // namespace

Pop3Client::Pop3Client(MailboxSettings settings, std::unique_ptr<MailTransport> transport)
    : MailboxClientBase(std::move(settings), std::move(transport))
{
}

void Pop3Client::resetSession()
{
    // A stamp kept from an earlier greeting must not be used for APOP in a later session.
    m_apopTimestamp.clear();
    m_deletionsPending = false;
}

QByteArray Pop3Client::readReply(MailErrorKind kindOnError, const QString &doing)
{
    const QByteArray reply = readLine();
    if (isOk(reply))
        return reply;
    // "-ERR" is a normal refusal and leaves the session in step.
    if (reply.startsWith("-ERR"))
        throw MailError(kindOnError, QStringLiteral("%1 failed: %2").arg(doing, quoted(reply)));
    // A reply that is neither status means the stream can no longer be trusted, so drop() is
    // called before the Protocol error is thrown.
    drop();
    throw MailError(
        MailErrorKind::Protocol,
        QStringLiteral("%1: the server %2 answered \"%3\", which is not POP3.").arg(doing, host(), quoted(reply)));
}

QByteArray Pop3Client::command(const QByteArray &line, MailErrorKind kindOnError, const QString &doing)
{
    writeLine(line);
    return readReply(kindOnError, doing);
}

bool Pop3Client::readMultiLine(QByteArray &out)
{
    out.clear();
    bool kept = true;
    bool lineStart = true;
    // Takes pieces from the transport, each at most one line long; a piece without '\n' is only
    // the first part of a longer line.
    for (;;) {
        QByteArray piece = readLinePiece();
        const bool lineEnds = piece.endsWith('\n');
        // The terminator is recognised only at the start of a line and before unstuffing, so a
        // stuffed "..\r\n" is kept as the content line ".\r\n".
        if (lineStart && (piece == ".\r\n" || piece == ".\n"))
            return kept;
        if (kept && lineStart && piece.startsWith('.'))
            piece.remove(0, 1);
        // An over-long line or a total past maxMessageBytes stops keeping for good; reading goes
        // on to the terminator so the next command's reply is not mistaken for message text.
        if (kept && lineEnds && out.size() + piece.size() <= maxMessageBytes) {
            out += piece;
        } else if (kept) {
            kept = false;
            out = QByteArray();
        }
        lineStart = lineEnds;
    }
}

// LIST is read with readLine rather than readReply, so "-ERR" gives -1 instead of throwing.
qint64 Pop3Client::listedSize(int number)
{
    writeLine("LIST " + QByteArray::number(number));
    const QByteArray reply = readLine();
    if (!isOk(reply))
        return -1;
    bool ok = false;
    // "+OK 3 1200" splits into "+OK", "3" and "1200", giving 1200; a missing third word fails
    // toLongLong and gives -1.
    const qint64 size = reply.simplified().split(' ').value(2).toLongLong(&ok);
    return ok && size >= 0 ? size : -1;
}

void Pop3Client::readGreeting()
{
    const QByteArray greeting = readLine();
    if (greeting.startsWith("-ERR"))
        throw MailError(MailErrorKind::ConnectionRefused,
                        QStringLiteral("The mail server %1 refused the connection: %2").arg(host(), quoted(greeting)));
    if (!isOk(greeting))
        throw MailError(
            MailErrorKind::Protocol,
            QStringLiteral("The server %1 did not greet as a POP3 server: %2").arg(host(), quoted(greeting)));
    // Empty when the greeting has no "<...@...>" stamp, which later rules APOP out.
    m_apopTimestamp = apopTimestamp(greeting);
}

void Pop3Client::upgradeToTls()
{
    writeLine("STLS");
    // A refused STLS throws TlsHandshake here, before the transport has started anything.
    readReply(MailErrorKind::TlsHandshake, QStringLiteral("Starting TLS (STLS) with %1").arg(host()));
    // If the handshake throws, the guard calls drop(); on success it is dismissed.
    auto dropOnFailure = qScopeGuard([this] { drop(); });
    transport().startTls();
    dropOnFailure.dismiss();
}

QList<QByteArray> Pop3Client::saslMechanisms()
{
    writeLine("CAPA");
    const QByteArray reply = readLine();
    // A server without CAPA counts as offering no SASL mechanisms, so logIn falls back to APOP or
    // gives up.
    if (!isOk(reply))
        return {};
    QByteArray list;
    if (!readMultiLine(list))
        throw MailError(MailErrorKind::Protocol,
                        QStringLiteral("The server %1 listed capabilities too long to read.").arg(host()));
    QList<QByteArray> mechanisms;
    // Lines keep their "\r", which trimmed() removes; the last "SASL" line with at least one name
    // wins, so "SASL CRAM-MD5 NTLM" gives CRAM-MD5 and NTLM.
    for (const QByteArray &line : list.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() > 1 && words.first().toUpper() == "SASL")
            mechanisms = words.mid(1);
    }
    return mechanisms;
}

void Pop3Client::authenticate(SaslExchange &exchange)
{
    const QString doing
        = QStringLiteral("Logging in to %1 with %2").arg(host(), QString::fromLatin1(exchange.mechanism()));
    writeLine("AUTH " + exchange.mechanism());
    // Loops over "+" continuations until "+OK" or "-ERR"; each challenge is base64 after the "+",
    // so "+ " decodes to an empty challenge, as NTLM's first prompt is.
    for (;;) {
        const QByteArray reply = readLine();
        if (isOk(reply))
            return;
        if (reply.startsWith("-ERR"))
            throw MailError(MailErrorKind::Authentication, QStringLiteral("%1 failed: %2").arg(doing, quoted(reply)));
        if (!reply.startsWith('+')) {
            drop();
            throw MailError(MailErrorKind::Protocol,
                            QStringLiteral("%1: unexpected answer \"%2\".").arg(doing, quoted(reply)));
        }
        QByteArray response;
        try {
            response = exchange.respond(QByteArray::fromBase64(reply.mid(1).trimmed()));
        } catch (const MailError &) {
            // Cancel the exchange so that the server ends it, then report the cause.
            writeLine("*");
            // The server's answer to "*" is read and discarded so the stream stays in step for the
            // caller.
            readLine();
            throw;
        }
        // An empty response goes out as an empty line.
        writeLine(response.toBase64());
    }
}

void Pop3Client::logIn()
{
    const MailboxSettings &s = settings();
    // Without secure authentication the password is sent as it stands with USER and PASS; either
    // refusal throws Authentication.
    if (!s.secureAuthentication) {
        const QString doing = QStringLiteral("Logging in to %1 as %2").arg(host(), s.userName);
        command("USER " + s.userName.toUtf8(), MailErrorKind::Authentication, doing);
        command("PASS " + s.password.toUtf8(), MailErrorKind::Authentication, doing);
        return;
    }
    // NTLM is preferred over CRAM-MD5; APOP is used only when neither is offered and the greeting
    // had a stamp.
    const QByteArray mechanism = strongestMechanism(saslMechanisms());
    if (mechanism == "NTLM") {
        authenticate(*ntlmExchange(s.userName, s.password));
    } else if (mechanism == "CRAM-MD5") {
        authenticate(*cramMd5Exchange(s.userName, s.password));
    } else if (!m_apopTimestamp.isEmpty()) {
        // APOP separates the name from the digest by one blank, so a name containing a blank
        // cannot be sent.
        if (s.userName.contains(QLatin1Char(' ')))
            throw MailError(MailErrorKind::Settings,
                            QStringLiteral("An APOP log-in cannot use a mailbox name with a blank."));
        command("APOP " + s.userName.toUtf8() + ' ' + apopDigest(m_apopTimestamp, s.password),
                MailErrorKind::Authentication, QStringLiteral("Logging in to %1 with APOP").arg(host()));
    } else {
        // Thrown before any credential has gone out.
        throw MailError(MailErrorKind::Authentication,
                        QStringLiteral("The mail server %1 offers no secure password authentication (NTLM, CRAM-MD5 "
                                       "or APOP); the password was not sent.")
                            .arg(host()));
    }
}

int Pop3Client::openMailbox()
{
    const QByteArray reply = command("STAT", MailErrorKind::Protocol, QStringLiteral("Counting the messages"));
    // "+OK 2 320" gives words "+OK", "2" and "320"; word 1 is the count, 2.
    const QList<QByteArray> words = reply.trimmed().split(' ');
    bool ok = false;
    const int count = words.value(1).toInt(&ok);
    if (!ok || count < 0)
        throw MailError(MailErrorKind::Protocol,
                        QStringLiteral("The server's message count is unreadable: %1").arg(quoted(reply)));
    return count;
}

QByteArray Pop3Client::retrieve(int number)
{
    requireOpen("retrieve a message");
    checkMessageNumber(number);
    // A refused RETR throws Protocol, and no body follows it.
    command("RETR " + QByteArray::number(number), MailErrorKind::Protocol,
            QStringLiteral("Retrieving message %1").arg(number));
    QByteArray message;
    if (readMultiLine(message))
        return message;
    // Read to its end, so the session goes on with the other messages; this one stays.
    const qint64 size = listedSize(number);
    const QString what = size < 0 ? QStringLiteral("Message %1").arg(number)
                                  : QStringLiteral("Message %1 (%2 bytes)").arg(number).arg(size);
    throw MessageTooLargeError(number, size,
                               QStringLiteral("%1 is too large to read; it stays on the server %2.").arg(what, host()));
}

void Pop3Client::deleteMessages(const QList<int> &numbers)
{
    requireOpen("delete messages");
    // Every number is checked before the first DELE, so a bad number sends no deletion at all.
    for (const int n : numbers)
        checkMessageNumber(n);
    m_deletionDone = true;
    QStringList refused;
    // One refusal does not stop the rest; each is collected as "number (reply)" and reported
    // together after the loop.
    for (const int n : numbers) {
        writeLine("DELE " + QByteArray::number(n));
        const QByteArray reply = readLine();
        // Set on the first accepted DELE, so that a failing QUIT is reported.
        if (isOk(reply))
            m_deletionsPending = true;
        else
            refused << QStringLiteral("%1 (%2)").arg(n).arg(quoted(reply));
    }
    if (!refused.isEmpty())
        throw MailError(
            MailErrorKind::Protocol,
            QStringLiteral("The server refused to delete message %1.").arg(refused.join(QStringLiteral(", "))));
}

void Pop3Client::sayGoodbye()
{
    // QUIT makes the deletions take effect; without deletions its failure does not matter.
    try {
        command("QUIT", MailErrorKind::Protocol, QStringLiteral("Ending the session (QUIT)"));
    } catch (const MailError &e) {
        // Only then can a failed QUIT have lost something; the error keeps its kind and gains a
        // warning.
        if (m_deletionsPending)
            throw MailError(e.kind(), QStringLiteral("The deletions may not have taken effect: %1").arg(e.message()));
    }
}

} // namespace quelt::mail

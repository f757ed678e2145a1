/*
 * Speaks IMAP to one mailbox over the transport of MailboxClientBase: it reads the greeting,
 * optionally switches to TLS, logs in, SELECTs the folder and pins its messages by UID, retrieves
 * them with pipelined UID FETCH, and deletes them with UID STORE and CLOSE. run is the common
 * path: it tags a command, sends it with any literals, and reads responses until the tagged end,
 * passing "+" lines to a SASL exchange and collecting untagged ones. Pipelined fetches wait in
 * m_fetches and their bodies in m_bodies; run calls finishFetches first, so a new command never
 * starts while fetch responses are still due. Capabilities are cached from any response that
 * carries them and forgotten after STARTTLS and in resetSession.
 */
#include "ImapClient.h"

#include "MailError.h"
#include "SecureLogin.h"

#include <QRegularExpression>

#include <algorithm>
#include <QScopeGuard>

namespace quelt::mail {

namespace {

QByteArray withoutLineBreak(QByteArray line)
{
    // LF is removed before CR, so both "\r\n" and a bare "\n" ending are stripped.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The size of the literal announced at the end of a line ("{123}"), or -1.
qint64 literalSize(const QByteArray &line)
{
    if (!line.endsWith('}'))
        return -1;
    const qsizetype open = line.lastIndexOf('{');
    if (open < 0)
        return -1;
    // For "* 1 FETCH (BODY[] {123}" this takes "123"; a trailing "+" (a non-synchronizing literal,
    // "{123+}") is dropped, and anything that is not a non-negative number gives -1.
    QByteArray digits = line.mid(open + 1, line.size() - open - 2);
    if (digits.endsWith('+'))
        digits.chop(1);
    bool ok = false;
    const qint64 size = digits.toLongLong(&ok);
    return ok && size >= 0 ? size : -1;
}

// The word after the tag or "*": "OK", "NO", "BAD", "BYE", "PREAUTH", or a number.
QByteArray secondWord(const QByteArray &line)
{
    // For "Q3 ok done" this gives "OK"; a line with no blank gives an empty word.
    return line.split(' ').value(1).toUpper();
}

} // namespace

ImapClient::ImapClient(MailboxSettings settings, std::unique_ptr<MailTransport> transport)
    : MailboxClientBase(std::move(settings), std::move(transport))
{
}

void ImapClient::resetSession()
{
    // m_tag and m_readAhead are kept, so tags keep counting upward across sessions.
    m_capabilities.clear();
    m_preauthenticated = false;
    m_uids.clear();
    m_fetches.clear();
    m_bodies.clear();
    m_farewell.clear();
}

quint32 ImapClient::uid(int number) const
{
    checkMessageNumber(number);
    // Numbers are 1-based; checkMessageNumber rejects an out-of-range number before the list is
    // indexed.
    return m_uids.at(number - 1);
}

ImapClient::Response ImapClient::readResponse()
{
    Response r;
    // A line ending in a literal announcement is followed by that many raw bytes and then another
    // line of the same response; a line with no announcement ends it.
    for (;;) {
        const QByteArray line = withoutLineBreak(readLine());
        r.lines << line;
        const qint64 size = literalSize(line);
        if (size < 0)
            return r;
        if (size > maxMessageBytes) {
            // The connection is dropped instead of reading on, since skipping the bytes would
            // leave the conversation out of step.
            drop();
            throw MailError(MailErrorKind::Protocol,
                            QStringLiteral("The server %1 announced %2 bytes, more than a message may have.")
                                .arg(host())
                                .arg(size));
        }
        r.literals << readBytes(size);
    }
}

void ImapClient::noteCapabilities(const QByteArray &line)
{
    const QByteArray upper = line.toUpper();
    // Matching on an upper-cased copy stores capability names upper-case: "* OK [CAPABILITY
    // IMAP4rev1 STARTTLS] ready" gives "IMAP4REV1" and "STARTTLS"; 12 and 13 are the lengths of
    // the two prefixes.
    qsizetype at = upper.indexOf("[CAPABILITY ");
    qsizetype end = -1;
    if (at >= 0) {
        at += 12;
        end = upper.indexOf(']', at);
    } else if (upper.startsWith("* CAPABILITY ")) {
        at = 13;
    } else {
        return;
    }
    const QByteArray list = end >= 0 ? upper.mid(at, end - at) : upper.mid(at);
    // Each sighting replaces the whole list rather than adding to it.
    m_capabilities = list.simplified().split(' ');
}

ImapClient::Result ImapClient::run(const ImapCommand &command, SaslExchange *exchange)
{
    // Consumes the responses of pipelined fetches still out and discards unretrieved bodies, so
    // the next tagged line read belongs to this command.
    finishFetches();
    Pending pending;
    // Tags run Q1, Q2, …; the trailing blank keeps "Q1 " from matching a line tagged "Q10".
    pending.tagged = 'Q' + QByteArray::number(++m_tag) + ' ';
    // Only a command whose first text is exactly "LOGOUT" accepts the server's BYE.
    pending.loggingOut = command.texts.first() == "LOGOUT";
    // A false return means the server ended the command before all its literals went out; the
    // result already holds that end.
    if (!send(command, pending))
        return pending.result;
    for (;;) {
        const Response r = readResponse();
        const QByteArray &first = r.lines.first();
        if (first.startsWith(pending.tagged)) {
            complete(first, pending);
            return pending.result;
        }
        if (first.startsWith('+')) {
            answerChallenge(first, pending, exchange);
            continue;
        }
        collectUntagged(r, pending);
    }
}

bool ImapClient::send(const ImapCommand &command, Pending &pending)
{
    // texts has one more element than literals; each text after the first goes out on the line of
    // the literal before it. LOGIN with a two-byte user name writes "Q1 LOGIN {2}", waits for "+",
    // then writes the name followed by the quoted password.
    for (qsizetype i = 0; i < command.texts.size(); ++i) {
        writeLine((i == 0 ? pending.tagged : command.literals.at(i - 1)) + command.texts.at(i));
        if (i == command.literals.size())
            return true;
        if (!awaitGoAhead(pending))
            return false;
    }
    return true;
}

bool ImapClient::awaitGoAhead(Pending &pending)
{
    for (;;) {
        const Response r = readResponse();
        const QByteArray &first = r.lines.first();
        // A tagged line instead of "+" means the server refused the command before its literal,
        // for example with NO or BAD.
        if (first.startsWith('+'))
            return true;
        if (first.startsWith(pending.tagged)) {
            complete(first, pending);
            return false;
        }
        collectUntagged(r, pending);
    }
}

void ImapClient::complete(const QByteArray &line, Pending &pending)
{
    pending.result.status = secondWord(line);
    pending.result.statusLine = line;
    // A tagged OK may carry a capability list, as some servers send after log-in.
    noteCapabilities(line);
}

void ImapClient::collectUntagged(const Response &response, Pending &pending)
{
    checkUntagged(response, pending.loggingOut);
    noteCapabilities(response.lines.first());
    pending.result.untagged << response;
}

void ImapClient::checkUntagged(const Response &response, bool loggingOut)
{
    const QByteArray &first = response.lines.first();
    // A line neither tagged with our tag nor starting "* " cannot be understood, so the session
    // ends.
    if (!first.startsWith("* ")) {
        drop();
        throw MailError(MailErrorKind::Protocol,
                        QStringLiteral("The server %1 answered \"%2\", which is not IMAP.").arg(host(), quoted(first)));
    }
    // A BYE outside LOGOUT means the server is going away; its words name the reason.
    if (!loggingOut && secondWord(first) == "BYE") {
        drop();
        // Kept so that retrieve can report the server's own words after the connection has closed.
        m_farewell = QStringLiteral("The server %1 closed the connection: %2").arg(host(), quoted(first));
        throw MailError(MailErrorKind::ConnectionLost, m_farewell);
    }
}

void ImapClient::refuseContinuation()
{
    drop();
    throw MailError(MailErrorKind::Protocol,
                    QStringLiteral("The server %1 asked for more data unexpectedly.").arg(host()));
}

void ImapClient::answerChallenge(const QByteArray &line, Pending &pending, SaslExchange *exchange)
{
    // refuseContinuation never returns, so exchange is non-null below.
    if (!exchange)
        refuseContinuation();
    QByteArray response;
    try {
        // The challenge is the base64 text after "+", for example "+ PDEyMz4=".
        response = exchange->respond(QByteArray::fromBase64(line.mid(1).trimmed()));
    } catch (const MailError &) {
        // Cancel the exchange; the server then ends the command, which is read and dropped.
        writeLine("*");
        for (;;) {
            const Response end = readResponse();
            if (end.lines.first().startsWith(pending.tagged))
                break;
        }
        throw;
    }
    writeLine(response.toBase64());
}

void ImapClient::expectOk(const Result &result, MailErrorKind kind, const QString &doing)
{
    if (result.status == "OK")
        return;
    // Drop the tag: the server's status and text are what tells the user something.
    const QByteArray reply = result.statusLine.mid(result.statusLine.indexOf(' ') + 1);
    throw MailError(kind, QStringLiteral("%1 failed: %2").arg(doing, quoted(reply)));
}

QList<QByteArray> ImapClient::capabilities()
{
    // CAPABILITY is sent only when nothing is cached; its untagged answer fills m_capabilities
    // through collectUntagged.
    if (m_capabilities.isEmpty()) {
        const Result r = run(ImapCommand::of("CAPABILITY"));
        expectOk(r, MailErrorKind::Protocol, QStringLiteral("Asking %1 for its capabilities").arg(host()));
    }
    return m_capabilities;
}

void ImapClient::readGreeting()
{
    const Response r = readResponse();
    const QByteArray &greeting = r.lines.first();
    // A greeting that is not untagged yields an empty status and therefore the Protocol error
    // below.
    const QByteArray status = greeting.startsWith("* ") ? secondWord(greeting) : QByteArray();
    if (status == "BYE")
        throw MailError(MailErrorKind::ConnectionRefused,
                        QStringLiteral("The mail server %1 refused the connection: %2").arg(host(), quoted(greeting)));
    if (status != "OK" && status != "PREAUTH")
        throw MailError(
            MailErrorKind::Protocol,
            QStringLiteral("The server %1 did not greet as an IMAP server: %2").arg(host(), quoted(greeting)));
    // After PREAUTH the session is already authenticated and logIn sends nothing.
    m_preauthenticated = status == "PREAUTH";
    noteCapabilities(greeting);
}

void ImapClient::upgradeToTls()
{
    const Result r = run(ImapCommand::of("STARTTLS"));
    expectOk(r, MailErrorKind::TlsHandshake, QStringLiteral("Starting TLS (STARTTLS) with %1").arg(host()));
    // A failed handshake leaves the connection in an unknown state, so it is dropped; on success
    // the guard is dismissed.
    auto dropOnFailure = qScopeGuard([this] { drop(); });
    transport().startTls();
    dropOnFailure.dismiss();
    // Capabilities learnt over the plain connection are not to be trusted.
    m_capabilities.clear();
}

QString ImapClient::doingLogIn() const
{
    return QStringLiteral("Logging in to %1 as %2").arg(host(), settings().userName);
}

void ImapClient::logIn()
{
    if (m_preauthenticated)
        return;
    const MailboxSettings &s = settings();
    const QList<QByteArray> caps = capabilities();
    if (s.secureAuthentication) {
        QList<QByteArray> offered;
        for (const QByteArray &c : caps) {
            if (c.startsWith("AUTH="))
                offered << c.mid(5);
        }
        // An empty choice means no mechanism suits, and the check comes before any password leaves
        // the client.
        const QByteArray mechanism = strongestMechanism(offered);
        if (mechanism.isEmpty())
            throw MailError(MailErrorKind::Authentication,
                            QStringLiteral("The mail server %1 offers no secure password authentication (NTLM or "
                                           "CRAM-MD5); the password was not sent.")
                                .arg(host()));
        const std::unique_ptr<SaslExchange> exchange
            = mechanism == "NTLM" ? ntlmExchange(s.userName, s.password) : cramMd5Exchange(s.userName, s.password);
        const Result r = run(ImapCommand::of("AUTHENTICATE " + mechanism), exchange.get());
        expectOk(r, MailErrorKind::Authentication,
                 doingLogIn() + QStringLiteral(" with ") + QString::fromLatin1(mechanism));
        return;
    }
    // Checked before LOGIN so the password is never sent to a server that refuses it in the clear.
    if (caps.contains("LOGINDISABLED"))
        throw MailError(MailErrorKind::Authentication,
                        QStringLiteral("The mail server %1 does not accept a log-in with the password on this "
                                       "connection without TLS.")
                            .arg(host()));
    const Result r
        = run(ImapCommand().text("LOGIN ").astring(s.userName.toUtf8()).text(" ").astring(s.password.toUtf8()));
    expectOk(r, MailErrorKind::Authentication, doingLogIn());
}

int ImapClient::openMailbox()
{
    const QString folder = settings().folder;
    // The folder name is sent in modified UTF-7, quoted or as a literal.
    const Result selected = run(ImapCommand().text("SELECT ").astring(imapMailboxName(folder)));
    expectOk(selected, MailErrorKind::Protocol, QStringLiteral("Opening the folder \"%1\"").arg(folder));
    int exists = -1;
    for (const Response &r : selected.untagged) {
        // "* 12 EXISTS" gives 12; when several EXISTS lines arrive, the last wins.
        const QList<QByteArray> words = r.lines.first().split(' ');
        if (words.size() >= 3 && words.at(2).toUpper() == "EXISTS")
            exists = words.at(1).toInt();
    }
    if (exists > maxMessageCount)
        return exists; // refused by open()
    if (exists < 0)
        throw MailError(
            MailErrorKind::Protocol,
            QStringLiteral("The server %1 did not say how many messages \"%2\" holds.").arg(host(), folder));
    if (exists == 0)
        return 0;

    // Pin the messages counted now by their UIDs.
    const Result fetched = run(ImapCommand::of("FETCH 1:" + QByteArray::number(exists) + " (UID)"));
    expectOk(fetched, MailErrorKind::Protocol, QStringLiteral("Listing the messages of \"%1\"").arg(folder));
    // "* 3 FETCH (UID 1042)" gives number 3 and UID 1042; numbers above the count at SELECT belong
    // to messages that arrived since and are skipped.
    static const QRegularExpression fetchUid(QStringLiteral("^\\* (\\d+) FETCH \\(.*\\bUID (\\d+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (const Response &r : fetched.untagged) {
        const QRegularExpressionMatch m = fetchUid.match(QString::fromLatin1(r.joined()));
        if (m.hasMatch() && m.captured(1).toInt() <= exists)
            m_uids << m.captured(2).toUInt();
    }
    // Sorting makes message numbers follow UID order, and removing duplicates means the count
    // returned may be below exists.
    std::sort(m_uids.begin(), m_uids.end());
    m_uids.erase(std::unique(m_uids.begin(), m_uids.end()), m_uids.end());
    return int(m_uids.size());
}

void ImapClient::setReadAhead(int messages)
{
    // A negative read-ahead counts as none.
    m_readAhead = std::max(0, messages);
}

QByteArray ImapClient::retrieve(int number)
{
    // Once a BYE has closed the connection, later calls fail with the server's words instead of a
    // generic error.
    if (!m_farewell.isEmpty() && !isOpen())
        throw MailError(MailErrorKind::ConnectionLost, m_farewell);
    requireSession("retrieve a message");
    const quint32 id = uid(number);
    Fetch fetch;
    try {
        sendFetches(number);
        fetch = awaitFetch(number);
    } catch (const MailError &e) {
        // The server went away: a message it had sent whole before is still the message.
        const auto received = m_bodies.constFind(id);
        // Only a lost connection with this message's body already received in full is turned into
        // success.
        if (e.kind() != MailErrorKind::ConnectionLost || received == m_bodies.constEnd())
            throw;
        const QByteArray raw = *received;
        m_bodies.erase(received);
        return raw;
    }
    expectOk(fetch.result, MailErrorKind::Protocol, QStringLiteral("Retrieving message %1").arg(number));
    const auto body = m_bodies.constFind(id);
    // An OK fetch without a body means the message was expunged since SELECT.
    if (body == m_bodies.constEnd())
        throw MailError(
            MailErrorKind::Protocol,
            QStringLiteral("Message %1 is no longer in the folder \"%2\".").arg(number).arg(settings().folder));
    const QByteArray raw = *body;
    m_bodies.erase(body);
    return raw;
}

void ImapClient::sendFetches(int number)
{
    // With number 3, read-ahead 2 and four messages, fetches for 3 and 4 are sent.
    const int last = std::min(number + m_readAhead, int(m_uids.size()));
    for (int n = number; n <= last; ++n) {
        // Stops at the first write that fails; the fetches already out are kept.
        if (!isFetching(n) && !sendFetch(n))
            return;
    }
}

bool ImapClient::sendFetch(int number)
{
    Fetch fetch;
    fetch.number = number;
    fetch.uid = uid(number);
    fetch.tagged = 'Q' + QByteArray::number(++m_tag) + ' ';
    try {
        // Not writeLine(): dropping the connection would throw away what the server has sent.
        transport().write(fetch.tagged + "UID FETCH " + QByteArray::number(fetch.uid) + " BODY.PEEK[]\r\n");
    } catch (const MailError &) {
        // A fetch that could not be written is not recorded, which awaitFetch then sees.
        return false;
    }
    m_fetches << fetch;
    return true;
}

bool ImapClient::isFetching(int number) const
{
    return std::any_of(m_fetches.cbegin(), m_fetches.cend(), [number](const Fetch &f) { return f.number == number; });
}

ImapClient::Fetch ImapClient::awaitFetch(int number)
{
    const auto of = [&] {
        return std::find_if(m_fetches.begin(), m_fetches.end(),
                            [number](const Fetch &f) { return f.number == number; });
    };
    // Its fetch could not be sent: the connection is closed. What the server sent before, up to
    // its goodbye, is read, and the end of the connection fails the message.
    if (of() == m_fetches.end()) {
        // The loop has no exit of its own: it ends only when reading throws.
        for (;;)
            readFetchResponse();
    }
    // Other fetches may end meanwhile; their status waits in m_fetches.
    while (!of()->ended)
        readFetchResponse();
    const auto at = of();
    // Copied out before erasing, since the iterator is then invalid.
    const Fetch fetch = *at;
    m_fetches.erase(at);
    return fetch;
}

void ImapClient::readFetchResponse()
{
    const Response r = readResponse();
    const QByteArray &first = r.lines.first();
    for (Fetch &fetch : m_fetches) {
        // Only fetches not yet ended can match, so each tag ends one fetch once.
        if (!fetch.ended && first.startsWith(fetch.tagged)) {
            fetch.ended = true;
            fetch.result.status = secondWord(first);
            fetch.result.statusLine = first;
            return;
        }
    }
    if (first.startsWith('+'))
        refuseContinuation();
    checkUntagged(r, false);
    keepFetchedBody(r);
}

void ImapClient::keepFetchedBody(const Response &response)
{
    static const QRegularExpression fetchUid(QStringLiteral("^\\* \\d+ FETCH \\(.*\\bUID (\\d+)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bodyLiteral(QStringLiteral("BODY\\[\\] \\{\\d+\\+?\\}$"),
                                                QRegularExpression::CaseInsensitiveOption);
    // FETCH responses without a literal, such as flag updates, carry no body.
    if (response.literals.isEmpty())
        return;
    const QRegularExpressionMatch m = fetchUid.match(QString::fromLatin1(response.joined()));
    if (!m.hasMatch())
        return;
    const quint32 id = m.captured(1).toUInt();
    // The UID must belong to a fetch still out; unsolicited FETCH responses are ignored.
    const bool asked
        = std::any_of(m_fetches.cbegin(), m_fetches.cend(), [id](const Fetch &f) { return f.uid == id && !f.ended; });
    if (!asked)
        return;
    for (qsizetype i = 0; i < response.literals.size(); ++i) {
        // lines[i] is the line that announced literals[i], so the literal following "BODY[] {n}"
        // is the body.
        if (bodyLiteral.match(QString::fromLatin1(response.lines.at(i))).hasMatch()) {
            m_bodies.insert(id, response.literals.at(i));
            return;
        }
    }
}

void ImapClient::finishFetches()
{
    // Reads until every fetch sent has ended, then forgets them and any bodies not yet retrieved.
    while (std::any_of(m_fetches.cbegin(), m_fetches.cend(), [](const Fetch &f) { return !f.ended; }))
        readFetchResponse();
    m_fetches.clear();
    m_bodies.clear();
}

void ImapClient::deleteMessages(const QList<int> &numbers)
{
    requireOpen("delete messages");
    QList<quint32> uids;
    for (const int n : numbers)
        uids << uid(n);
    m_deletionDone = true;
    // Sorting groups neighbouring UIDs into the same chunk so that each set compresses; 1200 UIDs
    // go out in three STORE commands of 500, 500 and 200.
    std::sort(uids.begin(), uids.end());
    for (qsizetype at = 0; at < uids.size(); at += uidsPerStore) {
        const QByteArray set = imapSequenceSet(uids.mid(at, uidsPerStore));
        const Result r = run(ImapCommand::of("UID STORE " + set + " +FLAGS.SILENT (\\Deleted)"));
        expectOk(r, MailErrorKind::Protocol, QStringLiteral("Flagging messages as deleted"));
    }
    // CLOSE is sent even when no UIDs were flagged.
    const Result closed = run(ImapCommand::of("CLOSE"));
    expectOk(closed, MailErrorKind::Protocol, QStringLiteral("Closing the folder \"%1\"").arg(settings().folder));
}

void ImapClient::sayGoodbye()
{
    try {
        // The LOGOUT result is not checked; run accepts the server's BYE here.
        run(ImapCommand::of("LOGOUT"));
    } catch (const MailError &) {
        // Nothing depends on a clean log-out: the deletions took effect at CLOSE.
    }
}

} // namespace quelt::mail

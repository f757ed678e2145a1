// POP3 and IMAP protocol handling against scripted servers: what goes on the wire, how replies
// are read, and how the clients fail.
#include "MailErrorCheck.h"
#include "ScriptedTransport.h"

#include "core/mail/ImapClient.h"
#include "core/mail/MessageTooLargeError.h"
#include "core/mail/MailboxClientFactory.h"
#include "core/mail/Ntlm.h"
#include "core/mail/Pop3Client.h"

#include <QMessageAuthenticationCode>
#include <QTest>

using namespace quelt::mail;
using namespace quelt::mail::test;

// Registers MailProtocol with Qt's meta-type system, which QTest::addColumn and QFETCH need before
// the enum can serve as a data column in the protocol-driven tests below.
Q_DECLARE_METATYPE(quelt::mail::MailProtocol)

namespace {

// The angle-bracketed timestamp in this greeting is what APOP answers to; tests that must rule
// APOP out greet with a bare "+OK ready" instead.
const QByteArray pop3Greeting = "+OK ready <1896.697170952@dbc.mtview.ca.us>\r\n";
// This greeting already lists capabilities, so a client given it goes straight to Q1 LOGIN;
// greetings without the list make the client send Q1 CAPABILITY first and push every later tag up
// by one.
const QByteArray imapGreeting = "* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] ready\r\n";

// Settings matching the session helpers: user "meter", password "s3cret" and folder INBOX are what
// pop3Session and imapSession expect on the wire, and 110 and 143 are each protocol's standard
// plain-text port; tests overwrite single fields to vary one thing at a time.
MailboxSettings settingsFor(MailProtocol protocol)
{
    MailboxSettings s;
    s.protocol = protocol;
    s.server = QStringLiteral("mail.example");
    s.port = protocol == MailProtocol::Pop3 ? 110 : 143;
    s.userName = QStringLiteral("meter");
    s.password = QStringLiteral("s3cret");
    s.folder = QStringLiteral("INBOX");
    return s;
}

// A POP3 session up to STAT with n messages, logged in with USER/PASS.
Script &pop3Session(Script &script, int count)
{
    // Each step pairs the command the client must send with the server's reply; the STAT reply
    // puts the count first, so pop3Session(script, 3) makes messageCount() 3, and the returned
    // script lets callers chain further steps.
    return script.step("USER meter", "+OK\r\n")
        .step("PASS s3cret", "+OK logged in\r\n")
        .step("STAT", "+OK " + QByteArray::number(count) + " 1000\r\n");
}

// An IMAP session up to the UID listing of the messages with the given UIDs.
Script &imapSession(Script &script, const QList<int> &uids)
{
    // The client numbers its IMAP tags Q1, Q2 and so on per command, so with a non-empty UID list
    // the caller's own steps start at Q4; the EXISTS count in the SELECT reply is the number of
    // UIDs.
    script.step("Q1 LOGIN \"meter\" \"s3cret\"", "Q1 OK logged in\r\n")
        .step("Q2 SELECT \"INBOX\"",
              "* " + QByteArray::number(uids.size()) + " EXISTS\r\n* 0 RECENT\r\nQ2 OK [READ-WRITE] done\r\n");
    // With no UIDs there is nothing to list, so no FETCH step is added and the caller's next tag
    // is Q3.
    if (!uids.isEmpty()) {
        QByteArray answer;
        // Message number i + 1 gets uids[i]: for {10, 12} the reply holds "* 1 FETCH (UID 10)" and
        // "* 2 FETCH (UID 12)", and the expected command is "Q3 FETCH 1:2 (UID)".
        for (int i = 0; i < uids.size(); ++i)
            answer += "* " + QByteArray::number(i + 1) + " FETCH (UID " + QByteArray::number(uids[i]) + ")\r\n";
        script.step("Q3 FETCH 1:" + QByteArray::number(uids.size()) + " (UID)", answer + "Q3 OK done\r\n");
    }
    return script;
}

// Each line is also decoded as base64, so a password sent inside a SASL answer is caught as well
// as one in plain text.
bool anyLineContains(const QList<QByteArray> &lines, const QByteArray &text)
{
    for (const QByteArray &l : lines) {
        if (l.contains(text) || QByteArray::fromBase64(l).contains(text))
            return true;
    }
    return false;
}

// The server's side of an NTLM log-in: the challenge it sends, and the check of the answer.
struct NtlmServer
{
    // A fixed 8-byte challenge; accepts() hashes the same bytes, so a proof computed for any other
    // challenge fails.
    QByteArray serverChallenge = QByteArray::fromHex("0123456789abcdef");

    // The fixed header is 8 + 4 + 8 + 4 + 8 + 8 + 8 = 48 bytes, which is why the target info field
    // points at offset 48, right behind it, and its length is 4 + 12 + 4 = 20.
    QByteArray challengeMessage() const
    {
        // Target info: the NetBIOS domain "Domain", then the end of the list.
        QByteArray info = QByteArray::fromHex("02000c00") + QByteArray::fromHex("44006f006d00610069006e00")
            + QByteArray::fromHex("00000000");
        // The signature includes its terminating NUL, hence the explicit length of 8; constructing
        // from the literal alone would stop at the NUL.
        QByteArray m("NTLMSSP\0", 8);
        m += QByteArray::fromHex("02000000");
        m += QByteArray::fromHex("0000000030000000"); // empty target name
        m += QByteArray::fromHex("05828a20"); // flags incl. Unicode and target info
        m += serverChallenge;
        // Eight zero bytes keep the target info descriptor at its place in the 48-byte header.
        m += QByteArray(8, '\0');
        m += QByteArray::fromHex("1400140030000000"); // 20 bytes of target info at 48
        m += info;
        return m;
    }

    // True when the authenticate message proves knowledge of the password.
    bool accepts(const QByteArray &message, const QString &user, const QString &domain, const QString &password) const
    {
        // Only a type 3 (authenticate) message is examined further; byte 8 is the low byte of the
        // little-endian message type.
        if (!message.startsWith(QByteArray("NTLMSSP\0", 8)) || message.at(8) != 3)
            return false;
        // Reads a field descriptor at offset at: a little-endian 16-bit length at at and the low
        // 16 bits of the offset at at + 4, so bytes 0x2c 0x00 give a length of 44; mid() shortens
        // or empties a field that runs past the end of the message.
        const auto field = [&](int at) {
            const int len = quint8(message.at(at)) | quint8(message.at(at + 1)) << 8;
            const int off = quint8(message.at(at + 4)) | quint8(message.at(at + 5)) << 8;
            return message.mid(off, len);
        };
        // The descriptor at 20 gives the NT response and the one at 36 the user name; the domain
        // and workstation fields are not read.
        const QByteArray nt = field(20);
        const QByteArray sentUser = field(36);
        // The user name must arrive as the raw UTF-16 code units of the user alone, so with
        // "OFFICE\\meter" configured the client has to send "meter" and use "OFFICE" only as the
        // domain.
        if (sentUser != QByteArray(reinterpret_cast<const char *>(user.utf16()), user.size() * 2))
            return false;
        // In an NTLMv2 response the first 16 bytes are the proof and the rest is the client's
        // blob; the proof is recomputed as HMAC-MD5 over the server challenge plus the blob, keyed
        // with the ntowfV2 hash, so a match shows the password was known without it crossing the
        // wire.
        const QByteArray blob = nt.mid(16);
        const QByteArray key = ntlm::ntowfV2(password, user, domain);
        return QMessageAuthenticationCode::hash(serverChallenge + blob, key, QCryptographicHash::Md5) == nt.left(16);
    }
};

} // namespace

// Each test scripts the server's side as ordered command/reply steps, runs a client on
// script.transport(), then checks the script's record: mismatches lists lines that broke the
// script, lines holds what the client sent, and connects and connected track the connections.
class tst_MailClients : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Traces dot-unstuffing: "..leading dot" loses one dot, ".." becomes "." and "..." becomes
    // "..", while the bare LF line keeps its lone LF; the status line and the final ".\r\n" are
    // dropped, and every CRLF inside the message is kept.
    void pop3RetrieveIsDotUnstuffedAndExact()
    {
        Script script(pop3Greeting);
        pop3Session(script, 1).step("RETR 1",
                                    "+OK 60 octets\r\n"
                                    "Subject: dots\r\n"
                                    "\r\n"
                                    "..leading dot\r\n"
                                    "..\r\n"
                                    "...\r\n"
                                    "bare LF line\n"
                                    "end\r\n"
                                    ".\r\n");
        Pop3Client client(settingsFor(MailProtocol::Pop3), script.transport());
        client.open();
        QCOMPARE(client.messageCount(), 1);
        QCOMPARE(client.retrieve(1),
                 QByteArray("Subject: dots\r\n\r\n.leading dot\r\n.\r\n..\r\nbare LF line\nend\r\n"));
        // An empty mismatches list means every line the client sent matched its step, in order.
        QVERIFY2(script.state()->mismatches.isEmpty(), script.state()->mismatches.join('\n'));
    }

    // A message with a line longer than the transport reads whole is read to its end and left
    // out, named by its number and listed size; the session goes on with the next message.
    void pop3ReadsPastAMessageTooLargeAndGoesOn_data()
    {
        // body is message 2's text before its terminator, listed is the reply to LIST 2, and size
        // is the listed size the error must report, or -1 when LIST fails.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("listed");
        QTest::addColumn<qint64>("size");
        // 100 bytes exceeds the 64-byte line limit the test sets, so every row holds at least one
        // line the transport cannot read whole.
        const QByteArray longLine(100, 'x');
        QTest::newRow("a long line") << "Subject: big\r\n\r\n" + longLine + "\r\nend\r\n"
                                     << QByteArray("+OK 2 5000\r\n") << qint64(5000);
        // The long line is dot-stuffed, and its leading dots must not be mistaken for the
        // terminator while the line is being skipped.
        QTest::newRow("a long line with a dot first") << ".." + longLine + "\r\n"
                                                      << QByteArray("+OK 2 7\r\n") << qint64(7);
        QTest::newRow("a long line ending as a bare LF") << longLine + "\n" << QByteArray("+OK 2 7\r\n") << qint64(7);
        // The piece after a full one is no line of its own, however it looks.
        QTest::newRow("a piece that looks like the end") << QByteArray(64, 'x') + ".\r\nmore\r\n"
                                                         << QByteArray("+OK 2 7\r\n") << qint64(7);
        // LIST answers -ERR, so the size is unknown and the error carries -1.
        QTest::newRow("its size not listed") << longLine + "\r\n"
                                             << QByteArray("-ERR no such message\r\n") << qint64(-1);
    }
    void pop3ReadsPastAMessageTooLargeAndGoesOn()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, listed);
        QFETCH(qint64, size);
        Script script(pop3Greeting);
        // Caps how much the transport reads as one line, so the 100-byte lines in the data rows
        // overflow it.
        script.state()->maxLineBytes = 64;
        // The order is the point: LIST 2 comes only after all of message 2 has been read, message
        // 3 is fetched on the same connection, and DELE is sent for 1 and 3 only.
        pop3Session(script, 3)
            .step("RETR 1", "+OK\r\nfirst\r\n.\r\n")
            .step("RETR 2", "+OK\r\n" + body + ".\r\n")
            .step("LIST 2", listed)
            .step("RETR 3", "+OK\r\nthird\r\n.\r\n")
            .step("DELE 1", "+OK\r\n")
            .step("DELE 3", "+OK\r\n")
            .step("QUIT", "+OK bye\r\n");
        Pop3Client client(settingsFor(MailProtocol::Pop3), script.transport());
        client.open();
        QCOMPARE(client.retrieve(1), QByteArray("first\r\n"));
        // The error must name message 2 by number and carry its listed size; QFAIL runs only if
        // retrieve() returns normally.
        try {
            client.retrieve(2);
            QFAIL("message 2 should be too large");
        } catch (const MessageTooLargeError &e) {
            QCOMPARE(e.kind(), MailErrorKind::TooLarge);
            QCOMPARE(e.number(), 2);
            QCOMPARE(e.listedSize(), size);
            QVERIFY2(e.message().contains(QLatin1String("Message 2")), qPrintable(e.message()));
        }
        // Unlike a reply line that is too long, a message that is too large leaves the session
        // open.
        QVERIFY(client.isOpen());
        QCOMPARE(client.retrieve(3), QByteArray("third\r\n"));
        client.deleteMessages({1, 3});
        client.close();
        QVERIFY2(script.state()->mismatches.isEmpty(), script.state()->mismatches.join('\n'));
    }

    // Only a message is read past: any other reply with a line too long ends the session.
    void aReplyLineTooLongEndsTheSession_data()
    {
        QTest::addColumn<MailProtocol>("protocol");
        QTest::newRow("POP3") << MailProtocol::Pop3;
        QTest::newRow("IMAP") << MailProtocol::Imap;
    }
    void aReplyLineTooLongEndsTheSession()
    {
        QFETCH(MailProtocol, protocol);
        const bool pop3 = protocol == MailProtocol::Pop3;
        Script script(pop3 ? pop3Greeting : imapGreeting);
        script.state()->maxLineBytes = 64;
        // The first log-in command gets a positive reply whose line is 100 bytes, over the 64-byte
        // limit; both clients must end the session with a Protocol error instead of skipping the
        // line as they do inside a message.
        script.step(pop3 ? "USER" : "Q1 LOGIN", (pop3 ? "+OK " : "Q1 OK ") + QByteArray(100, 'x') + "\r\n");
        const auto client = createMailboxClient(settingsFor(protocol), script.transport());
        // errorOf runs the call and returns the MailError it throws.
        const MailError e = errorOf([&] { client->open(); });
        QCOMPARE(e.kind(), MailErrorKind::Protocol);
        QVERIFY2(e.message().contains(QLatin1String("too long")), qPrintable(e.message()));
        // connected is false because the client closed the transport.
        QVERIFY(!script.state()->connected);
    }

    // After deleteMessages() the client itself refuses retrieve() with a Protocol error, so only
    // DELE 1, DELE 3 and QUIT follow USER, PASS and STAT on the wire, and the deletions take
    // effect at QUIT.
    void pop3DeletesOnlyTheChosenMessagesAndQuitCommits()
    {
        Script script(pop3Greeting);
        pop3Session(script, 3).step("DELE 1", "+OK\r\n").step("DELE 3", "+OK\r\n").step("QUIT", "+OK bye\r\n");
        Pop3Client client(settingsFor(MailProtocol::Pop3), script.transport());
        client.open();
        client.deleteMessages({1, 3});
        QCOMPARE(kindOf([&] { client.retrieve(2); }), MailErrorKind::Protocol); // retrieval has ended
        client.close();
        QVERIFY2(script.state()->mismatches.isEmpty(), script.state()->mismatches.join('\n'));
        // mid(3) skips USER, PASS and STAT.
        QCOMPARE(script.state()->lines.mid(3), (QList<QByteArray>{"DELE 1", "DELE 3", "QUIT"}));
    }

    // A -ERR to QUIT means the server did not commit the deletion, which close() reports as a
    // Protocol error while still leaving the client closed.
    void pop3FailedQuitAfterDeletionsIsReported()
    {
        Script script(pop3Greeting);
        pop3Session(script, 1).step("DELE 1", "+OK\r\n").step("QUIT", "-ERR cannot update maildrop\r\n");
        Pop3Client client(settingsFor(MailProtocol::Pop3), script.transport());
        client.open();
        // Sends DELE for every counted message; with a count of 1 that is DELE 1 alone.
        client.deleteAllCounted();
        QCOMPARE(kindOf([&] { client.close(); }), MailErrorKind::Protocol);
        QVERIFY(!client.isOpen());
    }

    // Message numbers run from 1 to messageCount(): 3 is above a count of 2 and 0 is below 1, and
    // both are refused before any command goes out.
    void messageNumbersOutsideTheCountAreRefused()
    {
        Script script(pop3Greeting);
        pop3Session(script, 2);
        Pop3Client client(settingsFor(MailProtocol::Pop3), script.transport());
        client.open();
        QCOMPARE(kindOf([&] { client.retrieve(3); }), MailErrorKind::Protocol);
        QCOMPARE(kindOf([&] { client.deleteMessages({0}); }), MailErrorKind::Protocol);
        QCOMPARE(script.state()->lines.size(), 3); // nothing sent after STAT
    }

    void silenceDropsTheSession()
    {
        Script script(pop3Greeting);
        pop3Session(script, 2); // the script ends: RETR gets no answer
        Pop3Client client(settingsFor(MailProtocol::Pop3), script.transport());
        client.open();
        // With no step left the server stays silent, which the client meets as a Timeout and
        // answers by dropping the session.
        QCOMPARE(kindOf([&] { client.retrieve(1); }), MailErrorKind::Timeout);
        QVERIFY(!client.isOpen());
        // The count is reset to 0 along with the session, and later calls fail as ConnectionLost
        // rather than as another Timeout.
        QCOMPARE(client.messageCount(), 0);
        QCOMPARE(kindOf([&] { client.retrieve(2); }), MailErrorKind::ConnectionLost);
        QCOMPARE(kindOf([&] { client.deleteAllCounted(); }), MailErrorKind::ConnectionLost);
    }

    // Each row hides a CR, LF or NUL in the user name, password or folder, which could end one
    // command and start another such as DELE 1; the client must refuse it as a Settings error.
    void lineBreaksInNamesAreRefusedBeforeConnecting_data()
    {
        QTest::addColumn<MailProtocol>("protocol");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("folder");
        const QString ok = QStringLiteral("x");
        QTest::newRow("pop3 user CR LF") << MailProtocol::Pop3 << QStringLiteral("a\r\nDELE 1") << ok << ok;
        QTest::newRow("pop3 password LF") << MailProtocol::Pop3 << ok << QStringLiteral("pw\nQUIT") << ok;
        QTest::newRow("imap user CR") << MailProtocol::Imap << QStringLiteral("a\rb") << ok << ok;
        QTest::newRow("imap password NUL") << MailProtocol::Imap << ok << QStringLiteral("a") + QChar(0) << ok;
        QTest::newRow("imap folder LF") << MailProtocol::Imap << ok << ok << QStringLiteral("INBOX\nQ9 DELETE INBOX");
    }
    void lineBreaksInNamesAreRefusedBeforeConnecting()
    {
        QFETCH(MailProtocol, protocol);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, folder);
        MailboxSettings s = settingsFor(protocol);
        s.userName = user;
        s.password = password;
        s.folder = folder;
        Script script(protocol == MailProtocol::Pop3 ? pop3Greeting : imapGreeting);
        const auto client = createMailboxClient(s, script.transport());
        QCOMPARE(kindOf([&] { client->open(); }), MailErrorKind::Settings);
        // connects is empty because the check runs before any connection is made.
        QVERIFY(script.state()->connects.isEmpty());
    }

    void secureLogInTakesTheStrongestMechanism_data()
    {
        QTest::addColumn<MailProtocol>("protocol");
        QTest::addColumn<QByteArray>("greeting");
        QTest::addColumn<QByteArray>("capabilities"); // the CAPA/CAPABILITY answer
        QTest::addColumn<QByteArray>("expectedCommand");

        // The %1 placeholder becomes the secure SASL mechanisms on offer, listed beside PLAIN and
        // LOGIN, which secure authentication must never choose.
        const QByteArray capa = "+OK\r\nUSER\r\nSASL PLAIN LOGIN %1\r\n.\r\n";
        QTest::newRow("pop3 NTLM over CRAM-MD5")
            << MailProtocol::Pop3 << pop3Greeting << QByteArray(capa).replace("%1", "CRAM-MD5 NTLM")
            << QByteArray("AUTH NTLM");
        // Lower-case "cram-md5" is still recognised, and CRAM-MD5 ranks above APOP.
        QTest::newRow("pop3 CRAM-MD5 over APOP")
            << MailProtocol::Pop3 << pop3Greeting << QByteArray(capa).replace("%1", "cram-md5")
            << QByteArray("AUTH CRAM-MD5");
        // With no secure SASL mechanism but a timestamp in the greeting, APOP is chosen; the
        // expected text ends before the digest, which this row does not check.
        QTest::newRow("pop3 APOP") << MailProtocol::Pop3 << pop3Greeting << QByteArray(capa).replace("%1", "")
                                   << QByteArray("APOP meter ");
        // With neither a timestamp nor a secure mechanism nothing is sent, and the log-in fails.
        QTest::newRow("pop3 none") << MailProtocol::Pop3 << QByteArray("+OK ready\r\n")
                                   << QByteArray(capa).replace("%1", "") << QByteArray();
        // A -ERR to CAPA counts as no mechanisms on offer, not as a failed session.
        QTest::newRow("pop3 none, CAPA unknown")
            << MailProtocol::Pop3 << QByteArray("+OK ready\r\n") << QByteArray("-ERR what?\r\n") << QByteArray();
        QTest::newRow("imap NTLM") << MailProtocol::Imap << QByteArray("* OK ready\r\n")
                                   << QByteArray("* CAPABILITY IMAP4rev1 AUTH=CRAM-MD5 AUTH=NTLM\r\nQ1 OK\r\n")
                                   << QByteArray("Q2 AUTHENTICATE NTLM");
        QTest::newRow("imap CRAM-MD5") << MailProtocol::Imap << QByteArray("* OK ready\r\n")
                                       << QByteArray("* CAPABILITY IMAP4rev1 AUTH=PLAIN AUTH=CRAM-MD5\r\nQ1 OK\r\n")
                                       << QByteArray("Q2 AUTHENTICATE CRAM-MD5");
        // PLAIN and LOGIN alone give IMAP no secure mechanism either.
        QTest::newRow("imap none") << MailProtocol::Imap << QByteArray("* OK ready\r\n")
                                   << QByteArray("* CAPABILITY IMAP4rev1 AUTH=PLAIN AUTH=LOGIN\r\nQ1 OK\r\n")
                                   << QByteArray();
    }
    void secureLogInTakesTheStrongestMechanism()
    {
        QFETCH(MailProtocol, protocol);
        QFETCH(QByteArray, greeting);
        QFETCH(QByteArray, capabilities);
        QFETCH(QByteArray, expectedCommand);
        MailboxSettings s = settingsFor(protocol);
        // secureAuthentication forbids sending the password in the clear, so the client picks the
        // strongest mechanism offered or gives up.
        s.secureAuthentication = true;
        Script script(greeting);
        script.step(protocol == MailProtocol::Pop3 ? "CAPA" : "Q1 CAPABILITY", capabilities);
        // The mechanism's first step is enough to see which one was chosen; the server then fails it.
        script.step(expectedCommand.isEmpty() ? QByteArray("never") : expectedCommand,
                    protocol == MailProtocol::Pop3 ? "-ERR no\r\n" : "Q2 NO no\r\n");
        const auto client = createMailboxClient(s, script.transport());
        try {
            client->open();
            QFAIL("the log-in should fail");
        } catch (const MailError &e) {
            // A refused mechanism and a missing one are both Authentication errors; only the
            // latter's message names the missing secure authentication.
            QCOMPARE(e.kind(), MailErrorKind::Authentication);
            if (expectedCommand.isEmpty())
                QVERIFY2(e.message().contains(QLatin1String("no secure password authentication")),
                         qPrintable(e.message()));
        }
        QVERIFY2(script.state()->mismatches.isEmpty(), script.state()->mismatches.join('\n'));
        // Neither the password (raw or in base64) nor a USER or LOGIN command may reach the
        // server.
        QVERIFY(!anyLineContains(script.state()->lines, "s3cret"));
        QVERIFY(!anyLineContains(script.state()->lines, "USER"));
        QVERIFY(!anyLineContains(script.state()->lines, "LOGIN \""));
    }

    void apopAndCramMd5AnswerTheChallenge()
    {
        // The example exchanges of RFC 1939 (APOP) and RFC 2195 (CRAM-MD5).
        MailboxSettings s = settingsFor(MailProtocol::Pop3);
        s.secureAuthentication = true;
        s.userName = QStringLiteral("mrose");
        s.password = QStringLiteral("tanstaaf");
        Script apop(pop3Greeting);
        // CAPA is refused, so APOP on the greeting's timestamp is the only secure choice; the
        // expected digest is fixed, so only the exact hash of timestamp and password matches.
        apop.step("CAPA", "-ERR\r\n")
            .step("APOP mrose c4c9334bac560ecc979e58001b3e22fb", "+OK\r\n")
            .step("STAT", "+OK 0 0\r\n");
        Pop3Client apopClient(s, apop.transport());
        apopClient.open();
        QVERIFY2(apop.state()->mismatches.isEmpty(), apop.state()->mismatches.join('\n'));

        // The same settings object is reused for IMAP; only the protocol, user and password
        // change.
        s.protocol = MailProtocol::Imap;
        s.userName = QStringLiteral("tim");
        s.password = QStringLiteral("tanstaaftanstaaf");
        // The greeting lists CRAM-MD5 alone, so Q1 is AUTHENTICATE and no CAPABILITY goes out; the
        // client must answer the "+" challenge with exactly the next base64 line, and tagging
        // continues at Q2 afterwards.
        Script cram("* OK [CAPABILITY IMAP4rev1 AUTH=CRAM-MD5] ready\r\n");
        cram.step("Q1 AUTHENTICATE CRAM-MD5", "+ PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+\r\n")
            .step("dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw", "Q1 OK done\r\n")
            .step("Q2 SELECT", "* 0 EXISTS\r\nQ2 OK\r\n");
        ImapClient cramClient(s, cram.transport());
        cramClient.open();
        QVERIFY2(cram.state()->mismatches.isEmpty(), cram.state()->mismatches.join('\n'));
    }

    void ntlmLogInProvesThePassword_data()
    {
        QTest::addColumn<MailProtocol>("protocol");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("domain");
        // The POP3 row has no domain, so domain is a null string; in the IMAP row "OFFICE\\meter"
        // must be split into domain and user before the NTLM answer is built.
        QTest::newRow("pop3") << MailProtocol::Pop3 << QStringLiteral("meter") << QStringLiteral("meter") << QString();
        QTest::newRow("imap with domain") << MailProtocol::Imap << QStringLiteral("OFFICE\\meter")
                                          << QStringLiteral("meter") << QStringLiteral("OFFICE");
    }
    void ntlmLogInProvesThePassword()
    {
        QFETCH(MailProtocol, protocol);
        QFETCH(QString, userName);
        QFETCH(QString, user);
        QFETCH(QString, domain);
        MailboxSettings s = settingsFor(protocol);
        s.secureAuthentication = true;
        s.userName = userName;
        const bool pop3 = protocol == MailProtocol::Pop3;
        NtlmServer server;
        bool proved = false;
        Script script(pop3 ? QByteArray("+OK ready\r\n")
                           : QByteArray("* OK [CAPABILITY IMAP4rev1 AUTH=NTLM] ready\r\n"));
        // For POP3 the greeting has no timestamp and CAPA offers NTLM alone; the IMAP greeting
        // lists AUTH=NTLM itself.
        if (pop3)
            script.step("CAPA", "+OK\r\nSASL NTLM\r\n.\r\n");
        // "+ " is an empty continuation; each following step, with empty expected text and a
        // function, accepts whatever line comes next and builds the reply from it.
        script.step(pop3 ? "AUTH NTLM" : "Q1 AUTHENTICATE NTLM", "+ \r\n")
            .step("",
                  [&](const QByteArray &line) {
                      // The first client line must be a base64 negotiate message: the signature
                      // followed by type 1.
                      const QByteArray negotiate = QByteArray::fromBase64(line);
                      if (!negotiate.startsWith(QByteArray("NTLMSSP\0\1\0\0\0", 12)))
                          return QByteArray("-ERR not a negotiate message\r\n");
                      return "+ " + server.challengeMessage().toBase64() + "\r\n";
                  })
            .step("",
                  [&](const QByteArray &line) {
                      // proved, captured by reference, is asserted after open(); a proof that
                      // fails here is answered with -ERR or NO, which ends the log-in.
                      proved = server.accepts(QByteArray::fromBase64(line), user, domain, QStringLiteral("s3cret"));
                      if (pop3)
                          return QByteArray(proved ? "+OK welcome\r\n" : "-ERR denied\r\n");
                      return QByteArray(proved ? "Q1 OK welcome\r\n" : "Q1 NO denied\r\n");
                  })
            .step(pop3 ? "STAT" : "Q2 SELECT", pop3 ? "+OK 0 0\r\n" : "* 0 EXISTS\r\nQ2 OK\r\n");
        const auto client = createMailboxClient(s, script.transport());
        client->open();
        QVERIFY(proved);
        QVERIFY2(script.state()->mismatches.isEmpty(), script.state()->mismatches.join('\n'));
        // The password never appears, raw or in base64, in any line sent.
        QVERIFY(!anyLineContains(script.state()->lines, "s3cret"));
    }

    void imapLogInQuotesAndSendsLiterals()
    {
        MailboxSettings s = settingsFor(MailProtocol::Imap);
        // A quote and a backslash in the user name must be escaped inside the quoted string, so
        // a"b\c goes out as "a\"b\\c".
        s.userName = QStringLiteral("a\"b\\c");
        // The non-ASCII password goes out as a literal: its UTF-8 byte count in braces (10 for
        // "pässwörd", as ä and ö take two bytes each), then the bytes on a line of their own once
        // the server's "+" arrives.
        s.password = QStringLiteral("pässwörd");
        // The folder goes out in IMAP's modified UTF-7, where the ampersand itself is written
        // "&-".
        s.folder = QStringLiteral("Zähler & Co");
        const QByteArray password = s.password.toUtf8();
        Script script(imapGreeting);
        script.step("Q1 LOGIN \"a\\\"b\\\\c\" {" + QByteArray::number(password.size()) + "}", "+ go ahead\r\n")
            .step(password, "Q1 OK\r\n")
            .step("Q2 SELECT \"Z&AOQ-hler &- Co\"", "* 0 EXISTS\r\nQ2 OK\r\n");
        ImapClient client(s, script.transport());
        client.open();
        QVERIFY2(script.state()->mismatches.isEmpty(), script.state()->mismatches.join('\n'));
        QCOMPARE(script.state()->lines.at(1), password);
    }

    void imapLogInRefusalIsAnAuthenticationError()
    {
        Script script(imapGreeting);
        // A tagged NO to LOGIN is an Authentication error whose message keeps the server's text
        // but never the password.
        script.step("Q1 LOGIN", "Q1 NO [AUTHENTICATIONFAILED] Authentication failed.\r\n");
        ImapClient client(settingsFor(MailProtocol::Imap), script.transport());
        try {
            client.open();
            QFAIL("the log-in should fail");
        } catch (const MailError &e) {
            QCOMPARE(e.kind(), MailErrorKind::Authentication);
            QVERIFY2(e.message().contains(QLatin1String("Authentication failed")), qPrintable(e.message()));
            QVERIFY(!e.message().contains(QLatin1String("s3cret")));
        }
    }

    void imapFetchTakesTheBodyLiteralOfItsUid()
    {
        // The body imitates a FETCH reply and a tagged OK, so only reading exactly the announced
        // literal size keeps it whole and stops the client from ending the command early.
        const QByteArray body = "Subject: x\r\n\r\n)\r\n* 9 FETCH (UID 99 BODY[] {3}\r\nabc\r\nQ4 OK fake\r\n";
        Script script(imapGreeting);
        // The Q4 reply also carries an untagged EXISTS and a flags-only FETCH of another message,
        // which the client must pass over before the FETCH naming UID 12.
        imapSession(script, {10, 12})
            .step("Q4 UID FETCH 12 BODY.PEEK[]",
                  "* 3 EXISTS\r\n"
                  "* 1 FETCH (FLAGS (\\Seen))\r\n"
                  "* 2 FETCH (UID 12 BODY[] {"
                      + QByteArray::number(body.size()) + "}\r\n" + body
                      + ")\r\n"
                        "Q4 OK Fetch completed\r\n")
            .step("Q5 UID FETCH 10 BODY.PEEK[]", "* 1 FETCH (BODY[] {2}\r\nhi UID 10)\r\nQ5 OK\r\n")
            .step("Q6 UID FETCH 10 BODY.PEEK[]", "Q6 OK nothing there\r\n");
        ImapClient client(settingsFor(MailProtocol::Imap), script.transport());
        client.open();
        QCOMPARE(client.messageCount(), 2);
        QCOMPARE(client.retrieve(2), body);
        // The Q5 reply puts UID 10 after the literal, so the body is taken wherever the UID item
        // appears within the FETCH.
        QCOMPARE(client.retrieve(1), QByteArray("hi"));
        // A second retrieve(1) fetches again under Q6; an OK with no FETCH is a Protocol error for
        // that message alone, and the session stays open.
        QCOMPARE(kindOf([&] { client.retrieve(1); }), MailErrorKind::Protocol);
        QVERIFY(client.isOpen());
        QVERIFY2(script.state()->mismatches.isEmpty(), script.state()->mismatches.join('\n'));
    }

    // With a read-ahead the FETCH commands go out together; each message still comes back, or
    // fails, in its own retrieve(), and fetches left unretrieved are read off before the next
    // command, literals and all.
    void imapReadAheadKeepsEachFetchToItsMessage_data()
    {
        // When false, message 3's fetched reply is still unread when deleteMessages() needs the
        // connection.
        QTest::addColumn<bool>("retrieveThird");
        QTest::newRow("every message retrieved") << true;
        QTest::newRow("the last one left out") << false;
    }
    void imapReadAheadKeepsEachFetchToItsMessage()
    {
        QFETCH(bool, retrieveThird);
        // The third body holds a line like the tagged OK of the next command, Q7, which must stay
        // inside the literal.
        const QByteArray third = "Subject: c\r\n\r\nQ7 OK not the end\r\n";
        Script script(imapGreeting);
        imapSession(script, {10, 11, 12})
            .step("Q4 UID FETCH 10 BODY.PEEK[]", "* 1 FETCH (UID 10 BODY[] {1}\r\na)\r\nQ4 OK done\r\n")
            .step("Q5 UID FETCH 11 BODY.PEEK[]", "* 4 EXISTS\r\nQ5 NO [SERVERBUG] cannot read it\r\n")
            .step("Q6 UID FETCH 12 BODY.PEEK[]",
                  "* 3 FETCH (UID 12 BODY[] {" + QByteArray::number(third.size()) + "}\r\n" + third
                      + ")\r\nQ6 OK done\r\n")
            .step("Q7 UID STORE 10,12 +FLAGS.SILENT (\\Deleted)", "Q7 OK done\r\n")
            .step("Q8 CLOSE", "Q8 OK done\r\n");
        ImapClient client(settingsFor(MailProtocol::Imap), script.transport());
        client.open();
        // Lets up to two fetches go out ahead of the one being retrieved.
        client.setReadAhead(2);
        QCOMPARE(client.retrieve(1), QByteArray("a"));
        // Six lines are LOGIN, SELECT, the UID listing and Q4 to Q6: the first retrieve() sent all
        // three fetches at once.
        QCOMPARE(script.state()->lines.size(), 6); // the fetches of 2 and 3 went out with the first

        // The untagged EXISTS before Q5's NO is passed over, and the NO becomes the error of
        // message 2 alone.
        const MailError failure = errorOf([&] { client.retrieve(2); });
        QCOMPARE(failure.kind(), MailErrorKind::Protocol);
        // The message names the number and carries the server's tagged reply without its tag.
        QCOMPARE(failure.message(), QStringLiteral("Retrieving message 2 failed: NO [SERVERBUG] cannot read it"));
        QVERIFY(client.isOpen());
        if (retrieveThird)
            QCOMPARE(client.retrieve(3), third);
        // Neither retrieve(2) nor retrieve(3) sent anything, since their fetches were already out.
        QCOMPARE(script.state()->lines.size(), 6);

        // UIDs 10 and 12 stand for messages 1 and 3; any unread fetch reply is consumed before Q7
        // goes out, and CLOSE follows.
        client.deleteMessages({1, 3});
        QVERIFY2(script.state()->mismatches.isEmpty(), script.state()->mismatches.join('\n'));
        // STORE and CLOSE are the only lines added.
        QCOMPARE(script.state()->lines.size(), 8);
    }

    // A connection that breaks in the middle of the fetches sent ahead fails the message being
    // read and every one after it.
    void imapReadAheadBrokenMidwayFailsTheRest()
    {
        Script script(imapGreeting);
        // The Q5 reply announces 9 bytes but sends 3 before the script ends, so the client waits
        // in vain; Q6 gets no reply at all.
        imapSession(script, {10, 11, 12})
            .step("Q4 UID FETCH 10 BODY.PEEK[]", "* 1 FETCH (UID 10 BODY[] {1}\r\na)\r\nQ4 OK done\r\n")
            .step("Q5 UID FETCH 11 BODY.PEEK[]", "* 2 FETCH (UID 11 BODY[] {9}\r\ncut")
            .step("Q6 UID FETCH 12 BODY.PEEK[]", "");
        ImapClient client(settingsFor(MailProtocol::Imap), script.transport());
        client.open();
        // 5 exceeds the messages left, so the fetches for 2 and 3 both go out with the first.
        client.setReadAhead(5);
        QCOMPARE(client.retrieve(1), QByteArray("a"));
        // The cut literal times out and drops the session; message 3, whose fetch was also out,
        // fails as ConnectionLost.
        QCOMPARE(kindOf([&] { client.retrieve(2); }), MailErrorKind::Timeout);
        QVERIFY(!client.isOpen());
        QCOMPARE(kindOf([&] { client.retrieve(3); }), MailErrorKind::ConnectionLost);
        QVERIFY2(script.state()->mismatches.isEmpty(), script.state()->mismatches.join('\n'));
    }

    // The server closes the connection while fetches sent ahead are out: each message it sent
    // whole before is still returned, and the others fail with the server's own words.
    void imapReadAheadKeepsWhatCameWholeBeforeTheServerClosed_data()
    {
        QTest::addColumn<QByteArray>("second"); // the answer to the second fetch; then the server closes
        QTest::addColumn<QStringList>("results"); // per message: its body, or "!" and part of the error
        const QByteArray body = "* 2 FETCH (UID 11 BODY[] {1}\r\nb)\r\n";
        const QByteArray bye = "* BYE Server shutting down.\r\n";
        // The "!" prefix marks an expected error; the rest of the string must appear in its
        // message.
        const QString byeWords = QStringLiteral("!closed the connection: * BYE Server shutting down.");
        QTest::newRow("goodbye after the fetch ended")
            << body + "Q5 OK done\r\n" + bye << QStringList{"a", "b", byeWords};
        // A BYE before Q5's tagged OK still leaves message 2, whose literal arrived whole.
        QTest::newRow("goodbye before the fetch ended") << body + bye << QStringList{"a", "b", byeWords};
        // Message 2 never came, so it fails with the BYE text just as message 3 does.
        QTest::newRow("goodbye instead of the message") << bye << QStringList{"a", byeWords, byeWords};
        QTest::newRow("closed without a word") << body + "Q5 OK done\r\n"
                                               << QStringList{"a", "b", "!closed the connection."};
        // Message 2 is cut mid-literal and fails with the plain closed-connection text, and
        // message 3 then finds the session already closed.
        QTest::newRow("closed in the middle of a message") << QByteArray("* 2 FETCH (UID 11 BODY[] {9}\r\ncut")
                                                           << QStringList{"a", "!closed the connection.", "!is closed"};
    }
    void imapReadAheadKeepsWhatCameWholeBeforeTheServerClosed()
    {
        QFETCH(QByteArray, second);
        QFETCH(QStringList, results);
        Script script(imapGreeting);
        imapSession(script, {10, 11, 12})
            .step("Q4 UID FETCH 10 BODY.PEEK[]", "* 1 FETCH (UID 10 BODY[] {1}\r\na)\r\nQ4 OK done\r\n")
            .stepThenHangUp("Q5 UID FETCH 11 BODY.PEEK[]", second);
        ImapClient client(settingsFor(MailProtocol::Imap), script.transport());
        client.open();
        client.setReadAhead(2);
        // Walks messages 1 to 3 in order, since the outcome for message 3 depends on what happened
        // to message 2.
        for (int n = 1; n <= 3; ++n) {
            const QString &expected = results.at(n - 1);
            if (!expected.startsWith(QLatin1Char('!'))) {
                QCOMPARE(client.retrieve(n), expected.toUtf8());
                continue;
            }
            const MailError e = errorOf([&] { client.retrieve(n); });
            // Every failure here is ConnectionLost, even for a cut literal, unlike
            // imapReadAheadBrokenMidwayFailsTheRest, where the script simply went silent and the
            // result was a Timeout.
            QCOMPARE(e.kind(), MailErrorKind::ConnectionLost);
            QVERIFY2(e.message().contains(expected.mid(1)), qPrintable(e.message()));
        }
        QVERIFY(!client.isOpen());
        QVERIFY2(script.state()->mismatches.isEmpty(), script.state()->mismatches.join('\n'));
    }

    void imapDeletesByUidAndClosesTheFolder_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QList<QByteArray>>("expected");
        // Messages 1 to 4 are UIDs 10, 11, 20 and 21; neighbouring UIDs merge into ranges, giving
        // 10:11,20:21.
        QTest::newRow("all") << QList<int>{1, 2, 3, 4}
                             << QList<QByteArray>{"Q4 UID STORE 10:11,20:21 +FLAGS.SILENT (\\Deleted)", "Q5 CLOSE"};
        // Given as {4, 1}, the UIDs still go out in ascending order: 10,21.
        QTest::newRow("some") << QList<int>{4, 1}
                              << QList<QByteArray>{"Q4 UID STORE 10,21 +FLAGS.SILENT (\\Deleted)", "Q5 CLOSE"};
        // With nothing to delete no STORE is sent, but the folder is still closed, so CLOSE takes
        // tag Q4.
        QTest::newRow("none") << QList<int>{} << QList<QByteArray>{"Q4 CLOSE"};
    }
    void imapDeletesByUidAndClosesTheFolder()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(QList<QByteArray>, expected);
        Script script(imapGreeting);
        imapSession(script, {10, 11, 20, 21});
        for (const QByteArray &line : expected) {
            // The tag is the text before the first space, so each reply is "<tag> OK done"
            // matching its own command.
            const QByteArray tag = line.left(line.indexOf(' '));
            script.step(line, tag + " OK done\r\n");
        }
        ImapClient client(settingsFor(MailProtocol::Imap), script.transport());
        client.open();
        client.deleteMessages(numbers);
        QVERIFY2(script.state()->mismatches.isEmpty(), script.state()->mismatches.join('\n'));
        // mid(3) drops LOGIN, SELECT and the UID listing.
        QCOMPARE(script.state()->lines.mid(3), expected);
    }

    void automaticTlsFallsBackToStartTlsOnlyForAPlainTextPeer_data()
    {
        QTest::addColumn<MailProtocol>("protocol");
        QTest::addColumn<int>("failure"); // what the implicit TLS attempt meets
        QTest::addColumn<bool>("fallsBack");
        // Only a failed TLS handshake, as against a plain-text peer, leads to a second connection;
        // a certificate error or a time-out is reported as is.
        QTest::newRow("pop3 plain peer") << MailProtocol::Pop3 << int(MailErrorKind::TlsHandshake) << true;
        QTest::newRow("imap plain peer") << MailProtocol::Imap << int(MailErrorKind::TlsHandshake) << true;
        QTest::newRow("bad certificate") << MailProtocol::Pop3 << int(MailErrorKind::Certificate) << false;
        QTest::newRow("time-out") << MailProtocol::Imap << int(MailErrorKind::Timeout) << false;
    }
    void automaticTlsFallsBackToStartTlsOnlyForAPlainTextPeer()
    {
        QFETCH(MailProtocol, protocol);
        QFETCH(int, failure);
        QFETCH(bool, fallsBack);
        MailboxSettings s = settingsFor(protocol);
        s.tls = TlsMode::Automatic;
        s.port = 2110; // not a standard port: the mode must be found out
        const bool pop3 = protocol == MailProtocol::Pop3;
        Script script(pop3 ? QByteArray("+OK ready\r\n") : QByteArray("* OK ready\r\n"));
        // onConnect runs on each connection attempt, throwing the row's error for the implicit-TLS
        // attempt and letting the plain one through.
        script.state()->onConnect = [failure](bool implicitTls) {
            if (implicitTls)
                throw MailError(MailErrorKind(failure), QStringLiteral("implicit TLS attempt failed"));
        };
        // After falling back the client must upgrade with STLS or STARTTLS before logging in; IMAP
        // then asks for capabilities again as Q2, so LOGIN is Q3.
        if (pop3)
            script.step("STLS", "+OK go\r\n")
                .step("USER", "+OK\r\n")
                .step("PASS", "+OK\r\n")
                .step("STAT", "+OK 0 0\r\n");
        else
            script.step("Q1 STARTTLS", "Q1 OK go\r\n")
                .step("Q2 CAPABILITY", "* CAPABILITY IMAP4rev1\r\nQ2 OK\r\n")
                .step("Q3 LOGIN", "Q3 OK\r\n")
                .step("Q4 SELECT", "* 0 EXISTS\r\nQ4 OK\r\n");
        const auto client = createMailboxClient(s, script.transport());
        if (fallsBack) {
            client->open();
            // connects holds one flag per attempt: implicit TLS first, then plain text.
            QCOMPARE(script.state()->connects, (QList<bool>{true, false}));
            // encrypted is set once STARTTLS has taken place.
            QVERIFY(script.state()->encrypted);
            QVERIFY2(script.state()->mismatches.isEmpty(), script.state()->mismatches.join('\n'));
        } else {
            QCOMPARE(kindOf([&] { client->open(); }), MailErrorKind(failure));
            QCOMPARE(script.state()->connects, (QList<bool>{true}));
            // Without a fallback there is a single attempt and not one line is sent.
            QVERIFY(script.state()->lines.isEmpty());
        }
    }

    void startTlsMustSucceedBeforeTheLogIn_data()
    {
        QTest::addColumn<MailProtocol>("protocol");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("injected");
        QTest::newRow("pop3 refused") << MailProtocol::Pop3 << QByteArray("-ERR not here\r\n") << QByteArray();
        QTest::newRow("imap refused") << MailProtocol::Imap << QByteArray("Q1 BAD unknown command\r\n") << QByteArray();
        // Even an accepted STARTTLS must fail when data is injected after the go-ahead, here a
        // fake "+OK".
        QTest::newRow("pop3 injected") << MailProtocol::Pop3 << QByteArray("+OK go\r\n") << QByteArray("+OK\r\n");
        QTest::newRow("imap injected") << MailProtocol::Imap << QByteArray("Q1 OK go\r\n")
                                       << QByteArray("* CAPABILITY IMAP4rev1 AUTH=PLAIN\r\n");
    }
    void startTlsMustSucceedBeforeTheLogIn()
    {
        QFETCH(MailProtocol, protocol);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, injected);
        MailboxSettings s = settingsFor(protocol);
        s.tls = TlsMode::StartTls;
        const bool pop3 = protocol == MailProtocol::Pop3;
        Script script(pop3 ? QByteArray("+OK ready\r\n") : QByteArray("* OK ready\r\n"));
        script.step(pop3 ? "STLS" : "Q1 STARTTLS", answer);
        script.state()->afterStartTls = injected;
        const auto client = createMailboxClient(s, script.transport());
        // A refusal and injected data both end in a TlsHandshake error; with StartTls demanded,
        // the client never logs in without TLS.
        QCOMPARE(kindOf([&] { client->open(); }), MailErrorKind::TlsHandshake);
        // Only the STLS or STARTTLS line went out.
        QCOMPARE(script.state()->lines.size(), 1);
        QVERIFY(!script.state()->connected);
    }

    void aRefusingGreetingIsARefusedConnection_data()
    {
        QTest::addColumn<MailProtocol>("protocol");
        QTest::addColumn<QByteArray>("greeting");
        QTest::addColumn<int>("kind");
        // A -ERR or BYE greeting turns the connection away, which is reported as
        // ConnectionRefused.
        QTest::newRow("pop3 -ERR") << MailProtocol::Pop3 << QByteArray("-ERR too many connections\r\n")
                                   << int(MailErrorKind::ConnectionRefused);
        QTest::newRow("imap BYE") << MailProtocol::Imap << QByteArray("* BYE too many connections\r\n")
                                  << int(MailErrorKind::ConnectionRefused);
        // A greeting in the other protocol's form is a Protocol error instead.
        QTest::newRow("imap client on pop3")
            << MailProtocol::Imap << QByteArray("+OK ready\r\n") << int(MailErrorKind::Protocol);
        QTest::newRow("pop3 client on imap")
            << MailProtocol::Pop3 << QByteArray("* OK ready\r\n") << int(MailErrorKind::Protocol);
    }
    void aRefusingGreetingIsARefusedConnection()
    {
        QFETCH(MailProtocol, protocol);
        QFETCH(QByteArray, greeting);
        QFETCH(int, kind);
        Script script(greeting);
        const auto client = createMailboxClient(settingsFor(protocol), script.transport());
        QCOMPARE(kindOf([&] { client->open(); }), MailErrorKind(kind));
        // Either way the client is not open and has closed the transport.
        QVERIFY(!client->isOpen());
        QVERIFY(!script.state()->connected);
    }
};

// Builds main() around a QCoreApplication without a GUI and runs every private slot as a test; the
// moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_MailClients)
#include "tst_mailclients.moc"

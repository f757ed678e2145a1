// The POP3 or IMAP client against the real Dovecot: plain, STARTTLS and implicit TLS, counting,
// byte-exact retrieval, certificate checks, log-ins and deletion of exactly the counted messages.
// Built twice: as tst_pop3_dovecot (user mail1) and as tst_imap_dovecot (user mail2).
#include "DovecotMailbox.h"
#include "MailErrorCheck.h"

#include "core/mail/MailError.h"
#include "core/mail/MailboxClientFactory.h"
#include "core/mail/MessageTooLargeError.h"
#include "core/mail/Pop3Client.h"
#include "core/mail/SslSocketTransport.h"
#include "support/TestServices.h"

#include <QTest>

using namespace quelt::mail;
using namespace quelt::mail::test;

// Lets TlsMode be used in QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(quelt::mail::TlsMode)

#if QUELT_TEST_IMAP
constexpr MailProtocol protocol = MailProtocol::Imap;
#else
// The build picks the protocol, so the same test functions run once against IMAP and once against
// POP3.
constexpr MailProtocol protocol = MailProtocol::Pop3;
#endif

namespace {

// A transport that hides the server's SASL list from CAPA, so that a POP3 client must fall back
// to APOP, which Dovecot offers only through its greeting.
class WithoutSaslTransport : public SslSocketTransport
{
public:
    using SslSocketTransport::SslSocketTransport;
    // Drops every line that starts with "SASL ", including several in a row, so the client sees a
    // CAPA reply without any SASL mechanisms.
    QByteArray readLine() override
    {
        QByteArray line = SslSocketTransport::readLine();
        while (line.startsWith("SASL "))
            line = SslSocketTransport::readLine();
        return line;
    }
};

} // namespace

class tst_MailboxDovecot : public QObject
{
    Q_OBJECT

public:
    // The factory is given the test CA so that the server's certificate passes verification in the
    // tests that use m_factory.
    tst_MailboxDovecot()
        : m_mailbox(QStringLiteral(QUELT_TEST_MAIL_USER))
        , m_factory(DovecotMailbox::testCa())
    {
    }

private Q_SLOTS:
    // Qt Test calls init before each test function, and clear() empties the INBOX so each test
    // starts with no messages.
    void init()
    {
        QUELT_REQUIRE_SERVICE("QUELT_TEST_DOVEADM_CONF", "Dovecot");
        m_mailbox.clear();
    }

    void countsAndRetrievesMessagesExactly_data()
    {
        QTest::addColumn<TlsMode>("tls");
        QTest::addColumn<bool>("securePort");
        QTest::addColumn<bool>("encrypted");
        // The last column says whether Dovecot's login line should report TLS; Automatic is
        // expected to end up encrypted on both the plain and the secure port.
        QTest::newRow("plain") << TlsMode::None << false << false;
        QTest::newRow("STARTTLS") << TlsMode::StartTls << false << true;
        QTest::newRow("implicit TLS") << TlsMode::Implicit << true << true;
        QTest::newRow("automatic, plain port") << TlsMode::Automatic << false << true;
        QTest::newRow("automatic, secure port") << TlsMode::Automatic << true << true;
    }
    void countsAndRetrievesMessagesExactly()
    {
        QFETCH(TlsMode, tls);
        QFETCH(bool, securePort);
        QFETCH(bool, encrypted);
        // The 300000-byte middle message makes retrieval span many reads, and the smaller ones
        // around it check that messages do not run into each other.
        const QList<QByteArray> messages{testMessage(QStringLiteral("first")),
                                         testMessage(QStringLiteral("large"), 300000),
                                         testMessage(QStringLiteral("third"))};
        for (const QByteArray &m : messages)
            m_mailbox.deliver(m);

        // The log is counted before connecting, so lastLogin finds only this connection's login.
        const int logStart = DovecotMailbox::logLines();
        const auto client = m_factory.create(m_mailbox.settings(protocol, tls, securePort));
        client->open();
        const QString login = m_mailbox.lastLogin(logStart);
        // Passes only when ", TLS" is present exactly when the row expects encryption; an empty
        // result, meaning no login was found, passes only for the plain row.
        QVERIFY2(login.contains(QLatin1String(", TLS")) == encrypted, qPrintable(login));
        QCOMPARE(client->messageCount(), 3);
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(client->retrieve(n), messages.at(n - 1));
        client->close();

        // Retrieving must not delete anything, so all three messages are still on the server; for
        // IMAP none may be marked \Seen either.
        QCOMPARE(m_mailbox.count(), 3);
        if (protocol == MailProtocol::Imap) {
            for (const QString &f : m_mailbox.flags())
                QVERIFY2(!f.contains(QLatin1String("\\Seen")), qPrintable(f));
        }
    }

    void refusesACertificateThatFailsVerification_data()
    {
        QTest::addColumn<TlsMode>("tls");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("trustTestCa");
        QTest::addColumn<QString>("expected");
        const QString localhost = QStringLiteral("localhost");
        const QString address = QStringLiteral("127.0.0.1");
        const QString issuer = QStringLiteral("issuer");
        const QString hostName = QStringLiteral("host name");
        // Trusting only the unrelated CA must fail on the issuer, and connecting by address while
        // trusting the test CA must fail on the host name.
        QTest::newRow("unknown CA, implicit") << TlsMode::Implicit << localhost << false << issuer;
        QTest::newRow("unknown CA, STARTTLS") << TlsMode::StartTls << localhost << false << issuer;
        QTest::newRow("unknown CA, automatic") << TlsMode::Automatic << localhost << false << issuer;
        QTest::newRow("wrong host, implicit") << TlsMode::Implicit << address << true << hostName;
        QTest::newRow("wrong host, STARTTLS") << TlsMode::StartTls << address << true << hostName;
    }
    void refusesACertificateThatFailsVerification()
    {
        QFETCH(TlsMode, tls);
        QFETCH(QString, host);
        QFETCH(bool, trustTestCa);
        QFETCH(QString, expected);
        // securePort keeps its default of false, so Automatic starts on the plain port; only the
        // server name is changed afterwards.
        MailboxSettings s = m_mailbox.settings(protocol, tls);
        s.server = host;
        const NetworkMailboxClientFactory factory(trustTestCa ? DovecotMailbox::testCa()
                                                              : DovecotMailbox::unrelatedCa());
        const auto client = factory.create(s);
        const MailError e = errorOf([&] { client->open(); });
        QCOMPARE(e.kind(), MailErrorKind::Certificate);
        // The message must name both the cause (case-insensitive) and the host that was tried, and
        // the client must be left closed.
        QVERIFY2(e.message().contains(expected, Qt::CaseInsensitive), qPrintable(e.message()));
        QVERIFY2(e.message().contains(host), qPrintable(e.message()));
        QVERIFY(!client->isOpen());
    }

    void systemTrustAloneRefusesTheTestCertificate()
    {
        // A factory created without extra certificates trusts only the system store, so the test
        // server's certificate must be refused.
        const auto client = NetworkMailboxClientFactory().create(m_mailbox.settings(protocol, TlsMode::Implicit));
        QCOMPARE(errorOf([&] { client->open(); }).kind(), MailErrorKind::Certificate);
    }

    void wrongPasswordIsAnAuthenticationError_data()
    {
        QTest::addColumn<bool>("secure");
        QTest::newRow("plain log-in") << false;
        QTest::newRow("secure log-in") << true;
    }
    void wrongPasswordIsAnAuthenticationError()
    {
        QFETCH(bool, secure);
        MailboxSettings s = m_mailbox.settings(protocol, TlsMode::StartTls);
        s.password = QStringLiteral("not-the-password");
        // false makes a plain password log-in and true a secure one; either way the error must say
        // "failed" and must not contain the password.
        s.secureAuthentication = secure;
        const auto client = m_factory.create(s);
        const MailError e = errorOf([&] { client->open(); });
        QCOMPARE(e.kind(), MailErrorKind::Authentication);
        QVERIFY2(e.message().contains(QLatin1String("failed"), Qt::CaseInsensitive), qPrintable(e.message()));
        QVERIFY(!e.message().contains(s.password));
        QVERIFY(!client->isOpen());
    }

    void secureLogInNeverSendsThePassword_data()
    {
        QTest::addColumn<bool>("hideSasl");
        QTest::addColumn<QString>("method");
        QTest::newRow("CRAM-MD5") << false << QStringLiteral("CRAM-MD5");
#if !QUELT_TEST_IMAP
        // Only the POP3 build has this row, because WithoutSaslTransport hides CAPA's SASL list
        // and leaves APOP as the secure method.
        QTest::newRow("APOP") << true << QStringLiteral("APOP");
#endif
    }
    void secureLogInNeverSendsThePassword()
    {
        QFETCH(bool, hideSasl);
        QFETCH(QString, method);
        m_mailbox.deliver(testMessage(QStringLiteral("one")));
        MailboxSettings s = m_mailbox.settings(protocol, TlsMode::None);
        s.secureAuthentication = true;
        std::unique_ptr<MailboxClient> client;
        // Here the client is built directly so that it uses WithoutSaslTransport, created with the
        // settings' timeout; the factory cannot insert it.
        if (hideSasl)
            client = std::make_unique<Pop3Client>(s, std::make_unique<WithoutSaslTransport>(s.timeoutMs));
        else
            client = m_factory.create(s);
        const int logStart = DovecotMailbox::logLines();
        client->open();
        QCOMPARE(client->messageCount(), 1);
        client->close();
        const QString login = m_mailbox.lastLogin(logStart);
        // Dovecot's login line names the mechanism as "method=NAME,", which shows the password was
        // not sent with a plain log-in.
        QVERIFY2(login.contains(QStringLiteral("method=%1,").arg(method)), qPrintable(login));
    }

    void emptyMailboxCountsZero()
    {
        const auto client = m_factory.create(m_mailbox.settings(protocol, TlsMode::Implicit));
        client->open();
        QCOMPARE(client->messageCount(), 0);
        // Deleting when no messages were counted must still succeed and leave the mailbox empty.
        client->deleteAllCounted(); // IMAP: closes the empty folder
        client->close();
        QCOMPARE(m_mailbox.count(), 0);
    }

    void deletesExactlyTheMessagesCountedAtOpening()
    {
        m_mailbox.deliver(testMessage(QStringLiteral("counted 1")));
        m_mailbox.deliver(testMessage(QStringLiteral("counted 2")));
        const auto client = m_factory.create(m_mailbox.settings(protocol, TlsMode::StartTls));
        client->open();
        QCOMPARE(client->messageCount(), 2);
        // This message arrives after open(), so it is not in the count and must survive
        // deleteAllCounted.
        m_mailbox.deliver(testMessage(QStringLiteral("arrived later")));
        client->retrieve(1);
        client->retrieve(2);
        client->deleteAllCounted();
        client->close();
        QCOMPARE(m_mailbox.subjects(), QStringList{QStringLiteral("arrived later")});
    }

    void keepsTheMessagesLeftOutOfTheDeletion()
    {
        for (const char *subject : {"m1", "m2", "m3", "m4"})
            m_mailbox.deliver(testMessage(QString::fromLatin1(subject)));
        const auto client = m_factory.create(m_mailbox.settings(protocol, TlsMode::Implicit));
        client->open();
        // Message numbers start at 1, so m1 and m3 are deleted and m2 and m4 remain in their
        // order.
        client->deleteMessages({1, 3});
        client->close();
        QCOMPARE(m_mailbox.subjects(), (QStringList{QStringLiteral("m2"), QStringLiteral("m4")}));
    }

    // A message with a line longer than the transport reads whole: POP3 reads past it, names its
    // listed size and goes on with the next one, leaving it on the server; IMAP takes it whole.
    void aMessageWithALineTooLongDoesNotStopTheSession()
    {
        // One line is 100 bytes longer than MailTransport::maxLineBytes, so the transport cannot
        // read it whole.
        const QByteArray big
            = testMessage(QStringLiteral("big")) + QByteArray(MailTransport::maxLineBytes + 100, 'x') + "\r\n";
        const QList<QByteArray> messages{testMessage(QStringLiteral("m1")), big, testMessage(QStringLiteral("m3"))};
        for (const QByteArray &m : messages)
            m_mailbox.deliver(m);
        const auto client = m_factory.create(m_mailbox.settings(protocol, TlsMode::Implicit));
        client->open();
        QCOMPARE(client->retrieve(1), messages[0]);
        // POP3 must throw MessageTooLargeError naming message 2 and its full delivered size, and
        // the session must still be usable for message 3.
        if (protocol == MailProtocol::Pop3) {
            try {
                client->retrieve(2);
                QFAIL("message 2 should be too large");
            } catch (const MessageTooLargeError &e) {
                QCOMPARE(e.number(), 2);
                QCOMPARE(e.listedSize(), qint64(big.size()));
            }
        } else {
            QVERIFY(client->retrieve(2) == big);
        }
        QCOMPARE(client->retrieve(3), messages[2]);
        client->deleteMessages({1, 3});
        client->close();
        // Only messages 1 and 3 are deleted, so the big message stays on the server.
        QCOMPARE(m_mailbox.subjects(), QStringList{QStringLiteral("big")});
    }

#if QUELT_TEST_IMAP
    // The server shuts down while a fetch sent ahead is out: the message it sent before is still
    // read whole, and the next ones fail with the server's own words.
    void readAheadKeepsWhatCameBeforeTheServerShutDown()
    {
        QList<QByteArray> messages;
        for (int n = 1; n <= 4; ++n) {
            messages << testMessage(QStringLiteral("m%1").arg(n), 2000);
            m_mailbox.deliver(messages.last());
        }
        const auto client = m_factory.create(m_mailbox.settings(protocol, TlsMode::Implicit));
        client->open();
        // With a read-ahead of 1, retrieving message 1 also asks for message 2.
        client->setReadAhead(1);
        QCOMPARE(client->retrieve(1), messages[0]); // asks for 2 as well
        // The kick happens while the request for message 2 is still outstanding, so the server
        // ends the session after sending it.
        m_mailbox.kick();
        QCOMPARE(client->retrieve(2), messages[1]);
        for (int n = 3; n <= 4; ++n) {
            // Messages 3 and 4 were never sent, so each must fail as a lost connection that quotes
            // the server's BYE line.
            const MailError e = errorOf([&] { client->retrieve(n); });
            QCOMPARE(e.kind(), MailErrorKind::ConnectionLost);
            QVERIFY2(e.message().contains(QLatin1String("* BYE Server shutting down.")), qPrintable(e.message()));
        }
        QVERIFY(!client->isOpen());
        // Nothing was deleted, so all four messages remain.
        QCOMPARE(m_mailbox.count(), 4);
    }

    void missingFolderIsReportedWithTheServersWords()
    {
        MailboxSettings s = m_mailbox.settings(protocol, TlsMode::Implicit);
        // Opening must fail with a Protocol error whose message contains the folder name and the
        // server's "exist" wording.
        s.folder = QStringLiteral("NoSuchFolder");
        const auto client = m_factory.create(s);
        const MailError e = errorOf([&] { client->open(); });
        QCOMPARE(e.kind(), MailErrorKind::Protocol);
        QVERIFY2(e.message().contains(QLatin1String("NoSuchFolder")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QLatin1String("exist")), qPrintable(e.message()));
    }
#else
    void droppedSessionDeletesNothing()
    {
        m_mailbox.deliver(testMessage(QStringLiteral("kept")));
        {
            const auto client = m_factory.create(m_mailbox.settings(protocol, TlsMode::Implicit));
            client->open();
            // POP3 removes marked messages only when the session ends with QUIT, so dropping the
            // client without close() must leave the message on the server.
            client->deleteAllCounted();
            // destroyed without close(): no QUIT
        }
        QCOMPARE(m_mailbox.subjects(), QStringList{QStringLiteral("kept")});
    }
#endif

private:
    // All test functions share this one mailbox, which init() clears before each test.
    DovecotMailbox m_mailbox;
    NetworkMailboxClientFactory m_factory;
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_MailboxDovecot)
#include "tst_mailbox_dovecot.moc"

// The pieces of the mail protocols that are pure computation: NTLM against the published test
// vectors, APOP, IMAP strings, folder names and UID sets, and how settings choose the TLS plan.
#include "core/mail/ImapEncoding.h"
#include "core/mail/MailboxSettings.h"
#include "core/mail/Ntlm.h"
#include "core/mail/SecureLogin.h"

#include <QTest>

using namespace quelt::mail;

// Registers the three enums with Qt's meta-type system, which QTest::addColumn and QFETCH need
// before they can carry them as data columns.
Q_DECLARE_METATYPE(quelt::mail::MailProtocol)
Q_DECLARE_METATYPE(quelt::mail::TlsMode)
Q_DECLARE_METATYPE(quelt::mail::ConnectionPlan)

class tst_MailEncoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Derives the NTLMv2 key from password, user and domain, then both responses for a fixed
    // challenge. Time 0 and the fixed client challenge make the responses deterministic, so they
    // can be compared with fixed values.
    void ntlmV2MatchesThePublishedExample()
    {
        // The NTLMv2 example of the NTLM protocol documentation: user "User", domain "Domain",
        // password "Password", time 0, client challenge aa..aa, server challenge 0123456789abcdef,
        // target info NetBIOS domain "Domain" and computer "Server".
        const QByteArray key
            = ntlm::ntowfV2(QStringLiteral("Password"), QStringLiteral("User"), QStringLiteral("Domain"));
        QCOMPARE(key.toHex(), QByteArray("0c868a403bfd7a93a3001ef22ef02e3f"));

        ntlm::Challenge c;
        c.flags = 0xe28a8233;
        c.serverChallenge = QByteArray::fromHex("0123456789abcdef");
        c.targetInfo = QByteArray::fromHex("02000c0044006f006d00610069006e00"
                                           "01000c00530065007200760065007200"
                                           "00000000");
        const QByteArray clientChallenge = QByteArray::fromHex("aaaaaaaaaaaaaaaa");
        const ntlm::Responses r = ntlm::responsesV2(key, c, clientChallenge, 0);
        // The LM response is a 16-byte proof followed by the 8-byte client challenge unchanged,
        // which is why it ends in the aa bytes.
        QCOMPARE(r.lm.toHex(), QByteArray("86c35097ac9cec102554764a57cccc19aaaaaaaaaaaaaaaa"));
        // Only the first 16 bytes of the NT response are compared. The rest repeats the time, the
        // client challenge and the target info fed in above.
        QCOMPARE(r.nt.left(16).toHex(), QByteArray("68cd0ab851e51c96aabc927bebef6a1c"));
    }

    // Four malformed challenges, each of which parseChallenge must reject with std::runtime_error
    // rather than read past or misread the buffer.
    void ntlmChallengeIsCheckedBeforeUse_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("short") << QByteArray("NTLMSSP\0", 8);
        QTest::newRow("wrong signature") << QByteArray(48, 'x');
        // The signature followed by message type 3, padded to 48 bytes: well formed, but not a
        // type-2 challenge.
        QByteArray wrongType("NTLMSSP\0\3\0\0\0", 12);
        wrongType.append(36, '\0');
        QTest::newRow("not a challenge") << wrongType;
        // A 48-byte type-2 header whose target-info fields describe bytes that do not lie inside
        // the message.
        QByteArray outside("NTLMSSP\0\2\0\0\0", 12);
        outside += QByteArray::fromHex("00000000000000000000800000000000000000000000000000000000ff00ff00f0000000");
        QTest::newRow("target info outside") << outside;
    }
    void ntlmChallengeIsCheckedBeforeUse()
    {
        QFETCH(QByteArray, message);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ntlm::parseChallenge(message));
    }

    // Takes the angle-bracket token from the greeting as the timestamp and checks the 32 hex
    // digits of the APOP digest over timestamp and secret. A greeting without a bracketed token,
    // or one without an @, gives an empty timestamp.
    void apopTimestampAndDigest()
    {
        const QByteArray stamp = apopTimestamp("+OK POP3 server ready <1896.697170952@dbc.mtview.ca.us>\r\n");
        QCOMPARE(stamp, QByteArray("<1896.697170952@dbc.mtview.ca.us>"));
        QCOMPARE(apopDigest(stamp, QStringLiteral("tanstaaf")), QByteArray("c4c9334bac560ecc979e58001b3e22fb"));
        QVERIFY(apopTimestamp("+OK POP3 server ready\r\n").isEmpty());
        QVERIFY(apopTimestamp("+OK ready <no-at-sign>\r\n").isEmpty());
    }

    // Each astring goes quoted when its bytes allow, otherwise as a literal. A literal ends the
    // current text with {n}, and the next text starts after it, so here three texts surround two
    // literals.
    void imapStringsAreQuotedOrLiterals()
    {
        ImapCommand c;
        c.text("LOGIN ")
            .astring("a\"b\\c")
            .text(" ")
            .astring("gr\xc3\xbc\xc3\x9f")
            .text(" ")
            .astring("tab\there")
            .text(" ")
            .astring("");
        // The quote and backslash in the first value are escaped inside quotes. The non-ASCII
        // value (6 bytes) and the value with a tab (8 bytes) go as literals {6} and {8}. The empty
        // value is sent as two quotes.
        QCOMPARE(c.texts, (QList<QByteArray>{"LOGIN \"a\\\"b\\\\c\" {6}", " {8}", " \"\""}));
        QCOMPARE(c.literals, (QList<QByteArray>{"gr\xc3\xbc\xc3\x9f", "tab\there"}));
    }

    // Folder names and the bytes sent on the wire in IMAP's modified UTF-7. ASCII passes through,
    // & becomes &-, and other characters become base64 runs between & and -, with a comma in place
    // of slash.
    void folderNamesUseModifiedUtf7_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("ascii") << QStringLiteral("InBox") << QByteArray("InBox");
        QTest::newRow("ampersand") << QStringLiteral("A&B") << QByteArray("A&-B");
        QTest::newRow("rfc example") << QString::fromUtf8(
            "~peter/mail/\xe5\x8f\xb0\xe5\x8c\x97/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e")
                                     << QByteArray("~peter/mail/&U,BTFw-/&ZeVnLIqe-");
        QTest::newRow("umlaut") << QString::fromUtf8("Z\xc3\xa4hler") << QByteArray("Z&AOQ-hler");
    }
    void folderNamesUseModifiedUtf7()
    {
        QFETCH(QString, folder);
        QFETCH(QByteArray, wire);
        QCOMPARE(imapMailboxName(folder), wire);
    }

    void uidSetsAreMergedRanges()
    {
        // Sorted and de-duplicated first: 9,3,4,5,12,13,4 becomes 3,4,5,9,12,13. Consecutive runs
        // then collapse to first:last, giving 3:5, 9 alone and 12:13.
        QCOMPARE(imapSequenceSet({9, 3, 4, 5, 12, 13, 4}), QByteArray("3:5,9,12:13"));
        QCOMPARE(imapSequenceSet({7}), QByteArray("7"));
    }

    // Names match regardless of case (cram-md5 counts). NTLM wins over CRAM-MD5, and CRAM-MD5 wins
    // over DIGEST-MD5. With only PLAIN and LOGIN there is no strong mechanism, so the result is
    // empty.
    void strongestMechanismPrefersNtlm()
    {
        QCOMPARE(strongestMechanism({"PLAIN", "cram-md5", "NTLM"}), QByteArray("NTLM"));
        QCOMPARE(strongestMechanism({"PLAIN", "CRAM-MD5", "DIGEST-MD5"}), QByteArray("CRAM-MD5"));
        QVERIFY(strongestMechanism({"PLAIN", "LOGIN"}).isEmpty());
    }

    // An explicit mode decides alone, whatever the port (None on 995 stays plain). Automatic looks
    // at the port: the protocol's own TLS port gives Implicit and its plain port gives StartTls.
    // Any other port, even the other protocol's TLS port, gives ImplicitElseStartTls.
    void connectionPlanFollowsModeAndPort_data()
    {
        QTest::addColumn<MailProtocol>("protocol");
        QTest::addColumn<TlsMode>("mode");
        QTest::addColumn<int>("port");
        QTest::addColumn<ConnectionPlan>("plan");
        QTest::newRow("none") << MailProtocol::Pop3 << TlsMode::None << 995 << ConnectionPlan::Plain;
        QTest::newRow("starttls") << MailProtocol::Imap << TlsMode::StartTls << 993 << ConnectionPlan::StartTls;
        QTest::newRow("implicit") << MailProtocol::Imap << TlsMode::Implicit << 143 << ConnectionPlan::Implicit;
        QTest::newRow("auto pop3s") << MailProtocol::Pop3 << TlsMode::Automatic << 995 << ConnectionPlan::Implicit;
        QTest::newRow("auto pop3") << MailProtocol::Pop3 << TlsMode::Automatic << 110 << ConnectionPlan::StartTls;
        QTest::newRow("auto imaps") << MailProtocol::Imap << TlsMode::Automatic << 993 << ConnectionPlan::Implicit;
        QTest::newRow("auto imap") << MailProtocol::Imap << TlsMode::Automatic << 143 << ConnectionPlan::StartTls;
        QTest::newRow("auto imap on 995")
            << MailProtocol::Imap << TlsMode::Automatic << 995 << ConnectionPlan::ImplicitElseStartTls;
        QTest::newRow("auto other") << MailProtocol::Pop3 << TlsMode::Automatic << 10110
                                    << ConnectionPlan::ImplicitElseStartTls;
    }
    void connectionPlanFollowsModeAndPort()
    {
        QFETCH(MailProtocol, protocol);
        QFETCH(TlsMode, mode);
        QFETCH(int, port);
        QFETCH(ConnectionPlan, plan);
        QCOMPARE(connectionPlan(protocol, mode, port), plan);
    }

    // The boolean after the folder picks IMAP or POP3, and with it which port argument is used:
    // 110 for the POP3 row, 993 for the IMAP row. The last boolean becomes secureAuthentication.
    void departmentRowsChooseProtocolPortAndTls()
    {
        const MailboxSettings pop
            = MailboxSettings::forDepartment(0, QStringLiteral("mx"), QStringLiteral("box"), QStringLiteral("pw"), 110,
                                             143, QStringLiteral("InBox"), false, true);
        QCOMPARE(pop.protocol, MailProtocol::Pop3);
        QCOMPARE(pop.port, 110);
        QCOMPARE(pop.tls, TlsMode::None);
        QVERIFY(pop.secureAuthentication);
        const MailboxSettings imap
            = MailboxSettings::forDepartment(7, QStringLiteral("mx"), QStringLiteral("box"), QStringLiteral("pw"), 110,
                                             993, QStringLiteral("InBox"), true, false);
        QCOMPARE(imap.protocol, MailProtocol::Imap);
        QCOMPARE(imap.port, 993);
        QCOMPARE(imap.folder, QStringLiteral("InBox"));
        QCOMPARE(imap.tls, TlsMode::Automatic);
        QVERIFY(!imap.secureAuthentication);
    }
};

QTEST_GUILESS_MAIN(tst_MailEncoding)
#include "tst_mailencoding.moc"

// The SMTP sender against a scripted fake server: the exact dialogue, refusals, hang-ups and
// silence at every step, and arguments refused before any connection.
#include "ScriptedSmtpServer.h"
#include "vtl_utility/SmtpSender.h"
#include "vtl_utility/TcpSocket.h"
#include "vtl_utility/vtl_utility.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

using Action = ScriptedSmtpServer::Action;
using S = ScriptedSmtpServer;
// Lets Action values, and lists of them, travel through QTest data columns.
Q_DECLARE_METATYPE(Action)

namespace {

// Limit in milliseconds for each wait of the client; the silence rows each take about this long,
// and the exchange test requires every whole send to finish under 5000 ms.
constexpr int kShortWaitMs = 300;

const char *const kSender = "<meter@copier.test>";
const char *const kRecipient = "<billing@office.test>";
const char *const kSubject = "Meter report";
// The body holds a lone full stop, lines starting with one or two full stops and a bare LF, so the
// dialogue also checks dot-stuffing on the wire.
const char *const kBody = "\r\nTotal 1234\r\n.\r\n.hidden\n..two";

// Steps in the order the exchange runs them. StepCount sizes the tables and, as dialogue's
// default, names no step.
enum Step {
    Greeting,
    Hello,
    MailFrom,
    RcptTo,
    Data,
    Message,
    Quit,
    StepCount
};

// What the client sends at each step, HELO's name shown as <name>.
const QByteArray kCommands[StepCount] = {
    "",
    "HELO <name>\r\n",
    "MAIL FROM: <meter@copier.test>\r\n",
    "RCPT TO: <billing@office.test>\r\n",
    "DATA\r\n",
    "Subject: Meter report\r\n\r\nTotal 1234\r\n..\r\n..hidden\n...two\r\n.\r\n",
    "QUIT\r\n",
};

// The server's accepting reply at each step, indexed by Step.
const QByteArray kReplies[StepCount] = {
    "220 fake.test ready\r\n", "250 fake.test\r\n", "250 sender ok\r\n", "250 recipient ok\r\n",
    "354 go ahead\r\n",        "250 queued\r\n",    "221 bye\r\n",
};

// The server's side of a whole exchange, with `atStep` handled by `instead` (an empty list: the
// server falls silent there).
QList<Action> dialogue(int atStep = StepCount, const QList<Action> &instead = {})
{
    // The server speaks first, so Greeting has no read. Message reads the whole message up to its
    // final full stop, and the other steps read one command line. At atStep, `instead` replaces
    // the reply and the rest of the script is dropped. Example: dialogue(RcptTo, {hangUp}) is send
    // greeting, read, send 250, read, send sender ok, read, hang up.
    QList<Action> script;
    for (int step = Greeting; step < StepCount; ++step) {
        if (step == Message)
            script << S::readMessage();
        else if (step != Greeting)
            script << S::readLine();
        if (step == atStep)
            return script << instead;
        script << S::send(kReplies[step]);
    }
    return script;
}

// All the client sends up to and including the command of `lastStep`.
QByteArray commandsUpTo(int lastStep)
{
    // The Greeting entry is empty, so commandsUpTo(Greeting) is empty: the client sent nothing
    // before the greeting failed.
    QByteArray sent;
    for (int step = Greeting; step <= lastStep; ++step)
        sent += kCommands[step];
    return sent;
}

// The received bytes with the greeting name replaced by <name>, after checking its form: a host
// name or an address literal, never empty.
QByteArray withNameHidden(QByteArray received)
{
    // The HELO name depends on the machine, so it is masked before comparing with kCommands. Only
    // the first line, anchored at the start, is examined. A bad or empty name leaves the bytes
    // unmasked, so the later comparison fails.
    static const QRegularExpression hello(
        QStringLiteral("^HELO ([A-Za-z0-9][A-Za-z0-9.-]*|\\[\\d+\\.\\d+\\.\\d+\\.\\d+\\])\r\n"));
    const auto match = hello.match(QString::fromLatin1(received));
    if (match.hasMatch())
        received.replace(match.capturedStart(1), match.capturedLength(1), "<name>");
    return received;
}

// Every wait uses kShortWaitMs against the scripted server on loopback.
int sendTo(const ScriptedSmtpServer &server, const char *sender = kSender, const char *recipient = kRecipient,
           const char *subject = kSubject, const char *body = kBody)
{
    return vtl::sendMail("127.0.0.1", sender, recipient, subject, body, vtl::SmtpSettings{server.port(), kShortWaitMs});
}

} // namespace

class tst_SmtpSender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exchange_data()
    {
        QTest::addColumn<QList<Action>>("script");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("lastStepSent");

        // lastStepSent is the last step whose command the client sent; commandsUpTo turns it into
        // the expected bytes.
        QTest::newRow("accepted") << dialogue() << 1 << int(Quit);
        // The odd greeting takes the place of the normal first send, and mid(1) appends the full
        // script without that send. Result 1 means the reply is still accepted.
        QTest::newRow("greeting with leading white space")
            << dialogue(Greeting, {S::send(" 220 ready\r\n")}) + dialogue().mid(1) << 1 << int(Quit);

        // QUIT's "refusal" is 250 instead of 221, and it still gives 0, even though the message
        // was already queued.
        const char *const names[StepCount] = {"greeting", "HELO", "MAIL", "RCPT", "DATA", "message", "QUIT"};
        const QByteArray refusals[StepCount] = {"554 no service\r\n",
                                                "501 Syntax: HELO hostname\r\n",
                                                "550 sender refused\r\n",
                                                "550 no such user\r\n",
                                                "503 need RCPT\r\n",
                                                "552 too big\r\n",
                                                "250 ok\r\n"};
        for (int step = Greeting; step < StepCount; ++step) {
            // A refusal or hang-up at a step gives 0, and the client sends nothing after that
            // step's command.
            QTest::addRow("%s refused", names[step]) << dialogue(step, {S::send(refusals[step])}) << 0 << step;
            QTest::addRow("hang-up at %s", names[step]) << dialogue(step, {S::hangUp()}) << 0 << step;
        }
        // An empty replacement leaves the server silent at that step, so the client's wait must
        // run out.
        for (int step : {Greeting, Hello, Message, Quit})
            QTest::addRow("silence at %s", names[step]) << dialogue(step) << 0 << step;

        QTest::newRow("greeting not 220") << dialogue(Greeting, {S::send("250 hello\r\n")}) << 0 << int(Greeting);
        QTest::newRow("greeting without a code")
            << dialogue(Greeting, {S::send("hello there\r\n")}) << 0 << int(Greeting);
        // Without CR LF the greeting never completes, so the client waits out its limit and fails.
        QTest::newRow("greeting without a line end")
            << dialogue(Greeting, {S::send("220 ready")}) << 0 << int(Greeting);
        // The reader takes the first line as the whole greeting; its second line, arriving later,
        // is then read as the answer to HELO.
        QTest::newRow("greeting lines arriving one by one")
            << dialogue(Greeting,
                        {S::send("220-fake.test welcome\r\n"), S::pause(200), S::send("220 fake.test ready\r\n"),
                         S::readLine(), S::send("250 fake.test\r\n")})
            << 0 << int(Hello);
    }
    void exchange()
    {
        QFETCH(QList<Action>, script);
        QFETCH(int, result);
        QFETCH(int, lastStepSent);

        ScriptedSmtpServer server(script);
        QElapsedTimer clock;
        clock.start();
        // Staying under 5000 ms shows that each wait ended at its limit rather than hanging.
        QCOMPARE(sendTo(server), result);
        QVERIFY2(clock.elapsed() < 5000, "a wait outlasted its limit");
        server.finish();
        // The HELO name is masked so the bytes compare equal to the table whatever the host is
        // called.
        QCOMPARE(withNameHidden(server.received()), commandsUpTo(lastStepSent));
    }

    void argumentsRefusedBeforeConnecting_data()
    {
        QTest::addColumn<QByteArray>("sender");
        QTest::addColumn<QByteArray>("recipient");
        QTest::addColumn<QByteArray>("subject");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("result");

        const QByteArray s(kSender), r(kRecipient), j(kSubject), b(kBody);
        // A CR or LF inside any argument, or an argument over its limit, makes sendMail return 0
        // before connecting.
        QTest::newRow("CR in the sender") << QByteArray("<a@x.test>\rRSET") << r << j << b << 0;
        QTest::newRow("LF in the sender") << QByteArray("<a@x.test>\nRSET") << r << j << b << 0;
        QTest::newRow("command in the recipient")
            << s << QByteArray("<b@x.test>\r\nRCPT TO: <c@x.test>") << j << b << 0;
        QTest::newRow("header in the subject") << s << r << QByteArray("Hi\r\nBcc: c@x.test") << b << 0;
        // 1010 bytes plus "MAIL FROM: " and CR LF make 1023. "RCPT TO: " and "Subject: " are two
        // bytes shorter, hence 1012 for those.
        QTest::newRow("sender over 1010") << QByteArray(1011, 's') << r << j << b << 0;
        QTest::newRow("recipient over 1012") << s << QByteArray(1013, 'r') << j << b << 0;
        QTest::newRow("subject over 1012") << s << r << QByteArray(1013, 'j') << b << 0;
        QTest::newRow("body over 1021") << s << r << j << QByteArray(1022, 'b') << 0;
        QTest::newRow("body of 5000") << s << r << j << QByteArray(5000, 'b') << 0;
        // The longest arguments still go out.
        QTest::newRow("longest arguments")
            << QByteArray(1010, 's') << QByteArray(1012, 'r') << QByteArray(1012, 'j') << QByteArray(1021, 'b') << 1;
    }
    void argumentsRefusedBeforeConnecting()
    {
        QFETCH(QByteArray, sender);
        QFETCH(QByteArray, recipient);
        QFETCH(QByteArray, subject);
        QFETCH(QByteArray, body);
        QFETCH(int, result);

        ScriptedSmtpServer server(dialogue());
        QCOMPARE(sendTo(server, sender.constData(), recipient.constData(), subject.constData(), body.constData()),
                 result);
        server.finish();
        // contacted must be true just for the accepted row: refused arguments never reach a
        // connection.
        QCOMPARE(server.contacted(), result == 1);
        if (result == 1) {
            const QByteArray received = server.received();
            QVERIFY(received.contains("MAIL FROM: " + sender + "\r\n"));
            QVERIFY(received.contains("RCPT TO: " + recipient + "\r\n"));
            // The 'b' bodies hold no full stops, so they go out unchanged, followed by the
            // end-of-data line.
            QVERIFY(received.contains("Subject: " + subject + "\r\n" + body + "\r\n.\r\n"));
        }
    }

    void missingArgumentsFail()
    {
        ScriptedSmtpServer server(dialogue());
        // Each of the five pointers is set to nullptr in turn, host included. Every call must give
        // 0 without contacting the server.
        const char *args[5] = {"127.0.0.1", kSender, kRecipient, kSubject, kBody};
        for (int missing = 0; missing < 5; ++missing) {
            const char *given[5];
            for (int i = 0; i < 5; ++i)
                given[i] = i == missing ? nullptr : args[i];
            QCOMPARE(vtl::sendMail(given[0], given[1], given[2], given[3], given[4],
                                   vtl::SmtpSettings{server.port(), kShortWaitMs}),
                     0);
        }
        server.finish();
        QVERIFY(!server.contacted());
    }

    void dotStuffing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("sent");
        // dotStuffed doubles a full stop only at the body's start or right after an LF, whether
        // from CR LF or bare; a lone CR ends no line. Example: "a\n.b" becomes "a\n..b".
        QTest::newRow("empty") << QByteArray("") << QByteArray("");
        QTest::newRow("lone full stop") << QByteArray(".") << QByteArray("..");
        QTest::newRow("first line") << QByteArray("..x") << QByteArray("...x");
        QTest::newRow("after CR LF") << QByteArray("a\r\n.\r\nb") << QByteArray("a\r\n..\r\nb");
        QTest::newRow("after a bare LF") << QByteArray("a\n.b") << QByteArray("a\n..b");
        QTest::newRow("bare CR is no line end") << QByteArray("a\r.b") << QByteArray("a\r.b");
        QTest::newRow("inside a line") << QByteArray("x.y.\r\n") << QByteArray("x.y.\r\n");
    }
    void dotStuffing()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, sent);
        QCOMPARE(QByteArray::fromStdString(vtl::dotStuffed(body.constData())), sent);
    }

    void refusedConnectionFails()
    {
        // Port 0 lets the system pick a free port. It closes when probe goes out of scope, so a
        // connection to it is refused at once.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        QCOMPARE(vtl::sendMail("127.0.0.1", kSender, kRecipient, kSubject, kBody,
                               vtl::SmtpSettings{closedPort, kShortWaitMs}),
                 0);
    }

#ifdef Q_OS_LINUX
    void connectionThatNeverCompletesGivesUp()
    {
        // A listening socket whose queue (backlog 0) is already full: Linux drops further
        // connection requests, so the next connection attempt hangs.
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(listener >= 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        QVERIFY(::listen(listener, 0) == 0);
        QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0);
        const quint16 port = ntohs(address.sin_port);
        // This connection fills the queue and is held until the test ends, so sendMail's own
        // attempt is the one that hangs.
        const vtl::TcpSocket queued = vtl::TcpSocket::connectTo("127.0.0.1", port, 2000);
        QVERIFY(queued.isValid());

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(
            vtl::sendMail("127.0.0.1", kSender, kRecipient, kSubject, kBody, vtl::SmtpSettings{port, kShortWaitMs}), 0);
        // At least the wait limit, less 10 ms of timer slack, must pass. This shows the attempt
        // was abandoned by its timeout, not refused at once.
        QVERIFY(clock.elapsed() >= kShortWaitMs - 10);
        QVERIFY2(clock.elapsed() < 5000, "the connection attempt outlasted its limit");
        ::close(listener);
    }
#endif

    void exportsFailCleanly()
    {
        // The exported SendMail, which takes no settings, gives 0 for a null or empty host, a
        // sender holding CR LF and a body over its limit.
        QCOMPARE(SendMail(nullptr, kSender, kRecipient, kSubject, kBody), 0);
        QCOMPARE(SendMail("", kSender, kRecipient, kSubject, kBody), 0);
        QCOMPARE(SendMail("127.0.0.1", "<a@x.test>\r\nRSET", kRecipient, kSubject, kBody), 0);
        QCOMPARE(SendMail("127.0.0.1", kSender, kRecipient, kSubject, QByteArray(1022, 'b').constData()), 0);
    }
};

QTEST_GUILESS_MAIN(tst_SmtpSender)
#include "tst_smtpsender.moc"

// The real socket transport on loopback: each network failure comes out as its own kind, which is
// what lets the caller tell a time-out from a refusal or an unknown host.
#include "MailErrorCheck.h"

#include "core/mail/SslSocketTransport.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <future>
#include <thread>

using namespace quelt::mail;
using namespace quelt::mail::test;

namespace {

constexpr int shortTimeoutMs = 300;

// A one-connection server on its own thread: it accepts, writes its text and then closes the
// connection or keeps it open for a while.
class OneShotServer
{
public:
    OneShotServer(QByteArray text, bool closeAfterwards)
    {
        std::promise<quint16> port;
        m_port = port.get_future();
        m_thread = std::thread([this, text, closeAfterwards, p = std::move(port)]() mutable {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost);
            p.set_value(server.serverPort());
            if (!server.waitForNewConnection(5000))
                return;
            QTcpSocket *socket = server.nextPendingConnection();
            socket->write(text);
            socket->waitForBytesWritten(1000);
            if (closeAfterwards)
                socket->disconnectFromHost();
            else
                socket->waitForReadyRead(3000); // the client's TLS hello, or nothing
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(3000);
        });
    }
    ~OneShotServer() { m_thread.join(); }
    quint16 port() { return m_port.get(); }

private:
    std::future<quint16> m_port;
    std::thread m_thread;
};

} // namespace

class tst_SslTransport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void silentServerTimesOut_data()
    {
        QTest::addColumn<bool>("implicitTls");
        QTest::newRow("waiting for the greeting") << false;
        QTest::newRow("waiting for the TLS handshake") << true;
    }
    void silentServerTimesOut()
    {
        QFETCH(bool, implicitTls);
        // Listening but never accepting: the system completes the connection, nobody answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        SslSocketTransport t(shortTimeoutMs);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(kindOf([&] {
                     t.connectToServer(QStringLiteral("127.0.0.1"), silent.serverPort(), implicitTls);
                     t.readLine();
                 }),
                 MailErrorKind::Timeout);
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(!t.isConnected());
    }

    void closedPortIsRefused()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        SslSocketTransport t(5000);
        QCOMPARE(kindOf([&] { t.connectToServer(QStringLiteral("127.0.0.1"), port, false); }),
                 MailErrorKind::ConnectionRefused);
    }

    void unknownHostIsNotFound()
    {
        SslSocketTransport t(20000);
        QCOMPARE(kindOf([&] { t.connectToServer(QStringLiteral("no-such-host.invalid"), 110, false); }),
                 MailErrorKind::HostNotFound);
    }

    void plainTextPeerFailsTheTlsHandshake()
    {
        OneShotServer server("+OK plain text here\r\n", false);
        SslSocketTransport t(5000);
        QCOMPARE(kindOf([&] { t.connectToServer(QStringLiteral("127.0.0.1"), server.port(), true); }),
                 MailErrorKind::TlsHandshake);
    }

    // A line longer than the transport reads whole comes in pieces, every one but the last
    // without its line break; what the server sent before it closed is read to the end.
    void linesAreReadAndAnEarlyCloseIsALostConnection()
    {
        const QByteArray longLine = QByteArray(MailTransport::maxLineBytes + 10, 'x') + "\r\n";
        OneShotServer server("+OK one\r\n" + longLine + "bare\nunfinished", true);
        SslSocketTransport t(5000);
        t.connectToServer(QStringLiteral("127.0.0.1"), server.port(), false);
        QVERIFY(!t.isEncrypted());
        QCOMPARE(t.readLine(), QByteArray("+OK one\r\n"));
        QByteArray pieces;
        int count = 0;
        for (QByteArray piece; !piece.endsWith('\n'); pieces += piece, ++count) {
            piece = t.readLine();
            QVERIFY(piece.size() <= MailTransport::maxLineBytes);
        }
        QVERIFY(count >= 2);
        QCOMPARE(pieces.size(), longLine.size());
        QVERIFY(pieces == longLine);
        QCOMPARE(t.readLine(), QByteArray("bare\n"));
        QCOMPARE(kindOf([&] { t.readLine(); }), MailErrorKind::ConnectionLost);
    }
};

QTEST_GUILESS_MAIN(tst_SslTransport)
#include "tst_ssltransport.moc"

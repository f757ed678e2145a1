// The SMTP reply reader against a scripted server: what counts as a complete reply, how much is
// kept, and when reading gives up.
#include "ScriptedSmtpServer.h"
#include "vtl_utility/ReplyReader.h"
#include "vtl_utility/TcpSocket.h"

#include <QElapsedTimer>
#include <QTest>

using Action = ScriptedSmtpServer::Action;
// Registers Action with the meta-type system so that QList<Action> can serve as a QTest data
// column.
Q_DECLARE_METATYPE(Action)

namespace {

// How long readReply waits for more bytes; kept short so that the rows ending in silence finish
// quickly.
constexpr int kShortWaitMs = 300;

} // namespace

class tst_ReplyReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the server's script, the size passed to readReply, the length it should
    // return, and the text left in the buffer up to its first NUL. Per the first four rows, any
    // two-byte pair of CR and LF ends the reply.
    void readsUpToTheFirstLineEnd_data()
    {
        QTest::addColumn<QList<Action>>("script");
        QTest::addColumn<int>("bufferSize");
        QTest::addColumn<int>("expectedLength");
        QTest::addColumn<QByteArray>("expectedText");

        using S = ScriptedSmtpServer;
        QTest::newRow("CR LF") << QList<Action>{S::send("220 ready\r\n")} << 1024 << 11 << QByteArray("220 ready\r\n");
        QTest::newRow("LF CR") << QList<Action>{S::send("220 ready\n\r")} << 1024 << 11 << QByteArray("220 ready\n\r");
        QTest::newRow("LF LF") << QList<Action>{S::send("220 ready\n\n")} << 1024 << 11 << QByteArray("220 ready\n\n");
        QTest::newRow("CR CR") << QList<Action>{S::send("220 ready\r\r")} << 1024 << 11 << QByteArray("220 ready\r\r");
        QTest::newRow("gathered from pieces")
            << QList<Action>{S::send("22"),   S::pause(100), S::send("0 rea"), S::pause(100),
                             S::send("dy\r"), S::pause(100), S::send("\n")}
            << 1024 << 11 << QByteArray("220 ready\r\n");
        QTest::newRow("later lines in the same piece are kept")
            << QList<Action>{S::send("220-first\r\n220 last\r\n")} << 1024 << 21
            << QByteArray("220-first\r\n220 last\r\n");
        // A buffer of 4 holds 3 bytes plus the terminating NUL, so the reply is cut to "220" with
        // length 3; a buffer of 1 has room only for the NUL and gives length 0.
        QTest::newRow("cut to the caller's buffer")
            << QList<Action>{S::send("220 ready\r\n")} << 4 << 3 << QByteArray("220");
        QTest::newRow("buffer of one byte") << QList<Action>{S::send("220 ready\r\n")} << 1 << 0 << QByteArray();
        QTest::newRow("a NUL ends the text")
            << QList<Action>{S::send(QByteArray("220\0junk\r\n", 10))} << 1024 << 3 << QByteArray("220");
        // 1021 bytes plus CR LF make 1023, the most that a 1024-byte buffer holds beside its NUL.
        QTest::newRow("1023 bytes ending in CR LF")
            << QList<Action>{S::send(QByteArray(1021, 'x') + "\r\n")} << 1024 << 1023 << QByteArray(1021, 'x') + "\r\n";
        // The line end would be bytes 1023 and 1024: reading stops after 1023 bytes without it.
        QTest::newRow("line end beyond 1023 bytes")
            << QList<Action>{S::send(QByteArray(1022, 'x') + "\r\n")} << 1024 << 0 << QByteArray();
        // A lone LF is not a line end here, so the hang-up ends the read with nothing returned.
        QTest::newRow("single LF, then closed")
            << QList<Action>{S::send("220 ready\n"), S::hangUp()} << 1024 << 0 << QByteArray();
        QTest::newRow("no line end, then silent") << QList<Action>{S::send("220 ready")} << 1024 << 0 << QByteArray();
        QTest::newRow("closed without a word") << QList<Action>{S::hangUp()} << 1024 << 0 << QByteArray();
    }
    void readsUpToTheFirstLineEnd()
    {
        QFETCH(QList<Action>, script);
        QFETCH(int, bufferSize);
        QFETCH(int, expectedLength);
        QFETCH(QByteArray, expectedText);

        // The server already listens when its constructor returns, so the connection succeeds at
        // once; the script then plays on the server's thread while readReply blocks on this one.
        ScriptedSmtpServer server(script);
        const vtl::TcpSocket socket = vtl::TcpSocket::connectTo("127.0.0.1", server.port(), 2000);
        QVERIFY(socket.isValid());
        // Filling the buffer with '#' makes a missing terminating NUL visible: the comparison
        // below reads up to the first NUL, so for the empty rows the NUL must sit at position 0.
        QByteArray buffer(bufferSize, '#');
        QCOMPARE(vtl::readReply(socket, buffer.data(), bufferSize, kShortWaitMs), expectedLength);
        QCOMPARE(QByteArray(buffer.constData()), expectedText);
    }

    void silenceEndsAfterTheWait()
    {
        // An empty script leaves the server silent with the connection open, so only the wait can
        // end readReply.
        ScriptedSmtpServer server({});
        const vtl::TcpSocket socket = vtl::TcpSocket::connectTo("127.0.0.1", server.port(), 2000);
        QVERIFY(socket.isValid());
        char buffer[vtl::kReplyBufferSize];
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(vtl::readReply(socket, buffer, sizeof buffer, kShortWaitMs), 0);
        // The 10 ms slack allows for timer granularity; the upper bound of ten waits catches a
        // read that waits far longer than asked.
        QVERIFY(clock.elapsed() >= kShortWaitMs - 10);
        QVERIFY(clock.elapsed() < 10 * kShortWaitMs);
    }

    void unusableArguments()
    {
        ScriptedSmtpServer server({ScriptedSmtpServer::send("220 ready\r\n")});
        const vtl::TcpSocket socket = vtl::TcpSocket::connectTo("127.0.0.1", server.port(), 2000);
        QVERIFY(socket.isValid());
        char buffer[16];
        // A default TcpSocket is not connected; this call, and the null buffer and non-positive
        // sizes below, must each give -1.
        QCOMPARE(vtl::readReply(vtl::TcpSocket(), buffer, sizeof buffer, kShortWaitMs), -1);
        QCOMPARE(vtl::readReply(socket, nullptr, sizeof buffer, kShortWaitMs), -1);
        QCOMPARE(vtl::readReply(socket, buffer, 0, kShortWaitMs), -1);
        QCOMPARE(vtl::readReply(socket, buffer, -5, kShortWaitMs), -1);
    }

    // The code is the leading number after any spaces or tabs, and a continuation dash still
    // yields it; text without a number, or a number beyond the int range, counts as no code.
    void replyCode_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("code"); // -1: no number
        QTest::newRow("plain") << QByteArray("250 ok\r\n") << 250;
        QTest::newRow("leading white space") << QByteArray(" \t250 ok\r\n") << 250;
        QTest::newRow("continuation line") << QByteArray("220-more\r\n") << 220;
        QTest::newRow("number only") << QByteArray("354") << 354;
        QTest::newRow("empty") << QByteArray("") << -1;
        QTest::newRow("words") << QByteArray("ready\r\n") << -1;
        QTest::newRow("too large for an int") << QByteArray("99999999999 x") << -1;
    }
    void replyCode()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, code);
        // value_or(-1) maps an empty optional onto the column's -1.
        QCOMPARE(vtl::replyCode(reply.constData()).value_or(-1), code);
    }
};

QTEST_GUILESS_MAIN(tst_ReplyReader)
#include "tst_replyreader.moc"

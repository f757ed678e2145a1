// The SMTP sender against a real, standards-conforming server (Debian's aiosmtpd on 127.0.0.1):
// the message arrives byte for byte as the caller gave it.
#include "LocalSmtpServer.h"
#include "support/TestServices.h"
#include "vtl_utility/SmtpSender.h"

#include <QJsonArray>
#include <QTest>

namespace {

// Limit in milliseconds that sendMail gets through SmtpSettings for each wait on the local server.
constexpr int kWaitMs = 8000;

} // namespace

class tst_SmtpDelivery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // An empty reason means the server is up. Otherwise the whole class fails under CI and is
        // skipped elsewhere.
        const QString why = m_server.start();
        if (!why.isEmpty()) {
            if (quelt::test::underCi())
                QFAIL(qPrintable(why));
            QSKIP(qPrintable(why));
        }
    }

    void deliversTheMessageAsSent_data()
    {
        QTest::addColumn<QByteArray>("subject");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("content");

        // The expected content is "Subject: " plus the subject and CR LF, then the body as given,
        // then CR LF. Here the body's leading CR LF makes the empty line that ends the header.
        QTest::newRow("body after an empty line")
            << QByteArray("Meter report") << QByteArray("\r\nTotal 1234\r\nColour 56")
            << QByteArray("Subject: Meter report\r\n\r\nTotal 1234\r\nColour 56\r\n");
        // The sender doubles full stops at line starts on the wire and the server undoes that, so
        // the stored content shows them single again.
        QTest::newRow("full stops at line starts")
            << QByteArray("Dots") << QByteArray("\r\n.\r\n.hidden\r\n..two\r\nend.")
            << QByteArray("Subject: Dots\r\n\r\n.\r\n.hidden\r\n..two\r\nend.\r\n");
        // Without a leading CR LF, the body's first line joins the header block as a second header
        // line.
        QTest::newRow("body right after the subject line")
            << QByteArray("Header") << QByteArray("X-Note: part of the header")
            << QByteArray("Subject: Header\r\nX-Note: part of the header\r\n");
        QTest::newRow("empty subject and body") << QByteArray() << QByteArray() << QByteArray("Subject: \r\n\r\n");
        // Bytes above 0x7F must pass unchanged; the toLatin1 in the comparison maps the server's
        // JSON text back to the same bytes.
        QTest::newRow("8-bit text") << QByteArray("Z\xE4hler") << QByteArray("\r\nCaf\xE9 \xA7 1")
                                    << QByteArray("Subject: Z\xE4hler\r\n\r\nCaf\xE9 \xA7 1\r\n");
    }
    void deliversTheMessageAsSent()
    {
        QFETCH(QByteArray, subject);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, content);

        // Counting before sending keeps the check independent of what earlier rows stored: exactly
        // one new message must appear.
        const qsizetype before = m_server.messages().size();
        QCOMPARE(vtl::sendMail("127.0.0.1", "<meter@copier.test>", "<billing@office.test>", subject.constData(),
                               body.constData(), vtl::SmtpSettings{m_server.port(), kWaitMs}),
                 1);
        const QList<QJsonObject> messages = m_server.messages();
        QCOMPARE(messages.size(), before + 1);
        const QJsonObject message = messages.last();
        QCOMPARE(message.value(QStringLiteral("content")).toString().toLatin1(), content);
        // The server reports addresses without the angle brackets the caller passed.
        QCOMPARE(message.value(QStringLiteral("mail_from")).toString(), QStringLiteral("meter@copier.test"));
        QCOMPARE(message.value(QStringLiteral("rcpt_tos")).toArray(),
                 QJsonArray{QStringLiteral("billing@office.test")});
        QVERIFY(!message.value(QStringLiteral("helo")).toString().isEmpty());
    }

    void serverRefusalFails()
    {
        // An empty sender gives "MAIL FROM: ", which the server answers with 501.
        const qsizetype before = m_server.messages().size();
        QCOMPARE(vtl::sendMail("127.0.0.1", "", "<billing@office.test>", "Meter report", "\r\nTotal",
                               vtl::SmtpSettings{m_server.port(), kWaitMs}),
                 0);
        // A refused MAIL command must leave no stored message behind.
        QCOMPARE(m_server.messages().size(), before);
    }

private:
    LocalSmtpServer m_server;
};

QTEST_GUILESS_MAIN(tst_SmtpDelivery)
#include "tst_smtpdelivery.moc"

// Fetching meter e-mails over IMAP with TLS from the test Dovecot, against a baseline measured in
// the same run: the plain fetch of the same messages with BODY.PEEK[] over one connection.
//
//   source BASE/env   (scripts/start-test-services BASE)
//   bench_mail [messages]        (default 2000)
//
// The messages (a third each of black-and-white, colour and newer devices, built from the meter
// tests' fixtures) are appended to the INBOX of the mail user mail9, which belongs to this
// benchmark; appending is not timed. The measured run is the mail layer's share of a collection:
// each message fetched and parsed, its attachments decoded into a temporary folder (a new one
// under the system's temporary folder each round, or under QUELT_BENCH_TEMP when set). Writing
// the files can cost more than the rest on a slow disk: the processor seconds are printed too.

#include "MeterEmail.h"

#include "core/mail/MailboxClientFactory.h"
#include "core/mail/MimeMessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSslCertificate>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <stdexcept>

using namespace quelt::mail;
namespace fx = quelt::test::meter;

namespace {

const QString user = QStringLiteral("mail9");

QString env(const char *name)
{
    const QString v = qEnvironmentVariable(name);
    if (v.isEmpty())
        throw std::runtime_error(std::string(name) + " is not set: source the env file of scripts/start-test-services");
    return v;
}

QByteArray meterEmail(int i)
{
    const fx::MeterMessage m = fx::meterMessage(fx::DeviceKind(i % 3), "B" + QByteArray::number(i), 20, i);
    return fx::meterEmail(m, "Copier " + QByteArray::number(i) + " <copier@example.com>",
                          "Meter report " + QByteArray::number(i));
}

// Empties the benchmark's INBOX and appends the messages over one plain connection (LITERAL+).
qint64 fillMailbox(int count)
{
    QProcess::execute(QStringLiteral("doveadm"),
                      {QStringLiteral("-c"), env("QUELT_TEST_DOVEADM_CONF"), QStringLiteral("expunge"),
                       QStringLiteral("-u"), user, QStringLiteral("mailbox"), QStringLiteral("INBOX"),
                       QStringLiteral("all")});
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(env("QUELT_TEST_IMAP_PORT").toInt()));
    if (!s.waitForConnected(10000))
        throw std::runtime_error("cannot connect to the IMAP port");
    const auto expect = [&](const QByteArray &tag) {
        for (;;) {
            while (!s.canReadLine())
                if (!s.waitForReadyRead(60000))
                    throw std::runtime_error("the server did not answer");
            const QByteArray line = s.readLine();
            if (line.startsWith(tag + ' ')) {
                if (!line.startsWith(tag + " OK"))
                    throw std::runtime_error("IMAP: " + line.toStdString());
                return;
            }
        }
    };
    s.write("L LOGIN " + user.toUtf8() + " \"" + env("QUELT_TEST_MAIL_PASSWORD").toUtf8() + "\"\r\n");
    expect("L");
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        const QByteArray m = meterEmail(i);
        bytes += m.size();
        const QByteArray tag = 'A' + QByteArray::number(i);
        s.write(tag + " APPEND INBOX {" + QByteArray::number(m.size()) + "+}\r\n" + m + "\r\n");
        expect(tag);
    }
    s.write("Z LOGOUT\r\n");
    s.waitForBytesWritten(10000);
    return bytes;
}

MailboxSettings settings()
{
    MailboxSettings s;
    s.protocol = MailProtocol::Imap;
    s.server = env("QUELT_TEST_MAIL_HOST");
    s.port = env("QUELT_TEST_IMAPS_PORT").toInt();
    s.userName = user;
    s.password = env("QUELT_TEST_MAIL_PASSWORD");
    s.folder = QStringLiteral("INBOX");
    s.tls = TlsMode::Implicit;
    return s;
}

struct Timing
{
    double wall = 1e9; // seconds
    double cpu = 1e9; // seconds of this process's processor time
    void keepBest(const Timing &t)
    {
        wall = std::min(wall, t.wall);
        cpu = std::min(cpu, t.cpu);
    }
};

// Fetches every message; with a folder, parses each into it.
Timing fetchAll(const MailboxClientFactory &factory, int expected, const QString &folder)
{
    QElapsedTimer clock;
    clock.start();
    const std::clock_t cpuStart = std::clock();
    const auto client = factory.create(settings());
    client->open();
    if (client->messageCount() != expected)
        throw std::runtime_error("unexpected message count");
    qint64 attachments = 0;
    for (int n = 1; n <= client->messageCount(); ++n) {
        const QByteArray raw = client->retrieve(n);
        if (!folder.isEmpty())
            attachments += parseMessageToFolder(raw, folder).attachments.size();
    }
    client->close();
    if (!folder.isEmpty() && attachments < expected * 3)
        throw std::runtime_error("attachments missing");
    return {clock.nsecsElapsed() / 1e9, double(std::clock() - cpuStart) / CLOCKS_PER_SEC};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    try {
        std::printf("appending %d meter e-mails to %s ...\n", count, qPrintable(user));
        const qint64 bytes = fillMailbox(count);
        std::printf("%.1f MB in the mailbox\n", bytes / 1e6);

        const NetworkMailboxClientFactory factory(QSslCertificate::fromPath(env("QUELT_TEST_MAIL_CA")));
        Timing baseline;
        Timing parsed;
        for (int round = 0; round < 2; ++round) { // best of two, alternating
            baseline.keepBest(fetchAll(factory, count, QString()));
            // An empty folder each time, as a collection finds it after the purge of the one before.
            QTemporaryDir temporary(qEnvironmentVariable("QUELT_BENCH_TEMP", QDir::tempPath())
                                    + QStringLiteral("/bench_mail-XXXXXX"));
            parsed.keepBest(fetchAll(factory, count, temporary.path()));
        }
        std::printf("                                                 wall s    cpu s\n");
        std::printf("baseline: fetch with BODY.PEEK[] over IMAP/TLS  %8.3f %8.3f\n", baseline.wall, baseline.cpu);
        std::printf("fetch + MIME parse + attachments written        %8.3f %8.3f\n", parsed.wall, parsed.cpu);
        std::printf("ratio (target for a whole collection: within 2x) %7.2f\n", parsed.wall / baseline.wall);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_mail: %s\n", e.what());
        return 1;
    }
    return 0;
}

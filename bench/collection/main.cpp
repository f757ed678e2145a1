// A department's collection of meter e-mails over IMAP with TLS, against a baseline measured in
// the same run: the plain fetch of the same messages with BODY.PEEK[] over one connection, asking
// for the next messages ahead as the collection does. The same fetch one message at a time is
// printed beside it.
//
//   bench_collection [messages]        (default 2000; run as root: it starts its own services)
//
// It starts PostgreSQL and Dovecot with scripts/start-test-services in a temporary folder (and
// stops them at the end), imports the messages (a third each of black-and-white, colour and newer
// devices, built from the meter tests' fixtures) to the INBOX of mail9, and collects them into a
// SQLite database through the data module. The collection is timed from the connection to the
// end of the fetch: every message retrieved, its attachments written and parsed, its reports
// decoded, listed and staged; the process run is declined (it is not part of the comparison).
// Importing and emptying the temporary folder between rounds are not timed.
//
// The database and the department's temporary folder are made under the system's temporary folder,
// or under QUELT_BENCH_TEMP when set. Writing the attachments (about 130 kB a message) can cost more
// than everything else on a slow disk: the processor seconds are printed too, and a run with
// QUELT_BENCH_TEMP=/dev/shm shows the collection's own share.

#include "MeterEmail.h"

#include "core/collection/EmailCollection.h"
#include "core/collection/ProcessRunner.h"
#include "core/common/Clock.h"
#include "core/common/MessageSink.h"
#include "core/db/SchemaInstaller.h"
#include "core/db/TdmADOQuelt.h"
#include "core/log/MemoryLog.h"
#include "core/mail/MailboxClientFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <stdexcept>

using namespace quelt;
namespace fx = quelt::test::meter;

namespace {

const QString User = QStringLiteral("mail9");

QString env(const char *name)
{
    const QString v = qEnvironmentVariable(name);
    if (v.isEmpty())
        throw std::runtime_error(std::string(name) + " is not set");
    return v;
}

// The test services in a folder of their own, for the length of the run.
class Services
{
public:
    Services()
    {
        if (!m_base.isValid())
            throw std::runtime_error("no temporary folder");
        run(QStringLiteral("start-test-services"));
        m_started = true;
        QFile file(m_base.filePath(QStringLiteral("env")));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("start-test-services wrote no env file");
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QByteArray assignment = line.trimmed().mid(line.startsWith("export ") ? 7 : 0);
            const qsizetype equals = assignment.indexOf('=');
            if (equals > 0)
                qputenv(assignment.left(equals).constData(), assignment.mid(equals + 1));
        }
    }
    ~Services()
    {
        if (m_started)
            run(QStringLiteral("stop-test-services"));
    }

private:
    void run(const QString &script) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(QUELT_SOURCE_DIR "/scripts/") + script, {m_base.path()});
        if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw std::runtime_error((script + QStringLiteral(" failed (it needs root)")).toStdString());
    }

    QTemporaryDir m_base;
    bool m_started = false;
};

QByteArray meterEmail(int i)
{
    const QByteArray n = QByteArray::number(i);
    return fx::meterEmail(fx::meterMessage(fx::DeviceKind(i % 3), "B" + n, 20, i),
                          "Copier " + n + " <copier@example.com>", "Meter report " + n);
}

// Puts the messages into the INBOX at once: written as one mbox file, imported with doveadm.
qint64 fillMailbox(int count, const QString &scratch)
{
    // doveadm reads (and locks) the file as the mail user.
    const QString folder = QDir(scratch).filePath(QStringLiteral("mbox"));
    QDir().mkpath(folder);
    const auto everybody = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QFile::setPermissions(scratch, everybody);
    QFile::setPermissions(folder, everybody);
    QFile mbox(QDir(folder).filePath(QStringLiteral("inbox")));
    if (!mbox.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the mbox file");
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        QByteArray m = meterEmail(i);
        bytes += m.size();
        m.replace("\r\nFrom ", "\r\n>From "); // mbox quoting (the messages have no such line)
        mbox.write("From copier@example.com Thu Jan  1 00:00:00 2009\r\n" + m + "\r\n");
    }
    mbox.close();
    mbox.setPermissions(mbox.permissions() | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                        | QFileDevice::WriteOther);

    QProcess doveadm;
    doveadm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    doveadm.start(QStringLiteral("doveadm"),
                  {QStringLiteral("-c"), env("QUELT_TEST_DOVEADM_CONF"), QStringLiteral("import"), QStringLiteral("-u"),
                   User, QStringLiteral("mbox:%1:INBOX=%2").arg(folder, mbox.fileName()), QString(),
                   QStringLiteral("all")});
    if (!doveadm.waitForFinished(600000) || doveadm.exitStatus() != QProcess::NormalExit || doveadm.exitCode() != 0)
        throw std::runtime_error("doveadm import failed");
    return bytes;
}

// Declines every question: the process run is not part of the comparison.
class Decline : public MessageSink
{
public:
    int message(const QString &text, MsgDlgType type, MsgDlgButtons buttons) override
    {
        if (type == MsgDlgType::mtError)
            throw std::runtime_error("the collection reported: " + text.toStdString());
        return (buttons & mbNo) ? mrNo : mrOk;
    }
};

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

class Stopwatch
{
public:
    Stopwatch()
        : m_cpu(std::clock())
    {
        m_wall.start();
    }
    Timing elapsed() const { return {m_wall.nsecsElapsed() / 1e9, double(std::clock() - m_cpu) / CLOCKS_PER_SEC}; }

private:
    QElapsedTimer m_wall;
    std::clock_t m_cpu;
};

// The department's mailbox as the collection reaches it: IMAP with UseSSL on the IMAPS port.
mail::MailboxSettings mailbox()
{
    return mail::MailboxSettings::forDepartment(1, env("QUELT_TEST_MAIL_HOST"), User, env("QUELT_TEST_MAIL_PASSWORD"),
                                                110, env("QUELT_TEST_IMAPS_PORT").toInt(), QStringLiteral("INBOX"),
                                                true, false);
}

// The raw fetch, with the collection's read-ahead (or without, readAhead 0).
Timing plainFetch(const mail::MailboxClientFactory &factory, int expected, int readAhead)
{
    const Stopwatch watch;
    const auto client = factory.create(mailbox());
    client->open();
    client->setReadAhead(readAhead);
    if (client->messageCount() != expected)
        throw std::runtime_error("unexpected message count");
    qint64 bytes = 0;
    for (int n = 1; n <= client->messageCount(); ++n)
        bytes += client->retrieve(n).size();
    client->close();
    if (bytes == 0)
        throw std::runtime_error("nothing fetched");
    return watch.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    try {
        std::printf("starting the test services ...\n");
        const Services services;
        std::printf("importing %d meter e-mails to %s ...\n", count, qPrintable(User));
        QTemporaryDir scratch;
        const qint64 bytes = fillMailbox(count, scratch.path());
        std::printf("%.1f MB in the mailbox\n", bytes / 1e6);

        // The program's database (SQLite) and a department on the mailbox.
        QTemporaryDir program(qEnvironmentVariable("QUELT_BENCH_TEMP", QDir::tempPath())
                              + QStringLiteral("/bench_collection-XXXXXX"));
        if (!program.isValid())
            throw std::runtime_error("cannot make the program folder");
        const QString temporary = program.filePath(QStringLiteral("Temporary"));
        QDir().mkpath(temporary);
        QFile ini(program.filePath(QStringLiteral("QueltDB.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write QueltDB.ini");
        ini.write("[QueltDatabase]\r\nDriver=SQLite\r\nDatabaseName="
                  + program.filePath(QStringLiteral("quelt.db")).toUtf8() + "\r\n");
        ini.close();
        db::SchemaInstaller::installForSettings(ini.fileName());
        db::TdmADOQuelt dm(nullptr, QStringLiteral("bench"));
        dm.setProgramFolder(program.path() + QLatin1Char('/'));
        if (!dm.ConnectDatabase())
            throw std::runtime_error(dm.connectionFailureText().toStdString());
        QSqlRecord department = dm.newDepartmentRecord();
        const mail::MailboxSettings m = mailbox();
        department.setValue(QStringLiteral("Name"), QStringLiteral("Bench"));
        department.setValue(QStringLiteral("MailType"), 1);
        department.setValue(QStringLiteral("MailServer"), m.server);
        department.setValue(QStringLiteral("MailBoxID"), m.userName);
        department.setValue(QStringLiteral("Password"), m.password);
        department.setValue(QStringLiteral("ImapPort"), m.port);
        department.setValue(QStringLiteral("IMAPFolder"), m.folder);
        department.setValue(QStringLiteral("UseSSL"), true);
        department.setValue(QStringLiteral("TemporaryDirectory"), temporary);
        department.setValue(QStringLiteral("AutoArchive"), false);
        department.setValue(QStringLiteral("AutoPurge"), false);
        department.setValue(QStringLiteral("DeleteOnRead"), false);
        dm.postDepartment(department);

        const mail::NetworkMailboxClientFactory factory(QSslCertificate::fromPath(env("QUELT_TEST_MAIL_CA")));
        Decline messages;
        MemoryLog log;
        collection::CollectionObserver observer;
        meter::SerialNumberMatched matched;
        collection::DataModuleProcessRunner processRun(dm, messages, SystemClock::instance(), matched, nullptr);

        Timing baseline;
        Timing oneByOne;
        Timing collected;
        int staged = 0;
        for (int round = 0; round < 2; ++round) { // best of two, alternating
            oneByOne.keepBest(plainFetch(factory, count, 0));
            baseline.keepBest(plainFetch(factory, count, collection::EmailCollection::ReadAhead));

            // As the collection finds the folder after the purge of the one before.
            for (const QString &name : QDir(temporary).entryList(QDir::Files))
                QFile::remove(QDir(temporary).filePath(name));
            collection::EmailCollection collection(
                {dm, factory, messages, log, SystemClock::instance(), processRun, observer, matched});
            const Stopwatch watch;
            if (!collection.ConnectToServer() || collection.messageCount() != count)
                throw std::runtime_error("the collection did not count the messages");
            collection.run(false);
            collection.DisconnectFromServer();
            collected.keepBest(watch.elapsed());

            if (collection.processed() || collection.collected().size() != count)
                throw std::runtime_error("the collection did not take every message");
            QSqlQuery q(dm.database());
            q.exec(QStringLiteral("SELECT COUNT(*) FROM InputData"));
            staged = q.next() ? q.value(0).toInt() : 0;
        }
        std::printf("%d account rows staged per run\n", staged);
        std::printf("                                                      wall s    cpu s\n");
        std::printf("fetch with BODY.PEEK[], one message at a time       %8.3f %8.3f\n", oneByOne.wall, oneByOne.cpu);
        std::printf("baseline: fetch with BODY.PEEK[] over IMAP/TLS,      %8.3f %8.3f\n", baseline.wall, baseline.cpu);
        std::printf("  %d messages asked for ahead as the collection does\n", collection::EmailCollection::ReadAhead);
        std::printf("collection: fetch, parse, decode, list and stage     %8.3f %8.3f\n", collected.wall,
                    collected.cpu);
        std::printf("ratio (target: within 2x)                            %8.2f\n", collected.wall / baseline.wall);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_collection: %s\n", e.what());
        return 1;
    }
    return 0;
}

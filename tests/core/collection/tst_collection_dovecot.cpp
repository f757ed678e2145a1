// The collection against the test Dovecot (users mail7 and mail8): meter e-mails delivered with
// doveadm, collected over POP3 and IMAP, plain, with STARTTLS and with implicit TLS, through the
// real process run into staged rows and totals; what stays in the mailbox and what goes.

#include "CollectionFixture.h"
#include "MeterMails.h"

#include "core/mail/DovecotMailbox.h"
#include "core/mail/MailTransport.h"
#include "core/texts/TextCatalogue.h"

#include <QDir>
#include <QTcpServer>
#include <QTest>

using namespace quelt;
using namespace quelt::collection;
using namespace quelt::collection::test;
using quelt::mail::test::DovecotMailbox;

namespace {

// Every host, password and port a department gets comes through this one reader, so no test here
// names a server itself.
QString env(const char *name)
{
    return quelt::test::serviceVariable(name);
}

// A department on a Dovecot user; securePort picks the POP3S/IMAPS port.
DepartmentSetup dovecotDepartment(const QString &name, const QString &user, bool imap, bool useSsl, bool securePort,
                                  bool useSpa)
{
    DepartmentSetup s;
    s.name = name;
    // mailType 1 selects IMAP and 0 selects POP3, as the imap flag chooses.
    s.mailType = imap ? 1 : 0;
    s.server = env("QUELT_TEST_MAIL_HOST");
    s.mailbox = user;
    s.password = env("QUELT_TEST_MAIL_PASSWORD");
    // Both ports are filled whichever protocol mailType picks, so only mailType differs between
    // the POP3 and IMAP rows; securePort chooses the variable pair, for example
    // QUELT_TEST_POP3S_PORT and QUELT_TEST_IMAPS_PORT when it is true.
    s.popPort = env(securePort ? "QUELT_TEST_POP3S_PORT" : "QUELT_TEST_POP3_PORT").toInt();
    s.imapPort = env(securePort ? "QUELT_TEST_IMAPS_PORT" : "QUELT_TEST_IMAP_PORT").toInt();
    // With securePort false, useSsl true gives the STARTTLS rows of collectEndToEnd_data; with
    // both true it gives the implicit-TLS rows; useSsl false is plain.
    s.useSsl = useSsl;
    s.useSpa = useSpa;
    return s;
}

// A port on 127.0.0.1 where nothing listens.
int closedPort()
{
    // listen with no port asks the system for a free one, and the server closes when it leaves
    // scope on return, so the returned number names a port with no listener.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// The column "imap" with a row for each protocol.
void protocolRows()
{
    // Shared by the data functions of the tests that run once over POP3 and once over IMAP with
    // nothing else changed.
    QTest::addColumn<bool>("imap");
    QTest::newRow("pop3") << false;
    QTest::newRow("imap") << true;
}

// The user's INBOX emptied, then "Meter 1" of a black-and-white and "Meter 2" of a colour device.
DovecotMailbox mailboxWithTwoMeterMails(const QString &user)
{
    const DovecotMailbox box(user);
    // Clearing first matters because mail8 is used by several tests, so messages left by one would
    // change the counts of the next.
    box.clear();
    box.deliver(meterMail(fx::DeviceKind::BlackAndWhite, "SERBW1", 1, "Meter 1"));
    box.deliver(meterMail(fx::DeviceKind::Colour, "SERC2", 2, "Meter 2"));
    // The box is returned by value; it is used only through its user name and its methods
    // afterwards.
    return box;
}

// Each test calls this after its QFETCHes and before any mailbox is touched, guarding on the
// Dovecot configuration variable.
#define REQUIRE_SERVICES() QUELT_REQUIRE_SERVICE("QUELT_TEST_DOVEADM_CONF", "Dovecot")

} // namespace

// Each test empties the Dovecot user it works on before delivering, then runs one EmailCollection
// from CollectionFixture through connect, run and disconnect, and checks messages, log lines,
// database counts, the mailbox and the archive folder.
class tst_CollectionDovecot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void collectEndToEnd_data();
    void collectEndToEnd();
    void messageDeliveredDuringTheRunSurvives_data();
    void messageDeliveredDuringTheRunSurvives();
    void aMessageTooLargeToReadDoesNotStopTheRun_data();
    void aMessageTooLargeToReadDoesNotStopTheRun();
    void aMessageStaysUntilTheArchiveHoldsItsCopies_data();
    void aMessageStaysUntilTheArchiveHoldsItsCopies();
    void connectionRefused_data();
    void connectionRefused();
    void collectAllDepartments();

private:
    // Built once from the test CA and lent to every collection; only the "ca" row of
    // connectionRefused swaps in a factory with an unrelated CA so the certificate check fails.
    const mail::NetworkMailboxClientFactory m_mailboxes{DovecotMailbox::testCa()};
};

void tst_CollectionDovecot::collectEndToEnd_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("imap");
    QTest::addColumn<bool>("useSsl");
    QTest::addColumn<bool>("securePort");
    QTest::addColumn<bool>("useSpa");

    const QString sqlite = QStringLiteral("QSQLITE");
    // useSsl false is plain, useSsl true with securePort false is STARTTLS, both true is implicit
    // TLS; useSpa turns on the secure log-in; only the last row changes the engine, to PostgreSQL,
    // keeping the implicit-TLS IMAP setup.
    QTest::newRow("pop3, plain") << sqlite << false << false << false << false;
    QTest::newRow("pop3, starttls, secure log-in") << sqlite << false << true << false << true;
    QTest::newRow("pop3, implicit tls") << sqlite << false << true << true << false;
    QTest::newRow("imap, plain, secure log-in") << sqlite << true << false << false << true;
    QTest::newRow("imap, starttls") << sqlite << true << true << false << false;
    QTest::newRow("imap, implicit tls") << sqlite << true << true << true << false;
    QTest::newRow("imap, implicit tls, postgresql") << QStringLiteral("QPSQL") << true << true << true << false;
}

void tst_CollectionDovecot::collectEndToEnd()
{
    QFETCH(QString, engine);
    QFETCH(bool, imap);
    QFETCH(bool, useSsl);
    QFETCH(bool, securePort);
    QFETCH(bool, useSpa);
    REQUIRE_SERVICES();

    const DovecotMailbox box(QStringLiteral("mail7"));
    box.clear();
    box.deliver(meterMail(fx::DeviceKind::BlackAndWhite, "SERBW1", 1, "Meter 1"));
    box.deliver(meterMail(fx::DeviceKind::Colour, "SERC2", 2, "Meter 2"));
    // badDateMail gives the one report that fails: afterwards it is the one log line and the one
    // message left in the mailbox, while the other three are collected.
    box.deliver(badDateMail("SERBAD3", "Meter 3"));
    // A Newer device makes the third machine, so three kinds of device reach the totals.
    box.deliver(meterMail(fx::DeviceKind::Newer, "SERN4", 4, "Meter 4"));

    QUELT_TEST_DATABASE(tdb, engine);
    CollectionFixture f(tdb);
    QVERIFY2(f.connect(), qPrintable(f.error()));
    const int department = f.addDepartment(
        dovecotDepartment(QStringLiteral("Head Office"), box.user(), imap, useSsl, securePort, useSpa));

    EmailCollection &c = f.collection(m_mailboxes, true);
    QVERIFY2(c.ConnectToServer(), qPrintable(f.messages.errors.join('|')));
    // messageCount is taken right after connecting, before the run, so it counts all four
    // messages, the failing one included.
    QCOMPARE(c.messageCount(), 4);
    c.run(false);
    c.DisconnectFromServer();

    QCOMPARE(f.messages.errors, QStringList());
    QCOMPARE(f.messages.questions.size(), 2); // one failed report, then whether to process
    QVERIFY(c.processSucceeded());
    QCOMPARE(f.log.lines.size(), 1);
    // The single log line names the failing message by its subject and the report type, R01, that
    // could not be read.
    QVERIFY(f.log.lines[0].endsWith(QLatin1String("SUBJECT:  Meter 3, ERROR: R01 data.")));

    // Staged and folded into totals: three devices, three account codes each. The run's staged
    // rows went with it.
    QCOMPARE(f.count("InputData"), 0);
    // Both staging tables are empty again after the run, for machines as for account codes.
    QCOMPARE(f.count("MachineInputData"), 0);
    const QString ofDepartment = QStringLiteral("DepartmentID = %1").arg(department);
    QCOMPARE(f.count("Machines", ofDepartment), 3);
    // Nine Clicks rows come from the three machines times three account codes; MachineClicks holds
    // one row per machine, so three.
    QCOMPARE(f.count("Clicks", ofDepartment), 9);
    QCOMPARE(f.count("MachineClicks", ofDepartment), 3);
    // The CumulativeTotalBW and DateLastCollected conditions check that each of the nine rows got
    // a total and a collection date, not merely that the rows exist.
    QCOMPARE(f.count("Clicks", ofDepartment + " AND CumulativeTotalBW > 0 AND DateLastCollected IS NOT NULL"), 9);
    QCOMPARE(f.count("MachineClicks", ofDepartment + " AND DateLastCollected IS NOT NULL"), 3);
    QCOMPARE(f.dmObserver.lines.size(), 8); // "Starting Process " ... "Ending RefreshMasters "
    // The first progress position reported during processing is 0.
    QCOMPARE(f.dmObserver.progress.positions.value(0), 0);

    // The message whose report failed stays, unread; the others are gone; the copies archived.
    QCOMPARE(box.subjects(), QStringList{QStringLiteral("Meter 3")});
    // Only the IMAP run checks flags; flags().value(0) is the flags of the one message left, which
    // must lack \Seen.
    if (imap)
        QVERIFY2(!box.flags().value(0).contains(QLatin1String("\\Seen")), qPrintable(box.flags().join('|')));
    QCOMPARE(CollectionFixture::files(f.archiveFolder(department)).size(), 5); // R01, R06, R08, R08, R07
    // The temporary folder of the department is empty once the run ends.
    QCOMPARE(CollectionFixture::files(f.temporaryFolder(department)), QStringList());
}

void tst_CollectionDovecot::messageDeliveredDuringTheRunSurvives_data()
{
    protocolRows();
}

void tst_CollectionDovecot::messageDeliveredDuringTheRunSurvives()
{
    QFETCH(bool, imap);
    REQUIRE_SERVICES();

    // Two meter mails on mail8, so messageCount is 2 before the late one arrives.
    const DovecotMailbox box = mailboxWithTwoMeterMails(QStringLiteral("mail8"));

    QUELT_TEST_DATABASE(tdb, QStringLiteral("QSQLITE"));
    CollectionFixture f(tdb);
    QVERIFY2(f.connect(), qPrintable(f.error()));
    f.addDepartment(dovecotDepartment(QStringLiteral("Head Office"), box.user(), imap, true, true, false));
    // Arrives while the user is asked whether to process.
    f.messages.onQuestion
        = [&](const QString &) { box.deliver(meterMail(fx::DeviceKind::BlackAndWhite, "SERBW9", 9, "Late")); };

    EmailCollection &c = f.collection(m_mailboxes, true);
    QVERIFY2(c.ConnectToServer(), qPrintable(f.messages.errors.join('|')));
    QCOMPARE(c.messageCount(), 2);
    c.run(false);
    c.DisconnectFromServer();

    QCOMPARE(f.messages.errors, QStringList());
    // Exactly one question is asked, so the late message is delivered exactly once.
    QCOMPARE(f.messages.questions, QStringList{tx(130)});
    // Meter 1 and Meter 2 are deleted; the message that arrived during the run stays untouched.
    QCOMPARE(box.subjects(), QStringList{QStringLiteral("Late")});
}

void tst_CollectionDovecot::aMessageTooLargeToReadDoesNotStopTheRun_data()
{
    protocolRows();
}

// A message with a line longer than the transport reads whole, between two meter e-mails: POP3
// reads past it, names it with its size and leaves it in the mailbox; IMAP takes it whole (it holds
// no report, so it goes). Either way the e-mail after it is collected and deleted.
void tst_CollectionDovecot::aMessageTooLargeToReadDoesNotStopTheRun()
{
    QFETCH(bool, imap);
    REQUIRE_SERVICES();

    const DovecotMailbox box(QStringLiteral("mail8"));
    box.clear();
    // The body line is mail::MailTransport::maxLineBytes + 100 bytes of 'x', so it is longer than
    // the transport takes in one line.
    const QByteArray big = "From: Big <big@example.com>\r\nSubject: Big\r\nMIME-Version: 1.0\r\n"
                           "Content-Type: text/plain\r\n\r\n"
        + QByteArray(mail::MailTransport::maxLineBytes + 100, 'x') + "\r\n";
    // Order matters: the big message is number 2, between two meter mails, so the test sees
    // whether the run goes on past it.
    box.deliver(meterMail(fx::DeviceKind::BlackAndWhite, "SERBW1", 1, "Meter 1"));
    box.deliver(big);
    box.deliver(meterMail(fx::DeviceKind::Colour, "SERC3", 3, "Meter 3"));

    QUELT_TEST_DATABASE(tdb, QStringLiteral("QSQLITE"));
    CollectionFixture f(tdb);
    QVERIFY2(f.connect(), qPrintable(f.error()));
    f.addDepartment(dovecotDepartment(QStringLiteral("Head Office"), box.user(), imap, true, true, false));

    EmailCollection &c = f.collection(m_mailboxes, true);
    QVERIFY2(c.ConnectToServer(), qPrintable(f.messages.errors.join('|')));
    c.run(false);
    c.DisconnectFromServer();

    const QList<CollectedMessage> &m = c.collected();
    // collected() holds all three messages, the big one included; m[2] is Meter 3, after the big
    // one, and it has decoded report copies.
    QCOMPARE(m.size(), 3);
    QVERIFY(!m[2].decodedCopies.isEmpty());
    QVERIFY(c.processSucceeded());
    if (imap) {
        QCOMPARE(f.messages.errors, QStringList());
        QCOMPARE(box.count(), 0);
    } else {
        // tx(520) is filled with the message number, 2, and big.size(), the byte count delivered,
        // after tx(122) and a newline.
        QCOMPARE(f.messages.errors, QStringList{tx(122) + "\n" + tx(520).arg(2).arg(big.size())});
        // The row of the big message carries tx(122) as its status.
        QCOMPARE(m[1].row.status, tx(122));
        QCOMPARE(f.log.lines.size(), 1);
        // Over POP3 only Big stays; both meter mails are gone.
        QCOMPARE(box.subjects(), QStringList{QStringLiteral("Big")});
    }
}

void tst_CollectionDovecot::aMessageStaysUntilTheArchiveHoldsItsCopies_data()
{
    protocolRows();
}

// The archive folder is missing: the readings are processed, but every message with report copies
// stays in the mailbox (and the user is told which) until a run archives them.
void tst_CollectionDovecot::aMessageStaysUntilTheArchiveHoldsItsCopies()
{
    QFETCH(bool, imap);
    REQUIRE_SERVICES();

    const DovecotMailbox box = mailboxWithTwoMeterMails(QStringLiteral("mail8"));

    QUELT_TEST_DATABASE(tdb, QStringLiteral("QSQLITE"));
    CollectionFixture f(tdb);
    QVERIFY2(f.connect(), qPrintable(f.error()));
    DepartmentSetup setup = dovecotDepartment(QStringLiteral("Head Office"), box.user(), imap, true, true, false);
    // A path under the fixture's folder that is never created, so placing the report copies in the
    // archive fails.
    setup.archiveDirectory = f.dir.filePath(QStringLiteral("NoArchive"));
    f.addDepartment(setup);

    EmailCollection &c = f.collection(m_mailboxes, true);
    QVERIFY2(c.ConnectToServer(), qPrintable(f.messages.errors.join('|')));
    c.run(false);
    c.DisconnectFromServer();

    QVERIFY(c.processSucceeded());
    // Two errors are reported; the second is checked only by its start, tx(522), a newline, then
    // tx(523) filled with 1 and an empty string.
    QCOMPARE(f.messages.errors.size(), 2);
    QVERIFY2(f.messages.errors[1].startsWith(tx(522) + "\n" + tx(523).arg(1).arg(QString())),
             qPrintable(f.messages.errors[1]));
    // Both meter mails stay, since their copies were not archived, although processSucceeded is
    // true.
    QCOMPARE(box.subjects(), (QStringList{QStringLiteral("Meter 1"), QStringLiteral("Meter 2")}));
    // The next run, with its archive, takes them.
    QVERIFY(QDir().mkpath(setup.archiveDirectory));
    f.messages.errors.clear();
    // The same EmailCollection connects and runs again; with the folder now present the archive
    // takes the copies and the messages are deleted.
    QVERIFY(c.ConnectToServer());
    c.run(false);
    c.DisconnectFromServer();
    QCOMPARE(f.messages.errors, QStringList());
    QCOMPARE(box.count(), 0);
    // Three files land in the new archive folder from the two meter mails.
    QCOMPARE(CollectionFixture::files(setup.archiveDirectory).size(), 3);
}

void tst_CollectionDovecot::connectionRefused_data()
{
    QTest::addColumn<bool>("imap");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("expected");
    // An empty detail passes any message, since every string contains the empty string.
    QTest::addColumn<QString>("detail"); // what the message says about the cause

    // Every problem is tried over both protocols, with the protocol at the start of the row name.
    for (bool imap : {false, true}) {
        const char *p = imap ? "imap" : "pop3";
        // Every failing row expects tx(116) followed by a newline at the start of the error, and a
        // detail somewhere in it.
        QTest::addRow("%s: wrong password", p) << imap << "password" << tx(116) + "\n"
                                               << "Authentication failed";
        QTest::addRow("%s: secure log-in, wrong password", p) << imap << "spa" << tx(116) + "\n"
                                                              << "CRAM-MD5";
        QTest::addRow("%s: unknown CA", p) << imap << "ca" << tx(116) + "\n"
                                           << "certificate";
        QTest::addRow("%s: wrong host name", p) << imap << "host" << tx(116) + "\n"
                                                << "host name";
        // A closed port gives tx(218) with no detail.
        QTest::addRow("%s: nothing listens", p) << imap << "port" << tx(218) << "";
    }
    // The folder row is IMAP only.
    QTest::newRow("imap: no such folder") << true << "folder" << tx(116) + "\n"
                                          << "NoSuchFolder";
    // The empty-mailbox row names no problem: connecting succeeds, expected is empty and the
    // observer sees a count of 0.
    QTest::newRow("empty mailbox") << true << "" << QString() << "";
}

void tst_CollectionDovecot::connectionRefused()
{
    QFETCH(bool, imap);
    QFETCH(QString, problem);
    QFETCH(QString, expected);
    QFETCH(QString, detail);
    REQUIRE_SERVICES();

    const DovecotMailbox box(QStringLiteral("mail8"));
    box.clear();

    QUELT_TEST_DATABASE(tdb, QStringLiteral("QSQLITE"));
    CollectionFixture f(tdb);
    QVERIFY2(f.connect(), qPrintable(f.error()));
    // Each row changes one setting of an otherwise working implicit-TLS department; useSpa is on
    // only for the "spa" row, so its wrong password goes through the secure log-in.
    DepartmentSetup s
        = dovecotDepartment(QStringLiteral("Head Office"), box.user(), imap, true, true, problem == "spa");
    const QString wrongPassword = QStringLiteral("wrong-secret-77");
    if (problem == QLatin1String("password") || problem == QLatin1String("spa"))
        s.password = wrongPassword;
    else if (problem == QLatin1String("host"))
        s.server = QStringLiteral("127.0.0.1"); // the certificate names localhost only
    else if (problem == QLatin1String("port"))
        s.popPort = s.imapPort = closedPort();
    else if (problem == QLatin1String("folder"))
        s.imapFolder = QStringLiteral("NoSuchFolder");
    f.addDepartment(s);

    const mail::NetworkMailboxClientFactory unrelated(DovecotMailbox::unrelatedCa());
    // Only the "ca" row uses the factory that trusts an unrelated CA.
    EmailCollection &c = f.collection(problem == QLatin1String("ca") ? unrelated : m_mailboxes, true);
    const bool connected = c.ConnectToServer();
    // Connecting succeeds exactly when no error text is expected, and in no row are messages
    // counted.
    QCOMPARE(connected, expected.isEmpty());
    QCOMPARE(c.messageCount(), 0);
    if (connected) {
        // The observer saw one count, 0, for the empty mailbox.
        QCOMPARE(f.observer.counts, QList<int>{0});
        c.DisconnectFromServer();
        return;
    }
    QCOMPARE(f.messages.errors.size(), 1);
    QVERIFY2(f.messages.errors[0].startsWith(expected), qPrintable(f.messages.errors[0]));
    QVERIFY2(f.messages.errors[0].contains(detail), qPrintable(f.messages.errors[0]));
    // Neither the wrong password nor the real one may appear in the message shown to the user.
    QVERIFY(!f.messages.errors[0].contains(wrongPassword));
    QVERIFY(!f.messages.errors[0].contains(env("QUELT_TEST_MAIL_PASSWORD")));
}

void tst_CollectionDovecot::collectAllDepartments()
{
    REQUIRE_SERVICES();
    const DovecotMailbox north(QStringLiteral("mail7"));
    const DovecotMailbox south(QStringLiteral("mail8"));
    north.clear();
    south.clear();
    north.deliver(meterMail(fx::DeviceKind::BlackAndWhite, "SERN1", 1, "North 1"));
    north.deliver(meterMail(fx::DeviceKind::Colour, "SERN2", 2, "North 2"));

    QUELT_TEST_DATABASE(tdb, QStringLiteral("QSQLITE"));
    CollectionFixture f(tdb);
    QVERIFY2(f.connect(), qPrintable(f.error()));
    // North is IMAP with implicit TLS on mail7, the only mailbox holding mail.
    const int northId
        = f.addDepartment(dovecotDepartment(QStringLiteral("North"), north.user(), true, true, true, false));
    DepartmentSetup unreachable
        = dovecotDepartment(QStringLiteral("Unreachable"), north.user(), false, false, false, false);
    // Unreachable uses plain POP3 on a closed port, so its connection fails.
    unreachable.popPort = closedPort();
    const int unreachableId = f.addDepartment(unreachable);
    // South is POP3 with STARTTLS on mail8, which was cleared and stays empty.
    const int southId
        = f.addDepartment(dovecotDepartment(QStringLiteral("South"), south.user(), false, true, false, false));
    // The current department is set to Unreachable before the run; it must still be the current
    // one when the run ends.
    QVERIFY(f.dm.setCurrentDepartment(unreachableId));

    EmailCollection &c = f.collection(m_mailboxes, true);
    // run(true) visits the departments in turn, as observer.departments shows, with no question
    // asked.
    c.run(true);

    QCOMPARE(f.observer.departments, (QStringList{"North", "Unreachable", "South"}));
    QCOMPARE(f.messages.questions, QStringList());
    // The one error is Unreachable's tx(218); the run still goes on to South.
    QCOMPARE(f.messages.errors, QStringList{tx(218)});
    // Three completions, one per department, the unreachable one included.
    QCOMPARE(f.observer.completions, 3);
    QCOMPARE(f.dmObserver.lines.size(), 3 * 8); // a process run per department
    QCOMPARE(north.count(), 0);
    QCOMPARE(south.count(), 0);
    QCOMPARE(f.count("Machines", QStringLiteral("DepartmentID = %1").arg(northId)), 2);
    QCOMPARE(f.count("Clicks", QStringLiteral("DepartmentID = %1").arg(northId)), 6);
    // No machines were added outside North: South's mailbox was empty and Unreachable never
    // connected.
    QCOMPARE(f.count("Machines", QStringLiteral("DepartmentID <> %1").arg(northId)), 0);
    QCOMPARE(f.dm.currentDepartmentId(), unreachableId);
    // southId is not used in any assertion.
    Q_UNUSED(southId);
}

QTEST_GUILESS_MAIN(tst_CollectionDovecot)
#include "tst_collection_dovecot.moc"

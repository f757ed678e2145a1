// The collection run over mailboxes in memory, on SQLite: what it lists, logs, asks, stages,
// archives, purges and deletes, and what it never loses.

#include "CollectionFixture.h"
#include "FakeMailbox.h"
#include "MeterMails.h"

#include "core/db/DataSet.h"
#include "core/mail/ImapClient.h"
#include "core/mail/ScriptedTransport.h"
#include "core/log/LogFile.h"
#include "core/texts/TextCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace quelt;
using namespace quelt::collection;
using namespace quelt::collection::test;

namespace {

const QString Box = QStringLiteral("meters");

QByteArray blackAndWhiteMail(const QByteArray &serial, int seed, const QByteArray &subject)
{
    return meterMail(fx::DeviceKind::BlackAndWhite, serial, seed, subject);
}

QByteArray colourMail(const QByteArray &serial, int seed, const QByteArray &subject)
{
    return meterMail(fx::DeviceKind::Colour, serial, seed, subject);
}

QByteArray mailOfKind(const QString &kind, int i)
{
    const QByteArray n = QByteArray::number(i);
    if (kind == QLatin1String("bw"))
        return blackAndWhiteMail("SERBW" + n, i, "Meter " + n);
    if (kind == QLatin1String("colour"))
        return colourMail("SERC" + n, i, "Meter " + n);
    if (kind == QLatin1String("baddate"))
        return badDateMail("SERBAD" + n, "Meter " + n);
    if (kind == QLatin1String("mismatch"))
        return mismatchedMail("SERMM" + n, "Meter " + n);
    return plainMail("Note " + n);
}

// The messages of the kinds ("bw", "colour", "baddate", "mismatch", "plain"), numbered from 1.
QList<QByteArray> mailsOfKinds(const QStringList &kinds)
{
    QList<QByteArray> mails;
    for (int i = 0; i < kinds.size(); ++i)
        mails << mailOfKind(kinds[i], i + 1);
    return mails;
}

// IMAP clients on a scripted server.
class ScriptedImap : public mail::MailboxClientFactory
{
public:
    explicit ScriptedImap(const mail::test::Script &script)
        : m_script(script)
    {
    }
    std::unique_ptr<mail::MailboxClient> create(const mail::MailboxSettings &settings) const override
    {
        return std::make_unique<mail::ImapClient>(settings, m_script.transport());
    }

private:
    mail::test::Script m_script;
};

QByteArray fetched(int number, int uid, const QByteArray &body)
{
    return "* " + QByteArray::number(number) + " FETCH (UID " + QByteArray::number(uid) + " BODY[] {"
        + QByteArray::number(body.size()) + "}\r\n" + body + ")\r\n";
}

// An IMAP session of the department's mailbox up to the UIDs (7, 8, 9) of its three messages.
mail::test::Script &threeMessagesOpened(mail::test::Script &script)
{
    return script.step("Q1 LOGIN \"meters\" \"secret-pw\"", "Q1 OK\r\n")
        .step("Q2 SELECT \"InBox\"", "* 3 EXISTS\r\nQ2 OK\r\n")
        .step("Q3 FETCH 1:3 (UID)", "* 1 FETCH (UID 7)\r\n* 2 FETCH (UID 8)\r\n* 3 FETCH (UID 9)\r\nQ3 OK\r\n");
}

QString temporaryOf(CollectionFixture &f)
{
    return f.temporaryFolder(f.dm.currentDepartmentId());
}

} // namespace

class tst_Collection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fetchListsLogsStagesArchivesAndDeletes();
    void closingQuestions_data();
    void closingQuestions();
    void nothingReadIsLost_data();
    void nothingReadIsLost();
    void aRefusedMessageAmongThoseAskedForAheadStays();
    void whatCameWholeBeforeTheServerLeftIsCollected();
    void unusableFolders_data();
    void unusableFolders();
    void anAttachmentNeverReplacesACopy();
    void everyReportKeepsACopyOfItsOwn();
    void aCopyTheArchiveRefusesKeepsItsMessage_data();
    void aCopyTheArchiveRefusesKeepsItsMessage();
    void temporaryFolderThatIsTheArchiveIsRefused();
    void theDatabaseFolderIsRefused_data();
    void theDatabaseFolderIsRefused();
    void connectionFailures_data();
    void connectionFailures();
    void collectAllWalksEveryDepartment();
    void databaseWithoutRunKeysIsRefused();
};

#define OPEN_FIXTURE(f)                                   \
    QUELT_TEST_DATABASE(tdb_, QStringLiteral("QSQLITE")); \
    CollectionFixture f(tdb_);                            \
    QVERIFY2(f.connect(), qPrintable(f.error()))

void tst_Collection::fetchListsLogsStagesArchivesAndDeletes()
{
    OPEN_FIXTURE(f);
    const int department = f.addDepartment({});
    FakeMailboxes boxes;
    FakeMailbox &box = boxes.boxes[Box];
    box.messages = {blackAndWhiteMail("SERBW1", 1, "Meter 1"), colourMail("SERC2", 2, "Meter 2"), plainMail("Hello"),
                    badDateMail("SERBAD4", "Meter 4")};
    // Staged by another run (of another department): the fetch leaves it alone.
    QCOMPARE(quelt::test::execSql(f.dm.database(),
                                  "INSERT INTO InputData (DepartmentID, SerialNumber, AccountCode) "
                                  "VALUES (:d, 'OLD', '1')",
                                  {{"d", department + 100}}),
             QString());

    EmailCollection &c = f.collection(boxes);
    QVERIFY(c.ConnectToServer());
    QCOMPARE(c.messageCount(), 4);
    QCOMPARE(f.observer.counts, QList<int>{4});
    QCOMPARE(box.openedWith.size(), 1);
    QCOMPARE(box.openedWith[0].password, QStringLiteral("secret-pw"));
    c.run(false);
    c.DisconnectFromServer();

    // The list: the last report of a message writes its row.
    QCOMPARE(f.observer.fetches, QList<int>{4});
    QCOMPARE(f.observer.done, (QList<int>{1, 2, 3, 4}));
    const QList<CollectedMessage> &m = c.collected();
    QCOMPARE(m.size(), 4);
    QCOMPARE(m[0].row.status, tx(222));
    QCOMPARE(m[0].row.from, QStringLiteral("Copier SERBW1 <serbw1@example.com>"));
    QCOMPARE(m[0].row.subject, QStringLiteral("Meter 1"));
    QCOMPARE(m[0].row.attachment, QStringLiteral("SERBW1.R01"));
    QVERIFY(m[0].row.copyName.startsWith(QLatin1String("SERBW1-"))
            && m[0].row.copyName.endsWith(QLatin1String(".R01")));
    QCOMPARE(m[1].row.attachment, QStringLiteral("SERC2.R00")); // ".R08" shows the text attachment
    QVERIFY(m[1].row.copyName.endsWith(QLatin1String(".R08")));
    QCOMPARE(m[1].decodedCopies.size(), 2); // ".R06" and ".R08"
    // A message without MIME-Version keeps the report flags of the one before: each is missing.
    QCOMPARE(m[2].row,
             (CollectionRow{QStringLiteral("Plain Sender <plain@example.com>"), QStringLiteral("Hello"), QString(),
                            QString(), tx(222)}));
    QCOMPARE(m[3].row.status, tx(223));
    QCOMPARE(f.observer.rows.size(), 4);
    QCOMPARE(f.observer.rows.value(2), m[1].row);

    // Failed reports are counted in the first question and logged, one line each.
    const QString start = LogFile::timestamp(f.clock.when);
    QCOMPARE(f.log.lines,
             (QStringList{start + ", FROM:  Plain Sender <plain@example.com>, SUBJECT:  Hello, ERROR: R04 missing.",
                          start + ", FROM:  Plain Sender <plain@example.com>, SUBJECT:  Hello, ERROR: R06 missing.",
                          start + ", FROM:  Plain Sender <plain@example.com>, SUBJECT:  Hello, ERROR: R08 missing.",
                          start + ", FROM:  Broken <broken@example.com>, SUBJECT:  Meter 4, ERROR: R01 data."}));
    QCOMPARE(f.messages.questions,
             (QStringList{QStringLiteral("4 ") + tx(127) + "\n" + tx(128) + "\n\n" + tx(129), tx(130)}));
    QCOMPARE(f.messages.errors, QStringList());
    QCOMPARE(f.observer.completions, 1);
    QCOMPARE(f.observer.busyDepth, 0);

    // Staged under the fetch's run, and gone with it once processed: ".R01" 3 account rows and a
    // device row, ".R06" 3 account rows and ".R08" a device row. The other run's row stays.
    QCOMPARE(f.fakeRun.stagedRows, QList<int>{8});
    QCOMPARE(f.count("InputData"), 1);
    QCOMPARE(f.count("MachineInputData"), 0);
    QCOMPARE(f.count("InputData", "SerialNumber = 'OLD'"), 1);
    QCOMPARE(f.count("StagingRuns"), 0);
    QCOMPARE(f.fakeRun.departments, QList<int>{department});

    // Every decoded copy archived, the temporary folder emptied, and only the messages taken
    // whole deleted: the plain one listed with missing reports and the one with a bad date stay.
    QStringList copies = m[0].decodedCopies + m[1].decodedCopies;
    copies.sort();
    QCOMPARE(CollectionFixture::files(f.archiveFolder(department)), copies);
    QCOMPARE(CollectionFixture::files(f.temporaryFolder(department)), QStringList());
    QCOMPARE(box.deletions, (QList<QList<int>>{{1, 2}}));
    QCOMPARE(box.messages.size(), 2);
    QCOMPARE(m[2].keepReason.isEmpty(), false);
    QCOMPARE(m[3].keepReason.isEmpty(), false);

    // The department's password is never shown or logged.
    for (const QString &text : f.messages.texts + f.log.lines)
        QVERIFY(!text.contains(QLatin1String("secret-pw")));
}

void tst_Collection::closingQuestions_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("processed");
    QTest::addColumn<bool>("completed");

    const QStringList decoded{"bw"};
    const QStringList both{"baddate", "bw"};
    QTest::newRow("decoded, process") << decoded << QList<int>{mrYes} << 1 << true << true;
    QTest::newRow("decoded, do not process") << decoded << QList<int>{mrNo} << 1 << false << true;
    QTest::newRow("failed, do not go on") << both << QList<int>{mrNo} << 1 << false << true;
    QTest::newRow("failed, go on, process") << both << QList<int>{mrYes, mrYes} << 2 << true << true;
    QTest::newRow("failed, go on, do not process") << both << QList<int>{mrYes, mrNo} << 2 << false << true;
    QTest::newRow("all failed") << QStringList{"baddate"} << QList<int>{mrYes} << 1 << false << false;
    QTest::newRow("no report") << QStringList{"plain"} << QList<int>{} << 0 << false << false;
}

void tst_Collection::closingQuestions()
{
    QFETCH(QStringList, kinds);
    QFETCH(QList<int>, answers);
    QFETCH(int, questions);
    QFETCH(bool, processed);
    QFETCH(bool, completed);

    OPEN_FIXTURE(f);
    f.addDepartment({});
    FakeMailboxes boxes;
    FakeMailbox &box = boxes.boxes[Box];
    box.messages = mailsOfKinds(kinds);
    f.messages.answers = answers;
    f.messages.defaultAnswer = -1; // a question the row did not expect

    EmailCollection &c = f.collection(boxes);
    QVERIFY(c.ConnectToServer());
    c.run(false);
    c.DisconnectFromServer();

    QCOMPARE(f.messages.questions.size(), questions);
    QCOMPARE(c.processed(), processed);
    QCOMPARE(f.fakeRun.departments.size(), processed ? 1 : 0);
    QCOMPARE(f.observer.completions, completed ? 1 : 0);
    // Unprocessed readings stay staged, and nothing is deleted, archived or purged.
    QCOMPARE(box.deletions.isEmpty(), !processed);
    if (!processed) {
        QCOMPARE(CollectionFixture::files(f.archiveFolder(f.dm.currentDepartmentId())), QStringList());
        QVERIFY(!CollectionFixture::files(temporaryOf(f)).isEmpty() || kinds == QStringList{"plain"});
    }
}

void tst_Collection::nothingReadIsLost_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QList<QList<int>>>("deletions");
    QTest::addColumn<QString>("error");

    const QStringList three{"bw", "colour", "bw"};
    QTest::newRow("a retrieval fails") << "retrieve" << three << QList<QList<int>>{{1, 3}}
                                       << tx(122) + "\nmessage 2 could not be retrieved";
    // The connection is gone: the rest cannot be retrieved, and nothing can be deleted.
    QTest::newRow("the connection breaks")
        << "drop" << three << QList<QList<int>>{} << tx(122) + "\nmessage 2 could not be retrieved";
    QTest::newRow("an attachment cannot be written")
        << "blocked" << three << QList<QList<int>>{{1, 3}} << tx(122) + "\n";
    QTest::newRow("serial numbers do not match")
        << "" << QStringList{"bw", "mismatch", "colour"} << QList<QList<int>>{{1, 3}} << QString();
    QTest::newRow("the process run fails") << "process" << three << QList<QList<int>>{} << QString();
    QTest::newRow("the real process run fails")
        << "realprocess" << three << QList<QList<int>>{} << QStringLiteral("Error in dmADOQuelt.Process.");
    QTest::newRow("the deletion fails") << "delete" << three << QList<QList<int>>{{1, 2, 3}}
                                        << tx(131) + "\nthe server refused";
    // Another workstation thought the run dead and processed its rows: not this run's doing.
    QTest::newRow("another run took the rows over") << "takenover" << three << QList<QList<int>>{} << tx(408);
}

void tst_Collection::nothingReadIsLost()
{
    QFETCH(QString, failure);
    QFETCH(QStringList, kinds);
    QFETCH(QList<QList<int>>, deletions);
    QFETCH(QString, error);

    OPEN_FIXTURE(f);
    f.addDepartment({});
    FakeMailboxes boxes;
    FakeMailbox &box = boxes.boxes[Box];
    box.messages = mailsOfKinds(kinds);

    if (failure == QLatin1String("retrieve") || failure == QLatin1String("drop")) {
        box.failingRetrievals = {2};
        box.dropOnFailure = failure == QLatin1String("drop");
    } else if (failure == QLatin1String("blocked")) {
        // A folder where the second message's text attachment would go.
        QVERIFY(QDir(temporaryOf(f)).mkdir(QStringLiteral("SERC2.R00")));
    } else if (failure == QLatin1String("process")) {
        f.fakeRun.succeed = false;
    } else if (failure == QLatin1String("realprocess")) {
        QCOMPARE(f.tdb.exec(QStringLiteral("DROP VIEW TestMachines")), QString());
    } else if (failure == QLatin1String("delete")) {
        box.deleteFailure = mail::MailError(mail::MailErrorKind::Protocol, QStringLiteral("the server refused"));
    } else if (failure == QLatin1String("takenover")) {
        f.fakeRun.whileProcessing = [&] {
            QCOMPARE(f.tdb.exec(QStringLiteral("DELETE FROM StagingRuns")), QString());
            QCOMPARE(f.tdb.exec(QStringLiteral("DELETE FROM InputData")), QString());
        };
    }

    EmailCollection &c = f.collection(boxes, failure == QLatin1String("realprocess"));
    QVERIFY(c.ConnectToServer());
    c.run(false);
    c.DisconnectFromServer();

    QCOMPARE(box.deletions, deletions);
    if (error.isEmpty())
        QCOMPARE(f.messages.errors, QStringList());
    else
        QVERIFY2(!f.messages.errors.isEmpty() && f.messages.errors[0].startsWith(error),
                 qPrintable(f.messages.errors.join('|')));

    const QList<CollectedMessage> &m = c.collected();
    if (failure == QLatin1String("drop")) {
        QCOMPARE(m.size(), 2);
        QCOMPARE(box.retrievals, 2);
    }
    if (failure == QLatin1String("retrieve") || failure == QLatin1String("drop")
        || failure == QLatin1String("blocked")) {
        // Listed and logged, with nothing decoded for it.
        QCOMPARE(m[1].row.status, tx(122));
        QVERIFY(m[1].decodedCopies.isEmpty());
        QCOMPARE(f.log.lines.size(), 1);
        QVERIFY(f.log.lines[0].contains(QLatin1String(", ERROR: ") + tx(122)));
    }
    if (failure == QLatin1String("realprocess") || failure == QLatin1String("process")) {
        QVERIFY(c.processed());
        QVERIFY(!c.processSucceeded());
        // Archive and purge still follow.
        QCOMPARE(CollectionFixture::files(f.archiveFolder(f.dm.currentDepartmentId())).size(), 4);
        QCOMPARE(CollectionFixture::files(temporaryOf(f)), QStringList());
    }
}

// Over IMAP the messages are asked for ahead of their turn: one the server refuses is listed and
// stays, the others are read in their order, and the deletion follows the fetches in step.
void tst_Collection::aRefusedMessageAmongThoseAskedForAheadStays()
{
    OPEN_FIXTURE(f);
    DepartmentSetup imap;
    imap.mailType = 1;
    f.addDepartment(imap);
    const QList<QByteArray> mails = mailsOfKinds({"bw", "colour", "bw"});
    mail::test::Script script("* OK [CAPABILITY IMAP4rev1] ready\r\n");
    threeMessagesOpened(script)
        .step("Q4 UID FETCH 7 BODY.PEEK[]", fetched(1, 7, mails[0]) + "Q4 OK\r\n")
        .step("Q5 UID FETCH 8 BODY.PEEK[]", "Q5 NO [UNAVAILABLE] try later\r\n")
        .step("Q6 UID FETCH 9 BODY.PEEK[]", fetched(3, 9, mails[2]) + "Q6 OK\r\n")
        .step("Q7 UID STORE 7,9 +FLAGS.SILENT (\\Deleted)", "Q7 OK\r\n")
        .step("Q8 CLOSE", "Q8 OK\r\n")
        .step("Q9 LOGOUT", "* BYE\r\nQ9 OK\r\n");
    const ScriptedImap server(script);

    EmailCollection &c = f.collection(server);
    QVERIFY2(c.ConnectToServer(), qPrintable(f.messages.errors.join('|')));
    c.run(false);
    c.DisconnectFromServer();

    QVERIFY2(script.state()->mismatches.isEmpty(), script.state()->mismatches.join('\n'));
    QCOMPARE(script.state()->lines.size(), 9);
    QCOMPARE(f.messages.errors, QStringList{tx(122) + "\nRetrieving message 2 failed: NO [UNAVAILABLE] try later"});
    const QList<CollectedMessage> &m = c.collected();
    QCOMPARE(m.size(), 3);
    QCOMPARE(m[0].subject, QStringLiteral("Meter 1"));
    QCOMPARE(m[1].row.status, tx(122));
    QCOMPARE(m[2].subject, QStringLiteral("Meter 3"));
    QVERIFY(!m[0].decodedCopies.isEmpty() && !m[2].decodedCopies.isEmpty());
}

// The server says goodbye and closes while messages asked for ahead are out: those it sent whole
// are collected, the next one is listed with the server's words, and nothing is deleted.
void tst_Collection::whatCameWholeBeforeTheServerLeftIsCollected()
{
    OPEN_FIXTURE(f);
    DepartmentSetup imap;
    imap.mailType = 1;
    f.addDepartment(imap);
    const QList<QByteArray> mails = mailsOfKinds({"bw", "colour", "bw"});
    mail::test::Script script("* OK [CAPABILITY IMAP4rev1] ready\r\n");
    threeMessagesOpened(script)
        .step("Q4 UID FETCH 7 BODY.PEEK[]", fetched(1, 7, mails[0]) + "Q4 OK\r\n")
        .stepThenHangUp("Q5 UID FETCH 8 BODY.PEEK[]", fetched(2, 8, mails[1]) + "* BYE Server shutting down.\r\n");
    const ScriptedImap server(script);

    EmailCollection &c = f.collection(server);
    QVERIFY2(c.ConnectToServer(), qPrintable(f.messages.errors.join('|')));
    c.run(false);
    c.DisconnectFromServer();

    QVERIFY2(script.state()->mismatches.isEmpty(), script.state()->mismatches.join('\n'));
    QCOMPARE(f.messages.errors,
             QStringList{tx(122) + "\nThe server mail.example.com closed the connection: * BYE Server shutting down."});
    const QList<CollectedMessage> &m = c.collected();
    QCOMPARE(m.size(), 3);
    QVERIFY(!m[0].decodedCopies.isEmpty() && !m[1].decodedCopies.isEmpty());
    QCOMPARE(m[1].subject, QStringLiteral("Meter 2"));
    QCOMPARE(m[2].row.status, tx(122));
    QVERIFY(c.processSucceeded());
    QCOMPARE(script.state()->lines.size(), 5); // no deletion
}

void tst_Collection::unusableFolders_data()
{
    QTest::addColumn<bool>("temporary");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");

    for (bool temporary : {true, false}) {
        const char *which = temporary ? "temporary" : "archive";
        QTest::addRow("%s: empty", which) << temporary << QString("") << "no ";
        QTest::addRow("%s: relative", which) << temporary << QString("Temporary") << "is not given by its full path";
        QTest::addRow("%s: missing", which) << temporary << QString("/nonexistent/quelt") << "does not exist";
        QTest::addRow("%s: a file", which) << temporary << QString("FILE") << "does not exist";
    }
}

void tst_Collection::unusableFolders()
{
    QFETCH(bool, temporary);
    QFETCH(QString, path);
    QFETCH(QString, reason);

    OPEN_FIXTURE(f);
    if (path == QLatin1String("FILE")) {
        path = f.dir.filePath(QStringLiteral("a-file"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    DepartmentSetup setup;
    (temporary ? setup.temporaryDirectory : setup.archiveDirectory) = path;
    f.addDepartment(setup);
    FakeMailboxes boxes;
    FakeMailbox &box = boxes.boxes[Box];
    box.messages = {blackAndWhiteMail("SERBW1", 1, "Meter 1"), colourMail("SERC2", 2, "Meter 2")};

    EmailCollection &c = f.collection(boxes);
    QVERIFY(c.ConnectToServer());
    c.run(false);
    c.DisconnectFromServer();

    QCOMPARE(f.messages.errors.size(), temporary ? 1 : 2);
    const QString &e = f.messages.errors[0];
    QVERIFY2(e.startsWith(temporary ? QStringLiteral("Error in frmEmailCollect.FetchEmails\n")
                                    : QStringLiteral("Error in frmEmailCollect.ArchiveProcess\n")),
             qPrintable(e));
    QVERIFY2(e.contains(reason), qPrintable(e));
    if (temporary) {
        // Nothing retrieved, so nothing to process and nothing deleted.
        QCOMPARE(box.retrievals, 0);
        QVERIFY(!c.processed());
        QCOMPARE(box.deletions, QList<QList<int>>{});
    } else {
        // The purge leaves the copies that could not be archived, and their messages stay.
        QStringList copies = c.collected()[0].decodedCopies + c.collected()[1].decodedCopies;
        copies.sort();
        QCOMPARE(CollectionFixture::files(temporaryOf(f)), copies);
        QCOMPARE(box.deletions, (QList<QList<int>>{{}}));
        QVERIFY(f.messages.errors[1].startsWith(tx(522)));
    }
}

// A later message's attachment named like an earlier report's copy is saved under another name:
// the archive keeps the copy of the report that was staged and whose message is deleted.
void tst_Collection::anAttachmentNeverReplacesACopy()
{
    OPEN_FIXTURE(f);
    FakeMailboxes boxes;
    EmailCollection &c = f.collection(boxes);

    // A first department, kept as it is, shows the copy's name and bytes.
    DepartmentSetup look;
    look.mailbox = QStringLiteral("look");
    look.autoArchive = look.autoPurge = look.deleteOnRead = false;
    const int first = f.addDepartment(look);
    boxes.boxes[look.mailbox].messages = {blackAndWhiteMail("SERBW1", 1, "Meter 1")};
    QVERIFY(c.ConnectToServer());
    c.run(false);
    c.DisconnectFromServer();
    QCOMPARE(c.collected().size(), 1);
    const QString copy = c.collected()[0].row.copyName;
    QVERIFY(copy.endsWith(QLatin1String(".R01")));
    QFile original(QDir(f.temporaryFolder(first)).filePath(copy));
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray copyBytes = original.readAll();

    const int department = f.addDepartment({});
    FakeMailbox &box = boxes.boxes[Box];
    box.messages = {blackAndWhiteMail("SERBW1", 1, "Meter 1"),
                    fx::meterEmail({{copy, QByteArray("not the report")}}, "Other <other@example.com>", "Forged")};
    QVERIFY(c.ConnectToServer());
    c.run(false);
    c.DisconnectFromServer();

    QFile archived(QDir(f.archiveFolder(department)).filePath(copy));
    QVERIFY(archived.open(QIODevice::ReadOnly));
    QCOMPARE(archived.readAll(), copyBytes);
    // The forged attachment yielded nothing: its message stays.
    QVERIFY(!c.collected()[1].keepReason.isEmpty());
    QCOMPARE(box.deletions, (QList<QList<int>>{{1}}));
}

// Reports of one device with one reading date but other counters (seeds 25200 apart give the
// same date): in one run each copy gets a name of its own, and in a later run the archive gives a
// report with other bytes the next free number and keeps a report it holds already.
void tst_Collection::everyReportKeepsACopyOfItsOwn()
{
    OPEN_FIXTURE(f);
    const int department = f.addDepartment({});
    const auto r01 = [](int seed) {
        for (const auto &[name, bytes] :
             fx::meterMessage(fx::DeviceKind::BlackAndWhite, "SERBW1", 3, seed).attachments) {
            if (name.endsWith(QLatin1String(".R01")))
                return bytes;
        }
        return QByteArray();
    };
    const auto archived = [&](const QString &name) {
        QFile file(QDir(f.archiveFolder(department)).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    FakeMailboxes boxes;
    FakeMailbox &box = boxes.boxes[Box];
    EmailCollection &c = f.collection(boxes);

    box.messages = {blackAndWhiteMail("SERBW1", 1, "Meter 1"), blackAndWhiteMail("SERBW1", 25201, "Meter 1 again")};
    QVERIFY(c.ConnectToServer());
    c.run(false);
    c.DisconnectFromServer();
    const QString copy = c.collected()[0].row.copyName;
    const QString second = copy.chopped(4) + "_2.R01";
    QCOMPARE(c.collected()[1].row.copyName, second);
    QCOMPARE(archived(copy), r01(1));
    QCOMPARE(archived(second), r01(25201));
    QCOMPARE(box.deletions, (QList<QList<int>>{{1, 2}}));

    box.messages
        = {blackAndWhiteMail("SERBW1", 50401, "Sent once more"), blackAndWhiteMail("SERBW1", 1, "Meter 1 resent")};
    QVERIFY(c.ConnectToServer());
    c.run(false);
    c.DisconnectFromServer();
    QCOMPARE(f.messages.errors, QStringList());
    QCOMPARE(CollectionFixture::files(f.archiveFolder(department)),
             (QStringList{copy, second, copy.chopped(4) + "_3.R01"}));
    QCOMPARE(archived(copy), r01(1));
    QCOMPARE(archived(second), r01(25201));
    QCOMPARE(archived(copy.chopped(4) + "_3.R01"), r01(50401));
}

void tst_Collection::aCopyTheArchiveRefusesKeepsItsMessage_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("autoArchive");
    QTest::addColumn<QList<int>>("deleted");
    QTest::addColumn<QList<int>>("kept"); // the messages named as kept for want of the archive

    QTest::newRow("the archive is the temporary folder") << "same" << true << QList<int>{3} << QList<int>{1, 2};
    QTest::newRow("the archive folder is missing") << "missing" << true << QList<int>{3} << QList<int>{1, 2};
    QTest::newRow("one copy cannot be archived") << "copy" << true << QList<int>{1, 3} << QList<int>{2};
    QTest::newRow("without the archive nothing changes") << "missing" << false << QList<int>{1, 2, 3} << QList<int>{};
}

// With AutoArchive on, a message goes only when the archive holds each of its copies on disk; the
// others stay and the user is told which. A message without copies goes in any case.
void tst_Collection::aCopyTheArchiveRefusesKeepsItsMessage()
{
    QFETCH(QString, failure);
    QFETCH(bool, autoArchive);
    QFETCH(QList<int>, deleted);
    QFETCH(QList<int>, kept);

    OPEN_FIXTURE(f);
    DepartmentSetup setup;
    setup.autoArchive = autoArchive;
    setup.autoPurge = false;
    if (failure == QLatin1String("same"))
        setup.archiveDirectory = setup.temporaryDirectory = f.dir.filePath(QStringLiteral("Both"));
    else if (failure == QLatin1String("missing"))
        setup.archiveDirectory = f.dir.filePath(QStringLiteral("Missing"));
    QVERIFY(setup.temporaryDirectory.isEmpty() || QDir().mkpath(setup.temporaryDirectory));
    f.addDepartment(setup);
    FakeMailboxes boxes;
    FakeMailbox &box = boxes.boxes[Box];
    box.messages
        = {blackAndWhiteMail("SERBW1", 1, "Meter 1"), colourMail("SERC2", 2, "Meter 2"),
           fx::meterEmail({{QStringLiteral("notes.txt"), QByteArray("no report")}}, "A <a@example.com>", "Notes")};
    EmailCollection &c = f.collection(boxes);
    if (failure == QLatin1String("copy")) {
        // The second message's last copy is gone from the temporary folder when the archive comes.
        f.fakeRun.whileProcessing
            = [&] { QVERIFY(QFile::remove(QDir(temporaryOf(f)).filePath(c.collected()[1].decodedCopies.last()))); };
    }
    QVERIFY(c.ConnectToServer());
    c.run(false);
    c.DisconnectFromServer();

    QCOMPARE(box.deletions, QList<QList<int>>{deleted});
    if (kept.isEmpty()) {
        QCOMPARE(f.messages.errors.filter(tx(522)), QStringList());
        return;
    }
    QStringList lines{tx(522)};
    for (int n : kept)
        lines << tx(523).arg(n).arg(c.collected()[n - 1].decodedCopies.join(QStringLiteral(", ")));
    if (failure == QLatin1String("copy"))
        lines.last() = tx(523).arg(2).arg(c.collected()[1].decodedCopies.last());
    QCOMPARE(f.messages.errors.last(), lines.join(QLatin1Char('\n')));
    for (int n : kept)
        QVERIFY(!c.collected()[n - 1].keepReason.isEmpty());
}

// One folder for both: the purge would delete what was archived before.
void tst_Collection::temporaryFolderThatIsTheArchiveIsRefused()
{
    OPEN_FIXTURE(f);
    const QString folder = f.dir.filePath(QStringLiteral("Both"));
    QVERIFY(QDir().mkpath(folder));
    QFile old(folder + QStringLiteral("/OLD-2023-01-01-00-00-00.R01"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    DepartmentSetup setup;
    setup.temporaryDirectory = folder;
    setup.archiveDirectory = f.dir.filePath(QStringLiteral("Both/./"));
    f.addDepartment(setup);
    FakeMailboxes boxes;
    boxes.boxes[Box].messages = {blackAndWhiteMail("SERBW1", 1, "Meter 1")};

    EmailCollection &c = f.collection(boxes);
    QVERIFY(c.ConnectToServer());
    c.run(false);
    c.DisconnectFromServer();

    QCOMPARE(f.messages.errors.size(), 2); // and the message kept for want of an archive
    QVERIFY2(f.messages.errors[0].startsWith(QStringLiteral("Error in frmEmailCollect.ArchiveProcess\n"))
                 && f.messages.errors[0].contains(QStringLiteral("is also the archive folder")),
             qPrintable(f.messages.errors[0]));
    QVERIFY(QFile::exists(old.fileName()));
    QVERIFY(QFile::exists(folder + QLatin1Char('/') + c.collected()[0].row.copyName));
}

void tst_Collection::theDatabaseFolderIsRefused_data()
{
    QTest::addColumn<bool>("asTemporary");
    QTest::newRow("temporary folder") << true;
    QTest::newRow("archive folder") << false;
}

// The folder of the embedded database as a department's folder: the collection would write,
// copy and purge files beside the database (and open its files, dropping SQLite's locks). It
// is refused, and nothing in the folder changes.
void tst_Collection::theDatabaseFolderIsRefused()
{
    QFETCH(bool, asTemporary);
    OPEN_FIXTURE(f);
    const QString databaseFolder = QFileInfo(f.dm.database().databaseName()).absolutePath();
    const QStringList before = QDir(databaseFolder).entryList(QDir::Files);
    const QString own = f.dir.filePath(QStringLiteral("Own"));
    QVERIFY(QDir().mkpath(own));
    DepartmentSetup setup;
    setup.temporaryDirectory = asTemporary ? databaseFolder + QStringLiteral("/.") : own;
    setup.archiveDirectory = asTemporary ? own : databaseFolder;
    f.addDepartment(setup);
    FakeMailboxes boxes;
    boxes.boxes[Box].messages = {blackAndWhiteMail("SERBW1", 1, "Meter 1")};

    EmailCollection &c = f.collection(boxes);
    QVERIFY(c.ConnectToServer());
    c.run(false);
    c.DisconnectFromServer();

    // The first step that would use the folder says so (what follows may add its own words).
    QVERIFY(!f.messages.errors.isEmpty());
    const QString step = asTemporary ? QStringLiteral("FetchEmails") : QStringLiteral("ArchiveProcess");
    QVERIFY2(f.messages.errors[0].startsWith(QStringLiteral("Error in frmEmailCollect.%1\n").arg(step))
                 && f.messages.errors[0].contains(QStringLiteral("holds the database")),
             qPrintable(f.messages.errors[0]));
    QCOMPARE(QDir(databaseFolder).entryList(QDir::Files), before);
}

void tst_Collection::connectionFailures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");

    using K = mail::MailErrorKind;
    QTest::newRow("time-out") << int(K::Timeout) << tx(217);
    QTest::newRow("refused") << int(K::ConnectionRefused) << tx(218);
    QTest::newRow("host not found") << int(K::HostNotFound) << tx(116) + "\nwhat the server said";
    QTest::newRow("certificate") << int(K::Certificate) << tx(116) + "\nwhat the server said";
    QTest::newRow("log-in") << int(K::Authentication) << tx(116) + "\nwhat the server said";
    QTest::newRow("folder") << int(K::Protocol) << tx(116) + "\nwhat the server said";
    QTest::newRow("settings") << int(K::Settings) << "Error in frmEmailCollect.ConnectToServer.\nwhat the server said";
    QTest::newRow("no department") << -1
                                   << "Error in frmEmailCollect.ConnectToServer.\nThere is no current department.";
}

void tst_Collection::connectionFailures()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);

    OPEN_FIXTURE(f);
    FakeMailboxes boxes;
    FakeMailbox &box = boxes.boxes[Box];
    box.messages = {blackAndWhiteMail("SERBW1", 1, "Meter 1")};
    if (kind >= 0) {
        f.addDepartment({});
        box.openFailure = mail::MailError(mail::MailErrorKind(kind), QStringLiteral("what the server said"));
    }

    EmailCollection &c = f.collection(boxes);
    QVERIFY(!c.ConnectToServer());
    QCOMPARE(f.messages.errors, QStringList{expected});
    QCOMPARE(c.messageCount(), 0);
    QCOMPARE(f.observer.counts, QList<int>{});
    QCOMPARE(f.observer.busyDepth, 0);
}

void tst_Collection::collectAllWalksEveryDepartment()
{
    OPEN_FIXTURE(f);
    DepartmentSetup a;
    a.name = QStringLiteral("North");
    a.mailbox = QStringLiteral("north");
    const int north = f.addDepartment(a);
    DepartmentSetup b;
    b.name = QStringLiteral("Broken");
    b.mailbox = QStringLiteral("broken");
    const int broken = f.addDepartment(b);
    DepartmentSetup s;
    s.name = QStringLiteral("South");
    s.mailbox = QStringLiteral("south");
    s.mailType = 1;
    const int south = f.addDepartment(s);

    FakeMailboxes boxes;
    boxes.boxes[QStringLiteral("north")].messages
        = {blackAndWhiteMail("SERN1", 1, "North 1"), badDateMail("SERN2", "North 2")};
    boxes.boxes[QStringLiteral("broken")].openFailure
        = mail::MailError(mail::MailErrorKind::Timeout, QStringLiteral("slow"));
    boxes.boxes[QStringLiteral("south")].messages = {};
    // Staged rows of the broken department's last run go with its (failed) fetch.
    QVERIFY(f.dm.setCurrentDepartment(broken));

    EmailCollection &c = f.collection(boxes);
    c.run(true);

    // Every department in turn, each with its own process run, without a question.
    QCOMPARE(f.observer.departments, (QStringList{"North", "Broken", "South"}));
    QCOMPARE(f.fakeRun.departments, (QList<int>{north, broken, south}));
    QCOMPARE(f.messages.questions, QStringList());
    QCOMPARE(f.messages.errors, QStringList{tx(217)});
    QCOMPARE(f.observer.completions, 3);
    // North: the message taken whole deleted, the other kept; South: the empty folder closed.
    QCOMPARE(boxes.boxes[QStringLiteral("north")].deletions, (QList<QList<int>>{{1}}));
    QCOMPARE(boxes.boxes[QStringLiteral("north")].messages.size(), 1);
    QCOMPARE(boxes.boxes[QStringLiteral("south")].deletions, (QList<QList<int>>{{}}));
    for (const char *name : {"north", "south"})
        QCOMPARE(boxes.boxes[QString::fromLatin1(name)].closes, 1);
    QCOMPARE(f.log.lines.size(), 1);
    QVERIFY(f.log.lines[0].endsWith(QLatin1String(", ERROR: R01 data.")));
    // Each fetch's run deleted its rows when it ended.
    QCOMPARE(f.count("InputData"), 0);
    // Back where it started.
    QCOMPARE(f.dm.currentDepartmentId(), broken);
}

// A database from before run keys: nothing is retrieved (so nothing is deleted), and the user is
// told to bring it up to date.
void tst_Collection::databaseWithoutRunKeysIsRefused()
{
    OPEN_FIXTURE(f);
    f.addDepartment({});
    FakeMailboxes boxes;
    FakeMailbox &box = boxes.boxes[Box];
    box.messages = mailsOfKinds({"bw"});
    QCOMPARE(f.tdb.exec(QStringLiteral("DROP TABLE StagingRuns")), QString());

    EmailCollection &c = f.collection(boxes);
    QVERIFY(c.ConnectToServer());
    c.run(false);
    c.DisconnectFromServer();

    QCOMPARE(f.messages.errors, QStringList{tx(407)});
    QCOMPARE(box.retrievals, 0);
    QCOMPARE(box.deletions, QList<QList<int>>{});
    QVERIFY(!c.processed());
}

QTEST_GUILESS_MAIN(tst_Collection)
#include "tst_collection.moc"

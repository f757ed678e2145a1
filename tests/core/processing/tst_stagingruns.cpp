// Staging runs of two workstations on one database, on SQLite and PostgreSQL, each workstation on a
// connection of its own: a run stages, processes and deletes only its own rows; a live run is told
// apart from a dead one, whose rows the next run of the department takes over and processes; a
// database from before run keys is refused and brought up to date by the installer.
#include "ProcessingFixture.h"

#include "core/db/DatabaseConnection.h"
#include "core/db/SchemaInstaller.h"
#include "core/db/StagingRun.h"
#include "core/db/Transaction.h"
#include "core/meter/SqlStagingWriter.h"
#include "core/processing/ProcessingRun.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace quelt;
using namespace quelt::test;

namespace {

const QString D = QStringLiteral("DepartmentID");

// A reading of one account on one device, taken on the day given.
meter::StagedRow reading(int department, const QString &serial, const QString &account, int bw, int day)
{
    meter::StagedRow row;
    row.departmentId = department;
    row.serialNumber = serial;
    row.accountCode = account;
    row.modelName = QStringLiteral("MX");
    row.readingDate = QDateTime(QDate(2024, 2, day), QTime(8, 0));
    row.set(meter::Counter::CurrentReadingBW, bw);
    return row;
}

void stage(QSqlDatabase db, const db::StagingRun &run, const QList<meter::StagedRow> &rows)
{
    meter::SqlStagingWriter writer(db, run.key());
    for (const meter::StagedRow &row : rows)
        writer.insertInputData(row);
    writer.commit();
}

// The process run of one workstation over the rows of a run.
void process(QSqlDatabase db, int department, int runKey, QStringList *messages = nullptr)
{
    Harness h(db);
    h.host.department = department;
    h.services.runKey = runKey;
    ProcessingRun(h.services).ProcessReadings();
    if (messages)
        *messages << h.messages.texts;
}

// A column of the one Clicks row that the condition picks.
qlonglong clicks(const Rows &rows, const char *column, const QString &where)
{
    return rows.one(QStringLiteral("SELECT %1 FROM Clicks WHERE %2").arg(QLatin1String(column), where))
        .value(QLatin1String(column))
        .toLongLong();
}

// A second workstation: another connection to the same database.
struct Workstation
{
    Workstation(TestDatabase &tdb, const QString &name)
        : name(name)
        , db(tdb.openConnection(name))
    {
    }
    ~Workstation()
    {
        db = QSqlDatabase();
        db::DatabaseConnection::close(name);
    }
    QString name;
    QSqlDatabase db;
};

// The script of an engine as it was before run keys: without RunKey, StagingRuns and their indexes.
QString scriptBeforeRunKeys(const QString &script)
{
    QString s = script;
    s.remove(QRegularExpression(QStringLiteral(",\\n\\s*RunKey\\s+INT(EGER)?\\n")));
    s.remove(
        QRegularExpression(QStringLiteral("-- One row per run .*?CREATE TABLE StagingRuns \\(.*?\\n\\)(;|\\nGO)\\n"),
                           QRegularExpression::DotMatchesEverythingOption));
    s.remove(QRegularExpression(QStringLiteral("CREATE INDEX IX_\\w+_Run ON [^\\n]*(;|\\nGO)\\n")));
    s.remove(QStringLiteral(", I.RunKey"));
    s.remove(QStringLiteral("I.RunKey, "));
    return s;
}

} // namespace

class tst_StagingRuns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase() { releaseSharedDatabases(); }
    void runsKeepToTheirOwnRows_data();
    void runsKeepToTheirOwnRows();
    void deadRunsRowsGoToTheNextRun_data() { addEngineRows(); }
    void deadRunsRowsGoToTheNextRun();
    void leaseRenewedWhileTheRunLives();
    void databaseBeforeRunKeys_data() { addEngineRows(); }
    void databaseBeforeRunKeys();
};

void tst_StagingRuns::runsKeepToTheirOwnRows_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("other"); // what the second workstation does meanwhile
    for (const auto &[tag, engine] : {std::pair("sqlite", "QSQLITE"), std::pair("postgresql", "QPSQL")}) {
        for (const char *other : {"processes", "declines", "exits"})
            QTest::newRow(QByteArray(tag) + "/" + other) << engine << other;
    }
}

void tst_StagingRuns::runsKeepToTheirOwnRows()
{
    QFETCH(QString, engine);
    QFETCH(QString, other);
    QUELT_SHARED_DATABASE(tdb, engine);
    Rows rows(tdb.db());
    const int department = rows.addDepartment(QStringLiteral("D1"));
    rows.addMachine(department, QStringLiteral("S1"));
    rows.insert(QStringLiteral("Clicks"),
                {{D, department},
                 {QStringLiteral("SerialNumber"), QStringLiteral("S1")},
                 {QStringLiteral("AccountCode"), QStringLiteral("A1")},
                 {QStringLiteral("LastReadingBW"), 1000},
                 {QStringLiteral("DateLastCollected"), at(QStringLiteral("2024-01-01 08:00:00"))}});
    FixedClock clock;

    // Workstation A has staged and waits at "process now?": a reading of a known device and one
    // of a device no department has yet.
    auto runA = db::StagingRun::begin(tdb.db(), department, clock);
    stage(tdb.db(), *runA,
          {reading(department, QStringLiteral("S1"), QStringLiteral("A1"), 1500, 1),
           reading(department, QStringLiteral("S9"), QStringLiteral("A9"), 70, 1)});

    // Workstation B, same department, stages a new device of its own and then processes, declines
    // or exits.
    {
        Workstation b(tdb, QStringLiteral("workstation-b"));
        auto runB = db::StagingRun::begin(b.db, department, clock);
        QVERIFY(runB->key() != runA->key());
        stage(b.db, *runB, {reading(department, QStringLiteral("S2"), QStringLiteral("A2"), 40, 2)});
        QStringList messages;
        if (other == QLatin1String("processes"))
            process(b.db, department, runB->key(), &messages);
        runB->end();
        if (other == QLatin1String("exits"))
            db::StagingRun::clearEndedRuns(b.db);
        QCOMPARE(messages, QStringList());
        QCOMPARE(rows.count(QStringLiteral("Machines WHERE SerialNumber = 'S2'")),
                 qlonglong(other == QLatin1String("processes")));
        // B neither registered A's new device nor dropped its reading as unregistered.
        QCOMPARE(rows.count(QStringLiteral("Machines WHERE SerialNumber = 'S9'")), 0LL);
        QCOMPARE(rows.count(QStringLiteral("InputData WHERE RunKey = %1").arg(runB->key())), 0LL);
    }
    QCOMPARE(rows.count(QStringLiteral("InputData WHERE RunKey = %1").arg(runA->key())), 2LL);
    QCOMPARE(clicks(rows, "CumulativeTotalBW", QStringLiteral("SerialNumber = 'S1'")), 0LL);

    // A answers Yes: its readings are all there.
    QVERIFY(runA->holdsItsRows());
    QStringList messages;
    process(tdb.db(), department, runA->key(), &messages);
    QCOMPARE(messages, QStringList());
    runA->end();
    QCOMPARE(clicks(rows, "CumulativeTotalBW", QStringLiteral("SerialNumber = 'S1'")), 500LL);
    QCOMPARE(clicks(rows, "LastReadingBW", QStringLiteral("SerialNumber = 'S9'")), 70LL);
    QCOMPARE(rows.count(QStringLiteral("InputData")), 0LL);
    QCOMPARE(rows.count(QStringLiteral("StagingRuns")), 0LL);
}

void tst_StagingRuns::deadRunsRowsGoToTheNextRun()
{
    QFETCH(QString, engine);
    QUELT_SHARED_DATABASE(tdb, engine);
    Rows rows(tdb.db());
    const int department = rows.addDepartment(QStringLiteral("D1"));
    const int elsewhere = rows.addDepartment(QStringLiteral("D2"));
    rows.addMachine(department, QStringLiteral("S1"));
    FixedClock clock;

    // Workstation C stages a collected reading and a typed one that never reached InputData, and
    // then its program dies: its connection goes without ending the run.
    int deadKey = 0;
    {
        Workstation c(tdb, QStringLiteral("workstation-c"));
        auto runC = db::StagingRun::begin(c.db, department, clock);
        deadKey = runC->key();
        stage(c.db, *runC, {reading(department, QStringLiteral("S1"), QStringLiteral("A1"), 300, 3)});
        Rows(c.db).insert(QStringLiteral("StandAloneData"),
                          {{D, department},
                           {QStringLiteral("SerialNumber"), QStringLiteral("S1")},
                           {QStringLiteral("AccountCode"), QStringLiteral("A2")},
                           {QStringLiteral("CurrentReadingBW"), 20},
                           {QStringLiteral("ReadingDate"), at(QStringLiteral("2024-02-04 08:00:00"))},
                           {QStringLiteral("RunKey"), deadKey}});

        // While it lives, another workstation's run of the department takes nothing of it.
        auto early = db::StagingRun::begin(tdb.db(), department, clock);
        QVERIFY(db::StagingRun::isAlive(tdb.db(), deadKey, clock.value.toMSecsSinceEpoch()));
        QCOMPARE(early->adoptLeftovers(), 0);
        early->end();
        // It dies: its connection is gone before it could delete anything.
        c.db.close();
        runC.reset();
    }

    // A run of another department takes nothing either.
    FixedClock later;
    // SQLite knows a dead run by its lease running out; the server engines at once.
    later.value = clock.value.addMSecs(db::StagingRun::LeaseMs + 1);
    auto other = db::StagingRun::begin(tdb.db(), elsewhere, later);
    QCOMPARE(other->adoptLeftovers(), 0);
    other->end();

    auto next = db::StagingRun::begin(tdb.db(), department, later);
    QVERIFY(!db::StagingRun::isAlive(tdb.db(), deadKey, later.value.toMSecsSinceEpoch()));
    QCOMPARE(next->adoptLeftovers(), 2);
    QCOMPARE(rows.count(QStringLiteral("StandAloneData")), 0LL);
    QCOMPARE(rows.count(QStringLiteral("StagingRuns WHERE RunKey = %1").arg(deadKey)), 0LL);
    QStringList messages;
    process(tdb.db(), department, next->key(), &messages);
    next->end();
    QCOMPARE(messages, QStringList());
    QCOMPARE(clicks(rows, "LastReadingBW", QStringLiteral("AccountCode = 'A1'")), 300LL);
    QCOMPARE(clicks(rows, "LastReadingBW", QStringLiteral("AccountCode = 'A2'")), 20LL);
    QCOMPARE(rows.count(QStringLiteral("InputData")), 0LL);
}

// SQLite: the lease goes on while the run lives, renewed by a short write of its own, never as part
// of a transaction that happens to be open (such as a dialog's, which must not hold the write lock).
void tst_StagingRuns::leaseRenewedWhileTheRunLives()
{
    QUELT_SHARED_DATABASE(tdb, QStringLiteral("QSQLITE"));
    Rows rows(tdb.db());
    const int department = rows.addDepartment(QStringLiteral("D1"));
    FixedClock clock;
    const QDateTime start = clock.value;
    auto run = db::StagingRun::begin(tdb.db(), department, clock);
    const auto lease = [&] {
        return rows.one(QStringLiteral("SELECT LeaseExpires FROM StagingRuns"))
            .value(QStringLiteral("LeaseExpires"))
            .toLongLong();
    };
    QCOMPARE(lease(), start.toMSecsSinceEpoch() + db::StagingRun::LeaseMs);

    clock.value = start.addMSecs(db::StagingRun::LeaseMs - 1000);
    {
        db::Transaction transaction(tdb.db());
        run->renew();
        transaction.rollback();
    }
    QCOMPARE(lease(), start.toMSecsSinceEpoch() + db::StagingRun::LeaseMs);
    run->renew();
    QCOMPARE(lease(), clock.value.toMSecsSinceEpoch() + db::StagingRun::LeaseMs);

    // Past the first lease it still lives, and another run of the department takes nothing.
    FixedClock later;
    later.value = start.addMSecs(db::StagingRun::LeaseMs + 1000);
    Workstation b(tdb, QStringLiteral("workstation-b"));
    QVERIFY(db::StagingRun::isAlive(b.db, run->key(), later.value.toMSecsSinceEpoch()));
    auto other = db::StagingRun::begin(b.db, department, later);
    QCOMPARE(other->adoptLeftovers(), 0);
    QVERIFY(run->holdsItsRows());
}

void tst_StagingRuns::databaseBeforeRunKeys()
{
    QFETCH(QString, engine);
    TestDatabase tdb(engine, false);
    if (tdb.needsServer())
        QUELT_REQUIRE_SERVICE("QUELT_TEST_PG_PORT", "PostgreSQL");
    QVERIFY2(tdb.open(), qPrintable(tdb.errorText()));
    QSqlDatabase db = tdb.db();

    QFile script(db::SchemaInstaller::scriptPath(tdb.dbEngine()));
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QString before = scriptBeforeRunKeys(QString::fromUtf8(script.readAll()));
    QTemporaryDir dir;
    QFile old(dir.filePath(QStringLiteral("before.sql")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(before.toUtf8());
    old.close();
    db::SchemaInstaller::install(db, old.fileName());

    Rows rows(db);
    const int department = rows.addDepartment(QStringLiteral("D1"));
    QCOMPARE(
        execSql(db,
                QStringLiteral(
                    "INSERT INTO InputData (DepartmentID, SerialNumber, AccountCode, ReadingDate, CurrentReadingBW) "
                    "VALUES (:d, 'S1', 'A1', :t, 55)"),
                {{QStringLiteral("d"), department}, {QStringLiteral("t"), at(QStringLiteral("2024-02-01 08:00:00"))}}),
        QString());

    // The programs refuse to stage on it.
    FixedClock clock;
    QVERIFY(!db::StagingRun::schemaHasRunKeys(db));
    QVERIFY_THROWS_EXCEPTION(db::StagingSchemaOutdated, db::StagingRun::begin(db, department, clock));

    // The installer brings it up to date, and a second time finds nothing to do.
    const QStringList changes = db::SchemaInstaller::upgrade(db);
    QVERIFY2(changes.contains(QStringLiteral("added RunKey to InputData")), qPrintable(changes.join(", ")));
    QCOMPARE(db::SchemaInstaller::upgrade(db), QStringList());
    QVERIFY(db::StagingRun::schemaHasRunKeys(db));
    for (const char *view :
         {"TestMachines", "MachineTestMachines", "TestAccountCodes", "TestClicks", "MachineTestClicks"})
        QCOMPARE(execSql(db, QStringLiteral("SELECT RunKey FROM %1").arg(QLatin1String(view))), QString());

    // The reading staged before is a leftover: the next run of its department processes it.
    auto run = db::StagingRun::begin(db, department, clock);
    QCOMPARE(run->adoptLeftovers(), 1);
    process(db, department, run->key());
    run->end();
    QCOMPARE(clicks(rows, "LastReadingBW", QStringLiteral("SerialNumber = 'S1'")), 55LL);
}

QTEST_GUILESS_MAIN(tst_StagingRuns)
#include "tst_stagingruns.moc"

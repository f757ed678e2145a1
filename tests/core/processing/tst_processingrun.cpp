// The processing run on each engine: Process and its support views, the logged run with its
// steps reporting their own failures, CopyToInputData for manual entry, and the busy guard.
#include "ProcessingFixture.h"

#include "core/common/BusyGuard.h"
#include "core/log/LogFile.h"
#include "core/processing/ProcessingRun.h"
#include "support/TestDatabase.h"

#include <QTest>

using namespace quelt;
using namespace quelt::test;

namespace {

// The keys of a table as "department/serial/account" texts, sorted.
QStringList keys(const Rows &rows, const QString &table, const QStringList &columns,
                 const QHash<int, QString> &departments)
{
    // Each row becomes its key parts joined by "/", DepartmentID shown by its name from
    // departments or, when absent there, as its number; sorting makes the result independent of
    // the engine's row order.
    QStringList result;
    for (const QVariantMap &row : rows.select(QStringLiteral("SELECT * FROM ") + table)) {
        QStringList parts;
        for (const QString &c : columns)
            parts << (c == QLatin1String("DepartmentID")
                          ? departments.value(row.value(c).toInt(), row.value(c).toString())
                          : row.value(c).toString());
        result << parts.join(QLatin1Char('/'));
    }
    result.sort();
    return result;
}

// Column name of the BW meter reading, shared by several tests.
const QString bw = QStringLiteral("CurrentReadingBW");

// A database with department D1 current, and the services of a run over fakes.
struct Scene
{
    // Only D1 exists and the host reports it current; each test adds the devices and totals it
    // needs.
    explicit Scene(TestDatabase &tdb)
        : rows(tdb.db())
        , h(tdb.db())
    {
        d1 = rows.addDepartment(QStringLiteral("D1"));
        h.host.department = d1;
    }
    // A staged per-account reading of D1 taken on 2024-03-01 10:00.
    void stage(const QString &serial, const QString &account, const QVariantMap &more = {}) const
    {
        // The four key columns come first; more is merged after, so its keys add columns or
        // replace these.
        QVariantMap values{{QStringLiteral("DepartmentID"), d1},
                           {QStringLiteral("SerialNumber"), serial},
                           {QStringLiteral("AccountCode"), account},
                           {QStringLiteral("ReadingDate"), at(QStringLiteral("2024-03-01 10:00:00"))}};
        values.insert(more);
        rows.insert(QStringLiteral("InputData"), values);
    }

    Rows rows;
    Harness h;
    int d1 = 0;
};

// Every log write throws, to show a log failure is not swallowed by the run.
class LogThatFails : public LogWriter
{
public:
    void logMessage(const QString &) override { throw std::runtime_error("disk full"); }
};

} // namespace

class tst_ProcessingRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void processAddsExactlyTheMissingKeys_data() { addEngineRows(true); }
    void processAddsExactlyTheMissingKeys();
    void logAndSteps_data() { addEngineRows(true); }
    void logAndSteps();
    void failingStepIsFollowedByTheNext_data() { addEngineRows(true); }
    void failingStepIsFollowedByTheNext();
    void logFailureReachesTheCaller();
    void copyToInputData_data() { addEngineRows(true); }
    void copyToInputData();
    void busyGuardHeldWhileEventsRun();
};

void tst_ProcessingRun::processAddsExactlyTheMissingKeys()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    Rows rows(tdb.db());
    Harness h(tdb.db());
    // With the form present, collectionProgress() hands out the recording bar, so progress can be
    // checked.
    h.host.collectionFormExists = true;

    const int d1 = rows.addDepartment(QStringLiteral("D1"), QStringLiteral("0.0200"), QStringLiteral("0.1500"));
    const int d2 = rows.addDepartment(QStringLiteral("D2"), QStringLiteral("0.0300"), QStringLiteral("0.2500"));
    // 99 maps to "D99" though no such department is created, so rows keeping that id read clearly.
    const QHash<int, QString> names{
        {d1, QStringLiteral("D1")}, {d2, QStringLiteral("D2")}, {99, QStringLiteral("D99")}};
    h.host.department = d1;

    // Already there: device S1 (with its own charges), account A1, total row S1/A1, device totals S1.
    rows.addMachine(d1, QStringLiteral("S1"),
                    {{QStringLiteral("ClickChargeBW"), QStringLiteral("0.0500")},
                     {QStringLiteral("ModelName"), QStringLiteral("Old model")}});
    rows.insert(QStringLiteral("AccountCodes"),
                {{QStringLiteral("DepartmentID"), d1},
                 {QStringLiteral("AccountCode"), QStringLiteral("A1")},
                 {QStringLiteral("UserName"), QStringLiteral("Alice")}});
    rows.insert(QStringLiteral("Clicks"),
                {{QStringLiteral("DepartmentID"), d1},
                 {QStringLiteral("SerialNumber"), QStringLiteral("S1")},
                 {QStringLiteral("AccountCode"), QStringLiteral("A1")},
                 {QStringLiteral("CumulativeTotalBW"), 42}});
    // A null account leaves AccountCode out, as device-level staging has none.
    auto stage
        = [&](const QString &table, int dept, const QString &serial, const QString &account, const QString &model) {
              QVariantMap values{{QStringLiteral("DepartmentID"), dept},
                                 {QStringLiteral("SerialNumber"), serial},
                                 {QStringLiteral("ModelName"), model}};
              if (!account.isNull())
                  values.insert(QStringLiteral("AccountCode"), account);
              rows.insert(table, values);
          };
    const QString input = QStringLiteral("InputData"), machineInput = QStringLiteral("MachineInputData");
    stage(input, d1, QStringLiteral("S1"), QStringLiteral("A1"), QStringLiteral("New model")); // nothing new
    stage(input, d1, QStringLiteral("S1"), QStringLiteral("A2"), QStringLiteral("New model")); // new account, total row
    stage(input, d1, QStringLiteral("S2"), QStringLiteral("A1"), QStringLiteral("M2")); // new device, total row
    stage(input, d1, QStringLiteral("S2"), QStringLiteral("A1"), QStringLiteral("M2")); // the same again
    stage(input, d2, QStringLiteral("S1"), QStringLiteral("A1"), QStringLiteral("M1")); // same keys, other department
    stage(input, 99, QStringLiteral("S9"), QStringLiteral("A9"), QStringLiteral("M9")); // no such department: dropped
    stage(input, 99, QStringLiteral("S1"), QStringLiteral("A9"),
          QStringLiteral("M1")); // S1 is registered elsewhere: kept
    stage(machineInput, d1, QStringLiteral("S1"), QString(), QStringLiteral("M1")); // new device totals
    stage(machineInput, d1, QStringLiteral("S3"), QString(), QStringLiteral("M3")); // new device, device totals
    stage(machineInput, 99, QStringLiteral("S8"), QString(), QStringLiteral("M8")); // dropped
    // A reading without serial number belongs to no device: dropped before its account code counts.
    rows.insert(input,
                {{QStringLiteral("DepartmentID"), d1},
                 {QStringLiteral("SerialNumber"), QVariant(QMetaType(QMetaType::QString))},
                 {QStringLiteral("AccountCode"), QStringLiteral("A7")}});

    // A single Process over the staged rows of every department, not only the current one.
    ProcessingRun(h.services).Process();
    QCOMPARE(h.messages.texts, QStringList());

    const QStringList key2{QStringLiteral("DepartmentID"), QStringLiteral("SerialNumber")};
    // D1/S2 appears once despite two staged rows, D1/S3 comes from device staging and D2/S1 from
    // its own staging; department 99 gets no device row.
    QCOMPARE(keys(rows, QStringLiteral("Machines"), key2, names),
             QStringList(
                 {QStringLiteral("D1/S1"), QStringLiteral("D1/S2"), QStringLiteral("D1/S3"), QStringLiteral("D2/S1")}));
    // A7 is absent since its reading had no serial; 99's A9 is registered because its S1 exists in
    // another department.
    QCOMPARE(keys(rows, QStringLiteral("AccountCodes"), {QStringLiteral("DepartmentID"), QStringLiteral("AccountCode")},
                  names),
             QStringList({QStringLiteral("D1/A1"), QStringLiteral("D1/A2"), QStringLiteral("D2/A1"),
                          QStringLiteral("D99/A9")}));
    QCOMPARE(keys(rows, QStringLiteral("Clicks"), key2 + QStringList{QStringLiteral("AccountCode")}, names),
             QStringList({QStringLiteral("D1/S1/A1"), QStringLiteral("D1/S1/A2"), QStringLiteral("D1/S2/A1"),
                          QStringLiteral("D2/S1/A1"), QStringLiteral("D99/S1/A9")}));
    // Device totals for D1/S1 and D1/S3; 99's S8 was dropped.
    QCOMPARE(keys(rows, QStringLiteral("MachineClicks"), key2, names),
             QStringList({QStringLiteral("D1/S1"), QStringLiteral("D1/S3")}));

    // New devices take their department's default charges and the staged model; the existing
    // device, account and total row keep what they had.
    const QVariantMap s2
        = rows.one(QStringLiteral("SELECT * FROM Machines WHERE DepartmentID = :d AND SerialNumber = 'S2'"),
                   {{QStringLiteral("d"), d1}});
    // New D1/S2 takes D1's defaults 0.0200 and 0.1500 and the staged model, with no name or
    // collection date yet.
    QCOMPARE(s2.value(QStringLiteral("ClickChargeBW")).toString(), QStringLiteral("0.0200"));
    QCOMPARE(s2.value(QStringLiteral("ClickChargeColour")).toString(), QStringLiteral("0.1500"));
    QCOMPARE(s2.value(QStringLiteral("ModelName")).toString(), QStringLiteral("M2"));
    QVERIFY(s2.value(QStringLiteral("DeviceName")).isNull());
    QVERIFY(s2.value(QStringLiteral("DateLastCollected")).isNull());
    const QVariantMap d2s1
        = rows.one(QStringLiteral("SELECT * FROM Machines WHERE DepartmentID = :d"), {{QStringLiteral("d"), d2}});
    // D2/S1 takes D2's defaults 0.0300 and 0.2500 though D1's S1 charges 0.0500: charges go by
    // department.
    QCOMPARE(d2s1.value(QStringLiteral("ClickChargeBW")).toString(), QStringLiteral("0.0300"));
    QCOMPARE(d2s1.value(QStringLiteral("ClickChargeColour")).toString(), QStringLiteral("0.2500"));
    const QVariantMap s1
        = rows.one(QStringLiteral("SELECT * FROM Machines WHERE DepartmentID = :d AND SerialNumber = 'S1'"),
                   {{QStringLiteral("d"), d1}});
    // The existing device keeps its charge and "Old model" despite the staged "New model".
    QCOMPARE(s1.value(QStringLiteral("ClickChargeBW")).toString(), QStringLiteral("0.0500"));
    QCOMPARE(s1.value(QStringLiteral("ModelName")).toString(), QStringLiteral("Old model"));
    // The new account A2 is registered with an empty UserName, while A1 keeps Alice.
    QCOMPARE(
        rows.one(QStringLiteral("SELECT UserName FROM AccountCodes WHERE DepartmentID = :d AND AccountCode = 'A2'"),
                 {{QStringLiteral("d"), d1}})
            .value(QStringLiteral("UserName"))
            .toString(),
        QString());
    QCOMPARE(
        rows.one(QStringLiteral("SELECT UserName FROM AccountCodes WHERE DepartmentID = :d AND AccountCode = 'A1'"),
                 {{QStringLiteral("d"), d1}})
            .value(QStringLiteral("UserName"))
            .toString(),
        QStringLiteral("Alice"));
    // A new total row starts at 0 with no collection date, and the existing S1/A1 keeps 42:
    // Process adds keys without taking readings.
    const QVariantMap newTotal = rows.one(QStringLiteral("SELECT * FROM Clicks WHERE SerialNumber = 'S2'"));
    QCOMPARE(newTotal.value(QStringLiteral("CumulativeTotalBW")).toLongLong(), 0LL);
    QVERIFY(newTotal.value(QStringLiteral("DateLastCollected")).isNull());
    QCOMPARE(
        rows.one(QStringLiteral("SELECT CumulativeTotalBW FROM Clicks WHERE SerialNumber = 'S1' AND AccountCode = 'A1' "
                                "AND DepartmentID = :d"),
                 {{QStringLiteral("d"), d1}})
            .value(QStringLiteral("CumulativeTotalBW"))
            .toLongLong(),
        42LL);

    // Only the readings of devices that no department has are dropped.
    QCOMPARE(rows.count(input), 6LL);
    // Of eight InputData rows, 99/S9 and the NULL-serial row go, leaving 6; of three device rows,
    // 99/S8 goes, leaving 2.
    QCOMPARE(rows.count(machineInput), 2LL);

    // Machines is reopened twice, then each other table Process inserted into once, in this order.
    QCOMPARE(h.host.calls,
             QStringList({QStringLiteral("reopen Machines"), QStringLiteral("reopen Machines"),
                          QStringLiteral("reopen AccountCodes"), QStringLiteral("reopen Clicks"),
                          QStringLiteral("reopen MachineClicks")}));
    // Range 0..4 for four steps, one position per step boundary, with the final 4 repeated.
    QCOMPARE(h.host.progress.positions, (QList<int>{0, 1, 2, 3, 4, 4})); // the last one shows the bar full
    QCOMPARE(h.host.progress.ranges.first(), (QPair<int, int>(0, 4)));

    // A second run finds nothing new.
    ProcessingRun(h.services).Process();
    // Same counts as after the first run.
    QCOMPARE(rows.count(QStringLiteral("Machines")), 4LL);
    QCOMPARE(rows.count(QStringLiteral("Clicks")), 5LL);
}

void tst_ProcessingRun::logAndSteps()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    Scene scene(tdb);
    auto &[rows, h, d1] = scene;

    // A device the department does not have yet: registered, then its first reading taken whole.
    scene.stage(QStringLiteral("S1"), QStringLiteral("A1"), {{bw, 1234}});
    rows.insert(QStringLiteral("MachineInputData"),
                {{QStringLiteral("DepartmentID"), d1},
                 {QStringLiteral("SerialNumber"), QStringLiteral("S1")},
                 {QStringLiteral("ReadingDate"), at(QStringLiteral("2024-03-01 10:00:00"))},
                 {QStringLiteral("CopiesBW"), 77}});

    // S1 has no device row, so the run registers it and takes 1234 and 77 as the first readings
    // whole.
    ProcessingRun(h.services).ProcessReadings();

    QCOMPARE(h.messages.texts, QStringList());
    // Every line ends with the fixed clock's timestamp, so the log compares exactly: Starting then
    // Ending for Process, UpdateTotals, UpdateMachineTotals and RefreshMasters in turn.
    const QString when = LogFile::timestamp(h.clock.value);
    QStringList expected;
    for (const char *step : {"Process", "UpdateTotals", "UpdateMachineTotals", "RefreshMasters"})
        expected << QStringLiteral("Starting %1 ").arg(QLatin1String(step)) + when
                 << QStringLiteral("Ending %1 ").arg(QLatin1String(step)) + when;
    QCOMPARE(h.log.lines, expected);
    QCOMPARE(rows.one(QStringLiteral("SELECT CumulativeTotalBW FROM Clicks"))
                 .value(QStringLiteral("CumulativeTotalBW"))
                 .toLongLong(),
             1234LL);
    QCOMPARE(rows.one(QStringLiteral("SELECT TotalCopies FROM MachineClicks"))
                 .value(QStringLiteral("TotalCopies"))
                 .toLongLong(),
             77LL);
    // Refreshing the masters is the host's last call.
    QCOMPARE(h.host.calls.last(), QStringLiteral("refreshMasters"));
    // Without the collection dialog nothing touches a progress bar.
    QVERIFY(h.host.progress.ranges.isEmpty() && h.host.progress.positions.isEmpty());
}

void tst_ProcessingRun::failingStepIsFollowedByTheNext()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    Scene scene(tdb);
    auto &[rows, h, d1] = scene;
    // Makes refreshMasters throw, so the last step fails too.
    h.host.refreshFailure = QStringLiteral("cannot reopen");
    rows.addMachine(d1, QStringLiteral("S1"));
    // The existing total row lets UpdateTotals apply A1's reading even though Process fails.
    rows.insert(QStringLiteral("Clicks"),
                {{QStringLiteral("DepartmentID"), d1},
                 {QStringLiteral("SerialNumber"), QStringLiteral("S1")},
                 {QStringLiteral("AccountCode"), QStringLiteral("A1")}});
    scene.stage(QStringLiteral("S1"), QStringLiteral("A1"), {{bw, 10}});
    // A new account code that Process will not get to register: its first statement fails.
    scene.stage(QStringLiteral("S1"), QStringLiteral("A2"), {{bw, 20}});
    // Process's first statement reads the view TestMachines, so dropping it makes Process fail
    // before it inserts anything.
    rows.exec(QStringLiteral("DROP VIEW TestMachines"));

    ProcessingRun(h.services).ProcessReadings();

    // One box per failing step, each naming the step; the view name is matched case-insensitively
    // since engines spell unquoted names differently.
    QCOMPARE(h.messages.texts.size(), 2);
    QVERIFY2(h.messages.texts[0].startsWith(QStringLiteral("Error in dmADOQuelt.Process.\n")),
             qPrintable(h.messages.texts[0]));
    QVERIFY2(h.messages.texts[0].contains(QLatin1String("testmachines"), Qt::CaseInsensitive),
             qPrintable(h.messages.texts[0]));
    QCOMPARE(h.messages.texts[1], QStringLiteral("Error in dmADOQuelt.RefreshMasters.\ncannot reopen"));
    // A failed step still logs its Ending line, so the four steps still give eight lines.
    QCOMPARE(h.log.lines.size(), 8);
    QVERIFY(h.log.lines[1].startsWith(QLatin1String("Ending Process ")));
    QVERIFY(h.log.lines[7].startsWith(QLatin1String("Ending RefreshMasters ")));
    // Process stopped at its first statement: nothing after it ran, and no table was reopened...
    QCOMPARE(rows.count(QStringLiteral("AccountCodes")), 0LL);
    // Process reopened nothing, having inserted nothing.
    QCOMPARE(h.host.calls.filter(QStringLiteral("reopen")), QStringList());
    // ... and the totals steps still ran on what was there.
    QCOMPARE(rows.one(QStringLiteral("SELECT CumulativeTotalBW FROM Clicks"))
                 .value(QStringLiteral("CumulativeTotalBW"))
                 .toLongLong(),
             10LL);
}

void tst_ProcessingRun::logFailureReachesTheCaller()
{
    // Runs once, on SQLite, as it has no data rows.
    QUELT_TEST_DATABASE(tdb, QStringLiteral("QSQLITE"));
    Harness h(tdb.db());
    LogThatFails log;
    // Services over the throwing log instead of the harness's MemoryLog, without a run key.
    ProcessingServices services{tdb.db(), h.host, h.messages, log, h.clock, h.matched};
    // The first log write throws out of ProcessReadings before any step touches the host, and the
    // busy guard is released on the way out.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, ProcessingRun(services).ProcessReadings());
    QVERIFY(h.host.calls.isEmpty());
    QVERIFY(!BusyGuard::busy());
}

void tst_ProcessingRun::copyToInputData()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    Rows rows(tdb.db());
    Harness h(tdb.db());
    const int d1 = rows.addDepartment(QStringLiteral("D1"));
    const int d2 = rows.addDepartment(QStringLiteral("D2"));
    h.host.department = d1;

    // Empty: nothing written.
    ProcessingRun(h.services).CopyToInputData();
    // With no typed rows nothing is staged.
    QCOMPARE(rows.count(QStringLiteral("InputData")), 0LL);

    const QDateTime when = at(QStringLiteral("2024-03-31 02:30:00"));
    // The colour reading is a tenth of the BW one, e.g. 200 gives 20.
    auto typed = [&](int dept, const QString &account, int readingBW) {
        rows.insert(QStringLiteral("StandAloneData"),
                    {{QStringLiteral("DepartmentID"), dept},
                     {QStringLiteral("SerialNumber"), QStringLiteral("SA1")},
                     {QStringLiteral("AccountCode"), account},
                     {QStringLiteral("ReadingDate"), when},
                     {QStringLiteral("ModelName"), QStringLiteral("Model")},
                     {QStringLiteral("DeviceName"), QStringLiteral("Front desk")},
                     {QStringLiteral("MachineCode"), QStringLiteral("FD-1")},
                     {QStringLiteral("Location"), QStringLiteral("Hall")},
                     {QStringLiteral("CurrentReadingBW"), readingBW},
                     {QStringLiteral("CurrentReadingColour"), readingBW / 10}});
    };
    typed(d1, QStringLiteral("A1"), 100);
    typed(d1, QStringLiteral("A2"), 200);
    typed(d2, QStringLiteral("A3"), 300); // another department's typed rows stay where they are

    ProcessingRun(h.services).CopyToInputData();
    QCOMPARE(h.messages.texts, QStringList());

    // Only D1's two rows are copied with every typed column, A1 first by the ORDER BY; meters not
    // typed come out as 0.
    const QList<QVariantMap> staged = rows.select(QStringLiteral("SELECT * FROM InputData ORDER BY AccountCode"));
    QCOMPARE(staged.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QVariantMap &r = staged[i];
        QCOMPARE(r.value(QStringLiteral("DepartmentID")).toInt(), d1);
        QCOMPARE(r.value(QStringLiteral("SerialNumber")).toString(), QStringLiteral("SA1"));
        QCOMPARE(r.value(QStringLiteral("AccountCode")).toString(), QStringLiteral("A%1").arg(i + 1));
        QCOMPARE(r.value(QStringLiteral("ReadingDate")).toDateTime(), when);
        QCOMPARE(r.value(QStringLiteral("ModelName")).toString(), QStringLiteral("Model"));
        QCOMPARE(r.value(QStringLiteral("DeviceName")).toString(), QStringLiteral("Front desk"));
        QCOMPARE(r.value(QStringLiteral("MachineCode")).toString(), QStringLiteral("FD-1"));
        QCOMPARE(r.value(QStringLiteral("Location")).toString(), QStringLiteral("Hall"));
        QCOMPARE(r.value(bw).toLongLong(), 100LL * (i + 1));
        QCOMPARE(r.value(QStringLiteral("CurrentReadingColour")).toLongLong(), 10LL * (i + 1));
        QCOMPARE(r.value(QStringLiteral("PrintsBW")).toLongLong(), 0LL);
    }
    // Copying leaves all three typed rows in StandAloneData.
    QCOMPARE(rows.count(QStringLiteral("StandAloneData")), 3LL);

    // The run that follows registers the device and takes the readings; the other meters' last
    // readings become 0.
    h.matched.set(true);
    // A2 totals 200 BW + 20 colour = 220, and the registered device takes the typed DeviceName and
    // the reading date as DateLastCollected.
    ProcessingRun(h.services).ProcessReadings();
    QCOMPARE(h.messages.texts, QStringList());
    const QVariantMap total = rows.one(QStringLiteral("SELECT * FROM Clicks WHERE AccountCode = 'A2'"));
    QCOMPARE(total.value(QStringLiteral("CumulativeTotalBW")).toLongLong(), 200LL);
    QCOMPARE(total.value(QStringLiteral("CumulativeTotalColour")).toLongLong(), 20LL);
    QCOMPARE(total.value(QStringLiteral("CumulativeTotal")).toLongLong(), 220LL);
    const QVariantMap device
        = rows.one(QStringLiteral("SELECT * FROM Machines WHERE DepartmentID = :d"), {{QStringLiteral("d"), d1}});
    QCOMPARE(device.value(QStringLiteral("DeviceName")).toString(), QStringLiteral("Front desk"));
    QCOMPARE(device.value(QStringLiteral("DateLastCollected")).toDateTime(), when);
}

void tst_ProcessingRun::busyGuardHeldWhileEventsRun()
{
    QUELT_TEST_DATABASE(tdb, QStringLiteral("QSQLITE"));
    Scene scene(tdb);
    auto &h = scene.h;
    // One staged reading gives the run work during which it lets events run.
    scene.stage(QStringLiteral("S1"), QStringLiteral("A1"));
    // A command started while the run lets window messages through finds the guard taken.
    bool secondCommandStarted = false;
    // Each time the run lets events through, a second guard tries to take the lock; the || keeps
    // any success.
    h.host.onEvents = [&] {
        BusyGuard second;
        secondCommandStarted = secondCommandStarted || second.acquired();
    };
    ProcessingRun(h.services).ProcessReadings();
    // Events did run, no second guard ever got the lock, and the run released its guard
    // afterwards.
    QVERIFY(h.host.eventsRun > 0);
    QVERIFY(!secondCommandStarted);
    QVERIFY(!BusyGuard::busy());

    // A command that holds the guard itself still gets its run.
    BusyGuard command;
    // With the guard held by the test, the run still logs all four steps and leaves the caller's
    // guard held; command releases it when it goes out of scope.
    QVERIFY(command.acquired());
    // Cleared so the count covers only this run.
    h.log.lines.clear();
    ProcessingRun(h.services).ProcessReadings();
    QCOMPARE(h.log.lines.size(), 8);
    QVERIFY(BusyGuard::busy());
}

QTEST_GUILESS_MAIN(tst_ProcessingRun)
#include "tst_processingrun.moc"

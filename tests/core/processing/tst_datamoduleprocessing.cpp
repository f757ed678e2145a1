// The processing operations run against the real data module: the collection run, manual entry's
// copy and Mark As Billed, with the data module's flag, observer, current department and data sets.
#include "ProcessingFixture.h"

#include "core/db/StagingRun.h"
#include "core/texts/TextCatalogue.h"

#include "core/db/DataModuleObserver.h"
#include "core/db/DataSet.h"
#include "core/db/TdmADOQuelt.h"
#include "core/processing/DataModuleProcessing.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quelt;
using namespace quelt::test;

namespace {

// Stands in for the user interface watching the data module: it keeps each log line with whether
// UpdatingTotals was set while it was logged, and hands out its progress bar only while
// collectionDialogOpen is true.
class Observer : public db::DataModuleObserver
{
public:
    void logMessage(const QString &line) override
    {
        lines << line;
        updatingTotalsWhileLogging << (dataModule && dataModule->UpdatingTotals());
    }
    ProgressSink *processProgress() override { return collectionDialogOpen ? &progress : nullptr; }

    const db::TdmADOQuelt *dataModule = nullptr;
    QStringList lines;
    QList<bool> updatingTotalsWhileLogging;
    bool collectionDialogOpen = false;
    RecordingProgress progress;
};

// A data module connected to the test database through QueltDB.ini, with department D1 current.
struct Module
{
    // D1's charges 0.0500 and 0.2000 are what a device registered by processing inherits; the ini
    // is written into the temporary folder the module is pointed at, and the observer is linked
    // both ways before any connection.
    explicit Module(TestDatabase &tdb)
        : rows(tdb.db())
    {
        department = rows.addDepartment(QStringLiteral("D1"), QStringLiteral("0.0500"), QStringLiteral("0.2000"));
        other = rows.addDepartment(QStringLiteral("D2"));
        tdb.writeIni(dir.path());
        dm.setProgramFolder(dir.path());
        observer.dataModule = &dm;
        dm.setObserver(&observer);
    }
    // Short-circuits: the department is selected only on a successful connection, and both must
    // succeed for the data sets to show D1.
    bool connect() { return dm.ConnectDatabase() && dm.setCurrentDepartment(department); }

    Rows rows;
    QTemporaryDir dir;
    Observer observer;
    db::TdmADOQuelt dm{nullptr, QStringLiteral("dm-processing")};
    RecordingMessages messages;
    FixedClock clock;
    meter::SerialNumberMatched matched;
    int department = 0;
    int other = 0;
};

// Reads one field from every record of a data set as text, so a column compares as a list.
QStringList column(const db::DataSet *ds, const QString &field)
{
    QStringList values;
    for (int row = 0; row < ds->count(); ++row)
        values << ds->recordAt(row).value(field).toString();
    return values;
}

} // namespace

class tst_DataModuleProcessing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void collectionRun_data() { addEngineRows(); }
    void collectionRun();
    void manualEntryAndBilling_data() { addEngineRows(); }
    void manualEntryAndBilling();
};

void tst_DataModuleProcessing::collectionRun()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    Module m(tdb);
    m.matched.set(true);
    // Must be set before the processing object is built, since processProgress() is read once when
    // passed to its constructor; manualEntryAndBilling leaves it closed and gets no progress.
    m.observer.collectionDialogOpen = true;
    const QDateTime when = at(QStringLiteral("2024-04-02 09:15:00"));
    // Two accounts on S1 with 300 BW each, which the Clicks totals must sum to 600.
    for (const char *account : {"A1", "A2"})
        m.rows.insert(QStringLiteral("InputData"),
                      {{QStringLiteral("DepartmentID"), m.department},
                       {QStringLiteral("SerialNumber"), QStringLiteral("S1")},
                       {QStringLiteral("AccountCode"), QString::fromLatin1(account)},
                       {QStringLiteral("ReadingDate"), when},
                       {QStringLiteral("ModelName"), QStringLiteral("MX-1")},
                       {QStringLiteral("DeviceName"), QStringLiteral("Copier")},
                       {QStringLiteral("CurrentReadingBW"), 300}});
    // The device reading carries a different DeviceName; as the device step runs last, its name is
    // the one Machines keeps.
    m.rows.insert(QStringLiteral("MachineInputData"),
                  {{QStringLiteral("DepartmentID"), m.department},
                   {QStringLiteral("SerialNumber"), QStringLiteral("S1")},
                   {QStringLiteral("ReadingDate"), when},
                   {QStringLiteral("ScanBW"), 12},
                   {QStringLiteral("DeviceName"), QStringLiteral("Copier (device)")}});
    QVERIFY(m.connect());
    // Machines is empty before the run, so the device row checked afterwards must come from
    // Process.
    QCOMPARE(m.dm.atblMachines->count(), 0);
    QSignalSpy machinesReopened(m.dm.atblMachines, &db::DataSet::reopened);

    // The rows were staged by a run that is gone: a collection's run of the department takes them
    // over, says so, and processes them.
    DataModuleProcessing processing(m.dm, m.messages, m.clock, m.matched, m.observer.processProgress());
    // Begins a staging run for D1 with the fixed clock; processStaged then takes over the rows of
    // the earlier, gone run.
    auto run = db::StagingRun::begin(m.dm.database(), m.department, m.clock);
    processing.processStaged(*run, processing.log());

    // Exactly one box: the catalogue text followed by the count 3, the number of rows staged
    // above.
    QCOMPARE(m.messages.texts, QStringList{tx(406) + QStringLiteral(" 3")});
    // Four steps each log a start and an end line through the observer, eight in all, and
    // UpdatingTotals is off again afterwards.
    QCOMPARE(m.observer.lines.size(), 8);
    QVERIFY(m.observer.lines.first().startsWith(QLatin1String("Starting Process ")));
    QVERIFY(!m.dm.UpdatingTotals());
    // The table components show the rows Process added, the masters the new totals.
    QVERIFY(machinesReopened.count() >= 1);
    QCOMPARE(column(m.dm.atblMachines, QStringLiteral("SerialNumber")), QStringList{QStringLiteral("S1")});
    // The device step runs last: its reading's details stay.
    QCOMPARE(column(m.dm.atblMachines, QStringLiteral("DeviceName")), QStringList{QStringLiteral("Copier (device)")});
    QCOMPARE(m.dm.atblMachines->recordAt(0).value(QStringLiteral("DateLastCollected")).toDateTime(), when);
    // S1 had no device row, so it carries D1's default 0.0500.
    QCOMPARE(column(m.dm.atblMachines, QStringLiteral("ClickChargeBW")), QStringList{QStringLiteral("0.0500")});
    QCOMPARE(column(m.dm.aqryMachinesMaster, QStringLiteral("SerialNumber")), QStringList{QStringLiteral("S1")});
    QCOMPARE(m.dm.aqryAccountsMaster->count(), 2);
    // ScanBW 12 from the device reading becomes TotalScans 12.
    QCOMPARE(column(m.dm.atblMachineClicks, QStringLiteral("TotalScans")), QStringList{QStringLiteral("12")});
    QCOMPARE(m.rows.one(QStringLiteral("SELECT SUM(CumulativeTotalBW) AS CumulativeTotalBW FROM Clicks"))
                 .value(QStringLiteral("CumulativeTotalBW"))
                 .toLongLong(),
             600LL);
    // Progress went to the collection dialog's bar it was given.
    QVERIFY(m.observer.progress.ranges.contains(QPair<int, int>(0, 4)));
    QVERIFY(m.observer.progress.ranges.contains(QPair<int, int>(0, 1)));
}

void tst_DataModuleProcessing::manualEntryAndBilling()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    Module m(tdb);
    const QDateTime when = at(QStringLiteral("2024-04-02 09:15:00"));
    m.rows.addMachine(m.department, QStringLiteral("SA1"),
                      {{QStringLiteral("StandAlone"), true},
                       {QStringLiteral("ClickChargeBW"), QStringLiteral("0.0500")},
                       {QStringLiteral("ClickChargeColour"), QStringLiteral("0.2000")}});
    m.rows.insert(QStringLiteral("StandAloneData"),
                  {{QStringLiteral("DepartmentID"), m.department},
                   {QStringLiteral("SerialNumber"), QStringLiteral("SA1")},
                   {QStringLiteral("AccountCode"), QStringLiteral("A1")},
                   {QStringLiteral("ReadingDate"), when},
                   {QStringLiteral("CurrentReadingBW"), 1000},
                   {QStringLiteral("CurrentReadingColour"), 100}});
    QVERIFY(m.connect());
    DataModuleProcessing processing(m.dm, m.messages, m.clock, m.matched, m.observer.processProgress());

    // Each operation runs on a fresh run object with the test run key: CopyToInputData stages the
    // stand-alone row, then ProcessReadings takes it.
    processing.run(processing.log(), TestRunKey).CopyToInputData();
    processing.run(processing.log(), TestRunKey).ProcessReadings();
    QCOMPARE(m.messages.texts, QStringList());
    // Without the collection dialog no progress is reported.
    QVERIFY(m.observer.progress.positions.isEmpty());

    QSignalSpy machinesDetail(m.dm.aqryMachinesDetail, &db::DataSet::reopened);
    QSignalSpy accountsDetail(m.dm.aqryAccountsDetail, &db::DataSet::reopened);
    // Priced with SA1's charges: 1000 × 0.05 = 50.0000, 100 × 0.20 = 20.0000, total 70.0000; both
    // detail data sets must reopen.
    processing.billing().MarkAsBilled();
    QCOMPARE(m.messages.texts, QStringList());
    QVERIFY(machinesDetail.count() >= 1);
    QVERIFY(accountsDetail.count() >= 1);
    const QVariantMap history = m.rows.one(QStringLiteral("SELECT * FROM BillingHistory"));
    QCOMPARE(history.value(QStringLiteral("AmountBilledForBW")).toString(), QStringLiteral("50.0000"));
    QCOMPARE(history.value(QStringLiteral("AmountBilledForColour")).toString(), QStringLiteral("20.0000"));
    QCOMPARE(history.value(QStringLiteral("AmountBilledForTotal")).toString(), QStringLiteral("70.0000"));

    // Another department is not billed from this one.
    QVERIFY(m.dm.setCurrentDepartment(m.other));
    processing.billing().MarkAsBilled();
    QCOMPARE(m.rows.count(QStringLiteral("BillingHistory")), 1LL);
}

QTEST_GUILESS_MAIN(tst_DataModuleProcessing)
#include "tst_datamoduleprocessing.moc"

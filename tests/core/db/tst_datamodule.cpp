// The data module dmADOQuelt on each engine: connecting, the data sets and their scoping,
// master/detail following, Reconnect, ExportClicks, the default department and the data-set rules.
#include "core/common/ProgressSink.h"
#include "core/db/DataModuleObserver.h"
#include "core/db/DbError.h"
#include "core/common/Money.h"
#include "core/common/NaiveDateTime.h"
#include "core/db/SqlDialect.h"
#include "core/db/TdmADOQuelt.h"
#include "core/texts/TextCatalogue.h"
#include "support/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace quelt;
using namespace quelt::db;
using quelt::test::execSql;
using quelt::test::TestDatabase;

namespace {

// Records what the data module reports. processProgress returns itself only while
// collectionDialogOpen is set, otherwise null, which is how stepProgressAndLog tells whether
// progress moves.
class RecordingObserver
    : public DataModuleObserver
    , public quelt::ProgressSink
{
public:
    void connectionFailed(const QString &message) override { failures.append(message); }
    void logMessage(const QString &line) override { lines.append(line); }
    quelt::ProgressSink *processProgress() override { return collectionDialogOpen ? this : nullptr; }
    void setRange(int minimum, int maximum) override { ranges.append({minimum, maximum}); }
    void setPosition(int position) override { positions.append(position); }

    QStringList failures;
    QStringList lines;
    bool collectionDialogOpen = false;
    QList<QPair<int, int>> ranges;
    QList<int> positions;
};

// Inserts a department through the engine's dialect and returns its generated key as an int. The
// charges are parsed as Money and dereferenced without a check, so the strings passed must parse.
int addDepartment(QSqlDatabase db, const QString &name, const QString &chargeBW = QStringLiteral("0.05"),
                  const QString &chargeColour = QStringLiteral("0.25"))
{
    return int(SqlDialect::forDatabase(db).insertReturningKey(
        db, QStringLiteral("Departments"),
        {QStringLiteral("Name"), QStringLiteral("DefaultChargeBW"), QStringLiteral("DefaultChargeColour")},
        {name, Money::parse(chargeBW)->toVariant(), Money::parse(chargeColour)->toVariant()},
        QStringLiteral("DepartmentID")));
}

// Reads the field from every row as text in the data set's own order, so comparisons with it also
// check sorting.
QStringList column(const DataSet *ds, const QString &field)
{
    QStringList values;
    for (int row = 0; row < ds->count(); ++row)
        values.append(ds->recordAt(row).value(field).toString());
    return values;
}

// Connects a data module to the test database: through QueltDB.ini for SQLite and PostgreSQL,
// through a connector opening QODBC to PostgreSQL for "odbc".
struct Fixture
{
    // The data module's program folder is a fresh temporary folder. For QODBC a connector opens
    // the test database and throws DbError if it stays closed; every other engine gets a
    // QueltDB.ini written into that folder.
    explicit Fixture(TestDatabase &database)
        : tdb(database)
    {
        dm.setProgramFolder(dir.path());
        dm.setObserver(&observer);
        if (tdb.engine() == QLatin1String("QODBC")) {
            dm.setConnector([this](const quelt::QueltDbSettings &, const QString &, const QString &name) {
                QSqlDatabase db = tdb.openConnection(name);
                if (!db.isOpen())
                    throw DbError(QStringLiteral("ODBC"), db.lastError());
                return db;
            });
        } else {
            tdb.writeIni(dir.path());
        }
    }

    TestDatabase &tdb;
    QTemporaryDir dir;
    RecordingObserver observer;
    // Declared last, so the module is destroyed before the observer it points to and before the
    // folder.
    TdmADOQuelt dm{nullptr, QStringLiteral("dm-under-test")};
};

// Two departments: "First" with devices S1 (stand-alone) and S2 and account codes 100, 200;
// "Second" with device S1 and account code 100. Totals, billing history, groups and staged rows.
struct Sample
{
    int first = 0;
    int second = 0;
};

Sample populate(QSqlDatabase db)
{
    // S2 of "First" is inserted before S1, so lists that come back as S1, S2 show sorting by
    // serial number.
    Sample s;
    s.first = addDepartment(db, QStringLiteral("First"));
    s.second = addDepartment(db, QStringLiteral("Second"));
    const QString machine
        = "INSERT INTO Machines (DepartmentID, SerialNumber, ModelName, DeviceName, StandAlone) VALUES (:d, :s, :m, :n, :f)";
    execSql(db, machine, {{"d", s.first}, {"s", "S2"}, {"m", "ModelB"}, {"n", QVariant()}, {"f", false}});
    execSql(db, machine, {{"d", s.first}, {"s", "S1"}, {"m", "ModelA"}, {"n", "Front desk"}, {"f", true}});
    execSql(db, machine, {{"d", s.second}, {"s", "S1"}, {"m", "ModelZ"}, {"n", "Other"}, {"f", false}});
    const QString code = "INSERT INTO AccountCodes (DepartmentID, AccountCode, UserName) VALUES (:d, :a, :u)";
    execSql(db, code, {{"d", s.first}, {"a", "200"}, {"u", "Alice"}});
    // The code "100  " keeps trailing blanks, while "Second" stores plain "100".
    execSql(db, code, {{"d", s.first}, {"a", "100  "}, {"u", "Bob"}});
    execSql(db, code, {{"d", s.second}, {"a", "100"}, {"u", "Carol"}});
    const QString click
        = "INSERT INTO Clicks (DepartmentID, SerialNumber, AccountCode, CumulativeTotalBW, CumulativeTotalColour, "
          "TotalBilledForBW, TotalBilledForColour, CumulativeTotal) VALUES (:d, :s, :a, :bw, :c, :tbw, :tc, :t)";
    execSql(db, click,
            {{"d", s.first}, {"s", "S1"}, {"a", "200"}, {"bw", 10}, {"c", 5}, {"tbw", 4}, {"tc", 1}, {"t", 15}});
    execSql(db, click,
            {{"d", s.first}, {"s", "S1"}, {"a", "100  "}, {"bw", 20}, {"c", 0}, {"tbw", 0}, {"tc", 0}, {"t", 20}});
    // Code 999 has clicks but no AccountCodes row; the totals leave out its 1000 pages.
    execSql(db, click,
            {{"d", s.first}, {"s", "S1"}, {"a", "999"}, {"bw", 1000}, {"c", 0}, {"tbw", 0}, {"tc", 0}, {"t", 1000}});
    execSql(db, click,
            {{"d", s.first}, {"s", "S2"}, {"a", "200"}, {"bw", 7}, {"c", 3}, {"tbw", 0}, {"tc", 0}, {"t", 10}});
    execSql(db, click,
            {{"d", s.second}, {"s", "S1"}, {"a", "100"}, {"bw", 2}, {"c", 2}, {"tbw", 0}, {"tc", 0}, {"t", 4}});
    execSql(db, "INSERT INTO MachineClicks (DepartmentID, SerialNumber, TotalCopies) VALUES (:d, 'S1', :t)",
            {{"d", s.first}, {"t", 11}});
    execSql(db, "INSERT INTO MachineClicks (DepartmentID, SerialNumber, TotalCopies) VALUES (:d, 'S1', :t)",
            {{"d", s.second}, {"t", 22}});
    const QString history
        = "INSERT INTO BillingHistory (AccountCode, DepartmentID, SerialNumber, AmountBilledForBW, BillingDate) "
          "VALUES (:a, :d, :s, :m, :b)";
    // The two billing rows for code 200 are inserted newest first, so the history's date order is
    // tested.
    execSql(db, history,
            {{"a", "200"},
             {"d", s.first},
             {"s", "S1"},
             {"m", "0.2"},
             {"b", naiveDateTime(QDate(2024, 5, 2), QTime(9, 0))}});
    execSql(db, history,
            {{"a", "200"},
             {"d", s.first},
             {"s", "S1"},
             {"m", "0.1"},
             {"b", naiveDateTime(QDate(2024, 1, 2), QTime(9, 0))}});
    execSql(
        db, history,
        {{"a", "100"}, {"d", s.second}, {"s", "S1"}, {"m", "9"}, {"b", naiveDateTime(QDate(2024, 3, 2), QTime(9, 0))}});
    const qint64 group = SqlDialect::forDatabase(db).insertReturningKey(db, "Groups", {"Name", "DepartmentID"},
                                                                        {"G1", s.first}, "GroupID");
    const qint64 otherGroup = SqlDialect::forDatabase(db).insertReturningKey(db, "Groups", {"Name", "DepartmentID"},
                                                                             {"G2", s.second}, "GroupID");
    execSql(db, "INSERT INTO GroupMembers (GroupID, AccountCode, AccountCodeDepartment) VALUES (:g, '200', :d)",
            {{"g", group}, {"d", s.first}});
    execSql(db, "INSERT INTO GroupMembers (GroupID, AccountCode, AccountCodeDepartment) VALUES (:g, '100', :d)",
            {{"g", otherGroup}, {"d", s.second}});
    // Staged rows: one for each department, and a device-level staged row for "Second" only.
    execSql(db, "INSERT INTO InputData (DepartmentID, SerialNumber, AccountCode) VALUES (:d, 'S1', '1')",
            {{"d", s.first}});
    execSql(db, "INSERT INTO InputData (DepartmentID, SerialNumber, AccountCode) VALUES (:d, 'S9', '1')",
            {{"d", s.second}});
    execSql(db, "INSERT INTO MachineInputData (DepartmentID, SerialNumber) VALUES (:d, 'S9')", {{"d", s.second}});
    return s;
}

} // namespace

class tst_DataModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test with a _data slot runs once per engine row that addEngineRows supplies.
    void connectOpensTheStartDataSets_data() { quelt::test::addEngineRows(true); }
    void connectOpensTheStartDataSets();
    void scopingAndMasterDetail_data() { quelt::test::addEngineRows(true); }
    void scopingAndMasterDetail();
    void labelsWithoutNames_data() { quelt::test::addEngineRows(true); }
    void labelsWithoutNames();
    void reconnectReturnsToDepartment_data() { quelt::test::addEngineRows(true); }
    void reconnectReturnsToDepartment();
    void exportClicksDropAndCreate_data();
    void exportClicksDropAndCreate();
    void exportClicksCreationFailure();
    void connectionFailure_data();
    void connectionFailure();
    void defaultDepartment_data() { quelt::test::addEngineRows(true); }
    void defaultDepartment();
    void defaultDepartmentTextsFitTheirColumns_data() { quelt::test::addEngineRows(false); }
    void defaultDepartmentTextsFitTheirColumns();
    void dataSetRules_data() { quelt::test::addEngineRows(true); }
    void dataSetRules();
    void calculatedFields();
    void stepProgressAndLog();
};

void tst_DataModule::connectOpensTheStartDataSets()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    const Sample sample = populate(tdb.db());
    Fixture f(tdb);
    QSignalSpy departments(&f.dm, &TdmADOQuelt::departmentChanged);

    // On failure the recorded messages are shown, joined by "|".
    QVERIFY2(f.dm.ConnectDatabase(), qPrintable(f.observer.failures.join('|')));
    QVERIFY(f.dm.isConnected());
    // The dialect reports PostgreSQL when the test database is PostgreSQL and SQLite otherwise.
    QCOMPARE(f.dm.dialect().engine(),
             quelt::DbEngine::PostgreSql == tdb.dbEngine() ? quelt::DbEngine::PostgreSql : quelt::DbEngine::Sqlite);

    QStringList open;
    for (DataSet *ds : f.dm.dataSets()) {
        if (ds->isOpen())
            open.append(ds->name());
    }
    QStringList expected;
    for (DataSet *ds : f.dm.dataSetsOpenedAtStart())
        expected.append(ds->name());
    // The list of start data sets is compared in its order; the sets found open are compared after
    // sorting both.
    QCOMPARE(
        expected,
        QStringList({"atblDepartments", "atblMachines", "atblAccountCodes", "atblClicks", "atblMachineClicks",
                     "qryMachineClicksMachineMaster", "aqryMachinesMaster", "aqryAccountsDetail", "aqryMachineTotals",
                     "aqryAccountsMaster", "aqryMachinesDetail", "aqryAccountTotals", "atblInputData",
                     "atblMachineInputData", "aqryBillingHistory", "atblGroups", "qryGroupMembers"}));
    std::sort(open.begin(), open.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(open, expected);

    // The first department is current, and the program heard of it.
    QCOMPARE(f.dm.currentDepartmentId(), sample.first);
    // departmentChanged fired during the connect, with the first department as its last value.
    QVERIFY(!departments.isEmpty());
    QCOMPARE(departments.last().at(0).toInt(), sample.first);
    QCOMPARE(f.dm.currentDepartment().value("Name").toString(), QStringLiteral("First"));
    QCOMPARE(f.dm.atblDepartments->count(), 2);
    // Column names keep their spelling on every engine.
    QVERIFY(f.dm.atblClicks->fieldNames().contains(QStringLiteral("CumulativeTotalPagesBw")));
    QCOMPARE(f.dm.atblDepartments->headerData(0, Qt::Horizontal).toString(), QStringLiteral("DepartmentID"));

    // Disconnecting closes and empties every data set and leaves no current department (-1).
    f.dm.DisconnectDatabase();
    QVERIFY(!f.dm.isConnected());
    for (DataSet *ds : f.dm.dataSets())
        QVERIFY2(!ds->isOpen() && ds->count() == 0, qPrintable(ds->name()));
    QCOMPARE(f.dm.currentDepartmentId(), -1);
}

void tst_DataModule::scopingAndMasterDetail()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    const Sample sample = populate(tdb.db());
    Fixture f(tdb);
    QVERIFY(f.dm.ConnectDatabase());
    TdmADOQuelt &dm = f.dm;

    // Department "First": every scoped data set holds its rows only, staging tables included.
    QCOMPARE(column(dm.atblMachines, "SerialNumber"), QStringList({"S1", "S2"}));
    // Codes keep their stored blanks, and "100  " sorts before "200".
    QCOMPARE(column(dm.atblAccountCodes, "AccountCode"), QStringList({"100  ", "200"}));
    // Four click rows in "First", the one for code 999 included.
    QCOMPARE(dm.atblClicks->count(), 4);
    QCOMPARE(column(dm.atblMachineClicks, "TotalCopies"), QStringList({"11"}));
    QCOMPARE(column(dm.atblInputData, "SerialNumber"), QStringList({"S1"}));
    QCOMPARE(dm.atblMachineInputData->count(), 0);
    QCOMPARE(column(dm.atblGroups, "Name"), QStringList({"G1"}));
    QCOMPARE(column(dm.qryGroupMembers, "AccountCode"), QStringList({"200"}));
    // Group members are scoped through AccountCodeDepartment: only G1's member from "First".
    QCOMPARE(column(dm.qryGroupMembers, "DepartmentID"), QStringList({QString::number(sample.first)}));

    // Devices master -> per-account totals, device totals and the device-level row.
    QCOMPARE(column(dm.aqryMachinesMaster, "Machine"), QStringList({"[ S1 ] ModelA", "[ S2 ] ModelB"}));
    // No device has been collected yet, so the date is null.
    QVERIFY(dm.aqryMachinesMaster->currentRecord().value("DateLastCollected").isNull());
    // Sorted by user name, Alice before Bob, with the code trimmed inside the brackets.
    QCOMPARE(column(dm.aqryAccountsDetail, "Name"), QStringList({"[200]Alice", "[100]Bob"})); // by UserName
    QCOMPARE(dm.aqryAccountsDetail->fieldNames().size(), 32); // with the label's account code and user name
    QCOMPARE(dm.aqryMachineTotals->count(), 1);
    // S1's totals: 15 + 20 = 35 pages from codes 200 and "100  "; 999 is left out. Billed: 4 + 1 =
    // 5.
    QCOMPARE(dm.aqryMachineTotals->value("CT").toLongLong(), 35); // the code 999 has no AccountCodes row
    QCOMPARE(dm.aqryMachineTotals->value("TBF").toLongLong(), 5);
    QCOMPARE(dm.qryMachineClicksMachineMaster->value("TotalCopies").toInt(), 11);
    // On S2 only code 200 has clicks (10 pages), and S2 has no MachineClicks row.
    QVERIFY(dm.aqryMachinesMaster->setCurrentRow(1));
    QCOMPARE(column(dm.aqryAccountsDetail, "Name"), QStringList({"[200]Alice"}));
    QCOMPARE(dm.aqryMachineTotals->value("CT").toLongLong(), 10);
    QCOMPARE(dm.qryMachineClicksMachineMaster->count(), 0);

    // Account codes master -> per-device totals, account totals, billing history by date.
    QCOMPARE(column(dm.aqryAccountsMaster, "Name"), QStringList({"[ 100 ] Bob", "[ 200 ] Alice"}));
    QCOMPARE(column(dm.aqryMachinesDetail, "Machine"), QStringList({"[ S1 ] ModelA"}));
    QVERIFY(dm.aqryAccountsMaster->locate({{"AccountCode", "200"}}));
    QCOMPARE(column(dm.aqryMachinesDetail, "Machine"), QStringList({"[ S1 ] ModelA", "[ S2 ] ModelB"}));
    QCOMPARE(dm.aqryMachinesDetail->fieldNames().size(), 32); // with the label's serial number and model
    // Code 200: 15 on S1 plus 10 on S2 = 25 pages; billed 4 + 1 + 0 = 5.
    QCOMPARE(dm.aqryAccountTotals->value("CT").toLongLong(), 25);
    QCOMPARE(dm.aqryAccountTotals->value("TBF").toLongLong(), 5);
    QCOMPARE(dm.aqryBillingHistory->count(), 2);
    // Oldest first: 2 January, then 2 May with 0.2.
    QCOMPARE(readDateTime(dm.aqryBillingHistory->recordAt(0).value("BillingDate")).date(), QDate(2024, 1, 2));
    QCOMPARE(Money::fromVariant(dm.aqryBillingHistory->recordAt(1).value("AmountBilledForBW")), Money::parse("0.2"));

    // The models behave as Qt models through every re-scoping below.
    QAbstractItemModelTester machinesTester(dm.aqryMachinesMaster,
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Moving the department re-scopes everything, core data sets included.
    QSignalSpy departments(&dm, &TdmADOQuelt::departmentChanged);
    // One move emits one departmentChanged.
    QVERIFY(dm.setCurrentDepartment(sample.second));
    QCOMPARE(departments.size(), 1);
    QCOMPARE(column(dm.atblMachines, "ModelName"), QStringList({"ModelZ"}));
    QCOMPARE(column(dm.atblInputData, "SerialNumber"), QStringList({"S9"}));
    QCOMPARE(column(dm.atblMachineInputData, "SerialNumber"), QStringList({"S9"}));
    QCOMPARE(column(dm.aqryMachinesMaster, "Machine"), QStringList({"[ S1 ] ModelZ"}));
    QCOMPARE(column(dm.aqryAccountsDetail, "Name"), QStringList({"[100]Carol"}));
    QCOMPARE(dm.qryMachineClicksMachineMaster->value("TotalCopies").toInt(), 22);
    // Money is read back with four decimals.
    QCOMPARE(column(dm.aqryBillingHistory, "AmountBilledForBW"), QStringList({"9.0000"}));
    QCOMPARE(column(dm.qryGroupMembers, "AccountCode"), QStringList({"100"}));
    // An unknown department is refused and the current one stays.
    QVERIFY(!dm.setCurrentDepartment(9999));
    QCOMPARE(dm.currentDepartmentId(), sample.second);

    // atblClicks (no window shows it) reads its rows when first used after re-scoping.
    QVERIFY(dm.atblClicks->readOnDemand());
    QVERIFY(dm.setCurrentDepartment(sample.first));
    QCOMPARE(execSql(tdb.db(),
                     "INSERT INTO Clicks (DepartmentID, SerialNumber, AccountCode) VALUES (:d, 'S2', '100  ')",
                     {{"d", sample.first}}),
             QString());
    QVERIFY(dm.atblClicks->isOpen());
    QCOMPARE(dm.atblClicks->count(), 5);
    QCOMPARE(dm.atblClicks->currentRow(), 0);
    // After refresh the cursor stays on the located row rather than returning to the first.
    QVERIFY(dm.atblClicks->locate({{"SerialNumber", "S2"}, {"AccountCode", "200"}}));
    dm.atblClicks->refresh();
    QCOMPARE(dm.atblClicks->value("AccountCode").toString(), QStringLiteral("200"));
    QCOMPARE(dm.atblClicks->value("SerialNumber").toString(), QStringLiteral("S2"));
    {
        // A view on it reads it at once, and sees consistent rows through re-scoping.
        QAbstractItemModelTester clicksTester(dm.atblClicks, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(dm.setCurrentDepartment(sample.second));
        QCOMPARE(dm.atblClicks->rowCount(), 1);
    }

    // A department without devices or codes shows empty details, not stale ones.
    const int empty = addDepartment(tdb.db(), QStringLiteral("Empty"));
    // The department was added behind the module's back, so the list is re-read before moving to
    // it.
    dm.atblDepartments->refresh();
    QVERIFY(dm.setCurrentDepartment(empty));
    for (DataSet *ds :
         {dm.atblMachines, dm.aqryMachinesMaster, dm.aqryAccountsDetail, dm.aqryMachineTotals, dm.aqryAccountsMaster,
          dm.aqryMachinesDetail, dm.aqryAccountTotals, dm.qryMachineClicksMachineMaster, dm.aqryBillingHistory}) {
        // A department with no rows leaves every data set open, empty and with no current row
        // (-1).
        QVERIFY2(ds->isOpen() && ds->count() == 0 && ds->currentRow() == -1, qPrintable(ds->name()));
    }

    // Stand-alone devices: opened by manual entry, scoped like the rest.
    QVERIFY(dm.setCurrentDepartment(sample.first));
    // aqryAllMachines is not among the start data sets; opened by hand it lists only First's
    // stand-alone device S1.
    dm.aqryAllMachines->open();
    QCOMPARE(column(dm.aqryAllMachines, "Machine"), QStringList({"[ S1 ] ModelA"}));

    // RefreshMasters' hook: masters re-read from the server and stand on their first rows.
    QVERIFY(dm.aqryMachinesMaster->setCurrentRow(1));
    // The new device S0 sorts first; after reopenMasterQueries the master stands on it, and S0 has
    // no clicks, so its detail is empty.
    QCOMPARE(execSql(tdb.db(), "INSERT INTO Machines (DepartmentID, SerialNumber, ModelName) VALUES (:d, 'S0', 'New')",
                     {{"d", sample.first}}),
             QString());
    dm.reopenMasterQueries();
    QCOMPARE(column(dm.aqryMachinesMaster, "SerialNumber"), QStringList({"S0", "S1", "S2"}));
    QCOMPARE(dm.aqryMachinesMaster->currentRow(), 0);
    QCOMPARE(dm.aqryAccountsDetail->count(), 0);
}

// A device without a model name and an account code without a user name still show their key.
void tst_DataModule::labelsWithoutNames()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    const int department = addDepartment(tdb.db(), QStringLiteral("Only"));
    execSql(tdb.db(),
            "INSERT INTO Machines (DepartmentID, SerialNumber, ModelName, StandAlone) VALUES (:d, 'S3', NULL, :f)",
            {{"d", department}, {"f", true}});
    execSql(tdb.db(), "INSERT INTO AccountCodes (DepartmentID, AccountCode, UserName) VALUES (:d, '300 ', NULL)",
            {{"d", department}});
    execSql(tdb.db(), "INSERT INTO Clicks (DepartmentID, SerialNumber, AccountCode) VALUES (:d, 'S3', '300 ')",
            {{"d", department}});
    Fixture f(tdb);
    QVERIFY(f.dm.ConnectDatabase());
    f.dm.aqryAllMachines->open();

    // A null model name leaves the label as "[ S3 ] "; the code "300 " is trimmed in both account
    // labels, and the detail label ends after the bracket.
    QCOMPARE(column(f.dm.aqryMachinesMaster, "Machine"), QStringList{"[ S3 ] "});
    QCOMPARE(column(f.dm.aqryAllMachines, "Machine"), QStringList{"[ S3 ] "});
    QCOMPARE(column(f.dm.aqryMachinesDetail, "Machine"), QStringList{"[ S3 ] "});
    QCOMPARE(column(f.dm.aqryAccountsMaster, "Name"), QStringList{"[ 300 ] "});
    QCOMPARE(column(f.dm.aqryAccountsDetail, "Name"), QStringList{"[300]"});
}

void tst_DataModule::reconnectReturnsToDepartment()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    const Sample sample = populate(tdb.db());
    const int third = addDepartment(tdb.db(), QStringLiteral("Third"));
    Fixture f(tdb);
    QVERIFY(f.dm.ConnectDatabase());

    QVERIFY(f.dm.setCurrentDepartment(sample.second));
    QVERIFY(f.dm.ReconnectDatabase());
    // Reconnecting goes back to the department current before it.
    QCOMPARE(f.dm.currentDepartmentId(), sample.second);
    QCOMPARE(column(f.dm.atblMachines, "ModelName"), QStringList({"ModelZ"}));

    // Rows written meanwhile by another program are read anew.
    QCOMPARE(execSql(tdb.db(), "UPDATE Departments SET Name = 'Renamed' WHERE DepartmentID = :d", {{"d", third}}),
             QString());
    QVERIFY(f.dm.setCurrentDepartment(third));
    QVERIFY(f.dm.ReconnectDatabase());
    QCOMPARE(f.dm.currentDepartment().value("Name").toString(), QStringLiteral("Renamed"));

    // The current department deleted by the administrator tool: the first one becomes current.
    QCOMPARE(execSql(tdb.db(), "DELETE FROM Departments WHERE DepartmentID = :d", {{"d", third}}), QString());
    QVERIFY(f.dm.ReconnectDatabase());
    QCOMPARE(f.dm.currentDepartmentId(), sample.first);
    QCOMPARE(column(f.dm.atblMachines, "SerialNumber"), QStringList({"S1", "S2"}));

    // With no department at all, Refresh still reconnects.
    QCOMPARE(execSql(tdb.db(), "DELETE FROM Departments"), QString());
    QVERIFY(f.dm.ReconnectDatabase());
    QCOMPARE(f.dm.currentDepartmentId(), -1);
    QVERIFY(f.dm.ReconnectDatabase());
}

void tst_DataModule::exportClicksDropAndCreate_data()
{
    QTest::addColumn<QString>("engine");
    // "view" is a view whose only column is Marker, standing for one the program defined itself.
    QTest::addColumn<QString>("existing"); // "view" (our own marker definition), "table" or "none"
    // isView is passed to setExportClicksIsView; the row names call it the data source being
    // registered.
    QTest::addColumn<bool>("isView");
    QTest::addColumn<QString>("result"); // "program view", "marker view", "table"
    for (const char *engine : {"QSQLITE", "QPSQL", "QODBC"}) {
        const QByteArray e(engine);
        QTest::newRow(e + " view, data source registered: re-created") << engine << "view" << true << "program view";
        QTest::newRow(e + " view, not registered: left alone") << engine << "view" << false << "marker view";
        QTest::newRow(e + " missing, registered: created") << engine << "none" << true << "program view";
        QTest::newRow(e + " missing, not registered: created") << engine << "none" << false << "program view";
        QTest::newRow(e + " table, not registered: replaced") << engine << "table" << false << "program view";
        QTest::newRow(e + " table, registered: table stays") << engine << "table" << true << "table";
    }
}

void tst_DataModule::exportClicksDropAndCreate()
{
    QFETCH(QString, engine);
    QFETCH(QString, existing);
    QFETCH(bool, isView);
    QFETCH(QString, result);
    QUELT_TEST_DATABASE(tdb, engine);
    QSqlDatabase db = tdb.db();
    const SqlDialect dialect = SqlDialect::forDatabase(db);

    // Each row starts from the state it names: the drop must succeed, so a fresh test database
    // holds the view.
    QCOMPARE(tdb.exec("DROP VIEW ExportClicks"), QString());
    if (existing == "view")
        QCOMPARE(tdb.exec("CREATE VIEW ExportClicks AS SELECT DepartmentID AS Marker FROM Departments"), QString());
    else if (existing == "table")
        QCOMPARE(tdb.exec("CREATE TABLE ExportClicks (TableMarker INTEGER)"), QString());

    Fixture f(tdb);
    f.dm.setExportClicksIsView(isView);
    // The first pass connects, the second reconnects; both must leave the same outcome.
    for (int connection = 0; connection < 2; ++connection) { // the same on every (re)connection
        QVERIFY(connection == 0 ? f.dm.ConnectDatabase() : f.dm.ReconnectDatabase());
        QSqlQuery q(db);
        // WHERE 1 = 0 reads only the columns; finish() releases the result before the reconnect
        // handles the view again.
        QVERIFY(q.exec("SELECT * FROM ExportClicks WHERE 1 = 0"));
        const QSqlRecord record = q.record();
        q.finish();
        if (result == "program view") {
            QVERIFY(dialect.viewExists(db, "ExportClicks"));
            // The program's view has 100 columns, the last BilledCost; canonicalName evens out the
            // case engines give back.
            QCOMPARE(record.count(), 83 + 17);
            QCOMPARE(SqlDialect::canonicalName(record.fieldName(record.count() - 1)), QStringLiteral("BilledCost"));
        } else if (result == "marker view") {
            QVERIFY(dialect.viewExists(db, "ExportClicks"));
            QCOMPARE(SqlDialect::canonicalName(record.fieldName(0)).toLower(), QStringLiteral("marker"));
        } else {
            QVERIFY(dialect.tableExists(db, "ExportClicks"));
            // Compared in lower case, since PostgreSQL folds unquoted names.
            QCOMPARE(record.fieldName(0).toLower(), QStringLiteral("tablemarker"));
        }
    }
    QVERIFY(f.observer.failures.isEmpty());
}

void tst_DataModule::exportClicksCreationFailure()
{
    QUELT_TEST_DATABASE(tdb, QStringLiteral("QSQLITE"));
    QCOMPARE(tdb.exec("DROP VIEW ExportClicks"), QString());
    Fixture f(tdb);
    // A connection that may read but not change the schema: the creation fails.
    f.dm.setConnector([&](const quelt::QueltDbSettings &, const QString &, const QString &name) {
        QSqlDatabase db = tdb.openConnection(name);
        QSqlQuery(db).exec("PRAGMA query_only = ON");
        return db;
    });
    // The failed creation makes the whole connect fail: one message, nothing connected, no data
    // set left open.
    QVERIFY(!f.dm.ConnectDatabase());
    QCOMPARE(f.observer.failures.size(), 1);
    QVERIFY(!f.dm.isConnected());
    for (DataSet *ds : f.dm.dataSets())
        QVERIFY(!ds->isOpen());
}

void tst_DataModule::connectionFailure_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("server");
    // The ini gives no server, so the message names one built from the computer name set below,
    // "TESTPC".
    QTest::newRow("missing SQLite file") << QByteArray(
        "[QueltDatabase]\r\nDriver=SQLite\r\nDatabaseName=gone.sqlite\r\n")
                                         << "gone.sqlite"
                                         << "TESTPC\\SQLExpress";
    // The ini gives no database name, so the message shows "NORV_Quelt".
    QTest::newRow("unknown driver") << QByteArray("[QueltDatabase]\r\nDriver=Paradox\r\nServerName=SRV\\X\r\n")
                                    << "NORV_Quelt"
                                    << "SRV\\X";
    // Port 1 on the local address, so the connection attempt is refused.
    QTest::newRow("no server") << QByteArray(
        "[QueltDatabase]\r\nDriver=PostgreSQL\r\nServerName=127.0.0.1:1\r\nDatabaseName=db\r\n")
                               << "db"
                               << "127.0.0.1:1";
}

void tst_DataModule::connectionFailure()
{
    QFETCH(QByteArray, ini);
    QTemporaryDir dir;
    QFile file(dir.filePath("QueltDB.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();
    RecordingObserver observer;
    TdmADOQuelt dm(nullptr, QStringLiteral("failing"));
    dm.setProgramFolder(dir.path());
    dm.setComputerName(QStringLiteral("TESTPC"));
    dm.setObserver(&observer);
    QVERIFY(!dm.ConnectDatabase());
    QVERIFY(!dm.isConnected());
    QFETCH(QString, database);
    QFETCH(QString, server);
    // The message is built from catalogue texts 338 to 341 around the database and server names.
    QCOMPARE(observer.failures,
             QStringList({quelt::tx(338) + database + quelt::tx(339) + server + "\n" + quelt::tx(340) + "\n"
                          + quelt::tx(341)}));
    QCOMPARE(dm.connectionFailureText(), observer.failures.first());
    // The failed connect did not create the missing SQLite file.
    QVERIFY(!QFile::exists(dir.filePath("gone.sqlite")));
    // Without a connection no default department is added.
    QVERIFY(!dm.addDefaultDepartmentIfEmpty()); // only when connected
}

void tst_DataModule::defaultDepartment()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    Fixture f(tdb);
    QVERIFY(f.dm.ConnectDatabase());
    QCOMPARE(f.dm.currentDepartmentId(), -1);
    QSignalSpy departments(&f.dm, &TdmADOQuelt::departmentChanged);

    // On an empty Departments table one department is added, made current and announced once.
    QVERIFY(f.dm.addDefaultDepartmentIfEmpty());
    QCOMPARE(f.dm.atblDepartments->count(), 1);
    QVERIFY(f.dm.currentDepartmentId() > 0);
    QCOMPARE(departments.size(), 1);
    const QSqlRecord d = f.dm.currentDepartment();
    QCOMPARE(d.value("Name").toString(), quelt::tx(4));
    QCOMPARE(d.value("MailBoxID").toString(), quelt::tx(42));
    QCOMPARE(d.value("Password").toString(), quelt::tx(43));
    QCOMPARE(d.value("MailServer").toString(), QStringLiteral("0.0.0.0"));
    QCOMPARE(Money::fromVariant(d.value("DefaultChargeBW")), Money::parse("0.01"));
    QCOMPARE(Money::fromVariant(d.value("DefaultChargeColour")), Money::parse("0.01"));
    QCOMPARE(d.value("DeleteOnRead").toBool(), false);
    QCOMPARE(d.value("AutoArchive").toBool(), true);
    QCOMPARE(d.value("AutoPurge").toBool(), true);
    QCOMPARE(d.value("UseSSL").toBool(), false);
    QCOMPARE(d.value("UseSPA").toBool(), false);
    QCOMPARE(d.value("MailType").toInt(), 0);
    QCOMPARE(d.value("PopPort").toInt(), 110);
    QCOMPARE(d.value("ImapPort").toInt(), 143);
    QCOMPARE(d.value("IMAPFolder").toString(), QStringLiteral("InBox"));
    // Folder and name are joined with no separator, so programFolder() ends in one.
    QCOMPARE(d.value("ArchiveDirectory").toString(), f.dm.programFolder() + "Archive");
    QCOMPARE(d.value("TemporaryDirectory").toString(), f.dm.programFolder() + "Temporary");

    // Once a department exists nothing is added, also after a reconnect.
    QVERIFY(!f.dm.addDefaultDepartmentIfEmpty());
    QCOMPARE(f.dm.atblDepartments->count(), 1);
    QVERIFY(f.dm.ReconnectDatabase());
    QVERIFY(!f.dm.addDefaultDepartmentIfEmpty());
}

// A translation longer than its column is cut, not refused by the database at the first start.
void tst_DataModule::defaultDepartmentTextsFitTheirColumns()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    QTemporaryDir texts;
    // Each override line is a text number, a tab and the text; an empty file clears the overrides.
    const auto loadTexts = [&](const QByteArray &content) {
        QFile file(texts.filePath(QStringLiteral("lang.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        quelt::TextCatalogue::instance().loadOverrides(file.fileName());
    };
    // Name and MailBoxID get 60 characters against a column of 50, Password 30 against 20.
    loadTexts("4\t" + QByteArray(60, 'N') + "\n42\t" + QByteArray(60, 'M') + "\n43\t" + QByteArray(30, 'P') + "\n");
    Fixture f(tdb);
    QVERIFY(f.dm.ConnectDatabase());
    // The overrides are cleared before failing, so later tests see the standard texts.
    try {
        QVERIFY(f.dm.addDefaultDepartmentIfEmpty());
    } catch (const std::exception &e) {
        loadTexts({});
        QFAIL(e.what());
    }
    loadTexts({});
    const QSqlRecord d = f.dm.currentDepartment();
    QCOMPARE(d.value("Name").toString(), QString(50, 'N'));
    QCOMPARE(d.value("MailBoxID").toString(), QString(50, 'M'));
    QCOMPARE(d.value("Password").toString(), QString(20, 'P'));
}

void tst_DataModule::dataSetRules()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    const Sample sample = populate(tdb.db());
    Fixture f(tdb);
    QVERIFY(f.dm.ConnectDatabase());
    TdmADOQuelt &dm = f.dm;

    // A new department gets the defaults; storing it makes it current.
    QSqlRecord department = dm.newDepartmentRecord();
    QVERIFY(department.value("DepartmentID").isNull());
    department.setValue("Name", "Third");
    // postDepartment writes the generated key back into the record and makes the department
    // current; posting again with that key updates it.
    dm.postDepartment(department);
    QVERIFY(department.value("DepartmentID").toInt() > sample.second);
    QCOMPARE(dm.currentDepartmentId(), department.value("DepartmentID").toInt());
    QCOMPARE(dm.currentDepartment().value("IMAPFolder").toString(), QStringLiteral("InBox"));
    department.setValue("Name", "Third renamed");
    dm.postDepartment(department);
    QCOMPARE(dm.currentDepartment().value("Name").toString(), QStringLiteral("Third renamed"));

    // A new device gets its department's default charges.
    QVERIFY(dm.setCurrentDepartment(sample.first));
    QSqlRecord machine = dm.newMachineRecord();
    QCOMPARE(machine.value("DepartmentID").toInt(), sample.first);
    // The new device takes its department's default charges, 0.05 and 0.25 from addDepartment.
    QCOMPARE(Money::fromVariant(machine.value("ClickChargeBW")), Money::parse("0.05"));
    QCOMPARE(Money::fromVariant(machine.value("ClickChargeColour")), Money::parse("0.25"));

    // Charges below 0 or cleared are stored as 0; others as entered. The list re-reads after a post.
    struct Case
    {
        QString serial;
        QVariant bw;
        QVariant colour;
        QString storedBw;
        QString storedColour;
    };
    // -1, a cleared value and -0.0001 are stored as 0; 0.5 and 12.3456 as entered.
    const QList<Case> cases = {
        {"N1", Money::parse("-1")->toString(), QVariant(), "0.0000", "0.0000"},
        {"N2", Money::parse("0")->toString(), Money::parse("0.5")->toString(), "0.0000", "0.5000"},
        {"N3", Money::parse("-0.0001")->toString(), Money::parse("12.3456")->toString(), "0.0000", "12.3456"},
    };
    for (const Case &c : cases) {
        QSqlRecord r = dm.newMachineRecord();
        r.setValue("SerialNumber", c.serial);
        r.setValue("ClickChargeBW", c.bw);
        r.setValue("ClickChargeColour", c.colour);
        // true inserts the record as new; the edit below passes false to update an existing row.
        dm.postMachine(r, true);
        const int row = dm.atblMachines->find({{"SerialNumber", c.serial}});
        QVERIFY2(row >= 0, qPrintable(c.serial));
        QCOMPARE(dm.atblMachines->recordAt(row).value("ClickChargeBW").toString(), c.storedBw);
        QCOMPARE(dm.atblMachines->recordAt(row).value("ClickChargeColour").toString(), c.storedColour);
    }
    // A charge with more than four decimals is stored as compared, to four decimals.
    QSqlRecord fine = dm.newMachineRecord();
    fine.setValue("SerialNumber", "N4");
    // 2.00004 becomes 2.0 at four decimals, and -0.00004 becomes 0.
    fine.setValue("ClickChargeBW", 2.00004);
    fine.setValue("ClickChargeColour", -0.00004);
    dm.postMachine(fine, true);
    {
        QSqlQuery q(tdb.db());
        QVERIFY(q.exec("SELECT ClickChargeBW, ClickChargeColour FROM Machines WHERE SerialNumber = 'N4'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 2.0);
        QCOMPARE(q.value(1).toDouble(), 0.0);
    }

    // An edit keeps the cursor on the edited row.
    QVERIFY(dm.atblMachines->locate({{"SerialNumber", "N2"}}));
    QSqlRecord edited = dm.atblMachines->currentRecord();
    edited.setValue("DeviceName", "Renamed");
    dm.postMachine(edited, false);
    QCOMPARE(dm.atblMachines->value("SerialNumber").toString(), QStringLiteral("N2"));
    QCOMPARE(dm.atblMachines->value("DeviceName").toString(), QStringLiteral("Renamed"));
    // The calculated label follows the edited device name: "[N2 ] Renamed".
    QCOMPARE(dm.atblMachines->value("SerialNumberANdDeviceName").toString(), QStringLiteral("[N2 ] Renamed"));
    // A duplicate device is refused by the declared key.
    QSqlRecord duplicate = dm.newMachineRecord();
    duplicate.setValue("SerialNumber", "N2");
    // A second "N2" in the same department is refused with a DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, dm.postMachine(duplicate, true));

    // While the totals update runs, a stored device does not re-read the list.
    dm.setUpdatingTotals(true);
    QSqlRecord during = dm.newMachineRecord();
    during.setValue("SerialNumber", "DURING");
    dm.postMachine(during, true);
    QCOMPARE(dm.atblMachines->find({{"SerialNumber", "DURING"}}), -1);
    dm.setUpdatingTotals(false);
    dm.atblMachinesAfterPost();
    QVERIFY(dm.atblMachines->find({{"SerialNumber", "DURING"}}) >= 0);

    // An account code always re-reads its list.
    QSqlRecord code = dm.atblAccountCodes->recordAt(0);
    code.setValue("AccountCode", "300");
    code.setValue("UserName", "Dave");
    dm.postAccountCode(code, true);
    QCOMPARE(column(dm.atblAccountCodes, "AccountCodeAndName"),
             QStringList({"[100 ] Bob", "[200 ] Alice", "[300 ] Dave"}));
    code.setValue("UserName", "David");
    // The update keeps the code order: Bob, Alice, then the renamed David.
    dm.postAccountCode(code, false);
    QCOMPARE(column(dm.atblAccountCodes, "UserName"), QStringList({"Bob", "Alice", "David"}));
    QVERIFY(dm.atblAccountCodesFast->fieldNames().contains("AccountCodeAndName"));
}

void tst_DataModule::calculatedFields()
{
    // The code is trimmed and followed by a blank inside the brackets: "  42  " gives "[42 ] Eve";
    // a null name leaves "[42 ] ".
    QCOMPARE(TdmADOQuelt::accountCodeAndName(QStringLiteral("  42  "), QStringLiteral("Eve")),
             QStringLiteral("[42 ] Eve"));
    QCOMPARE(TdmADOQuelt::accountCodeAndName(QStringLiteral("42"), QVariant()), QStringLiteral("[42 ] "));
    QCOMPARE(TdmADOQuelt::serialNumberAndDeviceName(QStringLiteral("S1"), QStringLiteral("Hall")),
             QStringLiteral("[S1 ] Hall"));
    QCOMPARE(TdmADOQuelt::serialNumberAndDeviceName(QStringLiteral("S1"), QVariant()), QStringLiteral("[S1 ] "));
    // At most 100 characters, like the fields they stand for.
    const QString longCode(255, QLatin1Char('7'));
    // The label is cut to 100 characters: "[" plus 99 sevens, so the name is lost.
    QCOMPARE(TdmADOQuelt::accountCodeAndName(longCode, QStringLiteral("Eve")), QLatin1Char('[') + longCode.left(99));
    QCOMPARE(TdmADOQuelt::serialNumberAndDeviceName(QStringLiteral("S1"), QString(120, QLatin1Char('d'))).size(), 100);
}

void tst_DataModule::stepProgressAndLog()
{
    RecordingObserver observer;
    TdmADOQuelt dm(nullptr, QStringLiteral("progress"));
    int counter = 0;
    // Without an observer, stepping does nothing.
    dm.StepProgress(counter); // no observer
    dm.setObserver(&observer);
    // With an observer but no collection dialog, neither the counter nor the position moves.
    dm.StepProgress(counter); // no collection dialog: nothing moves
    QCOMPARE(counter, 0);
    QVERIFY(observer.positions.isEmpty());

    observer.collectionDialogOpen = true;
    for (int i = 0; i < 6; ++i)
        dm.StepProgress(counter);
    QCOMPARE(counter, 6);
    // The counter reaches 6, but the position stops at the range's maximum of 4.
    QCOMPARE(observer.positions, QList<int>({0, 1, 2, 3, 4, 4}));
    QCOMPARE(observer.ranges.first(), qMakePair(0, 4));

    // The line is passed to the observer unchanged.
    dm.LogMessage(QStringLiteral("Starting Process 01/02/2024"));
    QCOMPARE(observer.lines, QStringList({"Starting Process 01/02/2024"}));
}

QTEST_GUILESS_MAIN(tst_DataModule)
#include "tst_datamodule.moc"

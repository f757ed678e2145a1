// Manual entry of stand-alone readings against the real data module: the dialog's rules
// (ManualEntry, StandAloneReadings) inside the command's transaction, and the command around them.
#include "core/processing/ProcessingFixture.h"

#include "core/common/BusyGuard.h"
#include "core/db/DataModuleObserver.h"
#include "core/db/DataSet.h"
#include "core/db/StagingRun.h"
#include "core/db/TdmADOQuelt.h"
#include "core/manualentry/ManualEntry.h"
#include "core/manualentry/ManualEntryCommand.h"
#include "core/texts/TextCatalogue.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace quelt;
using namespace quelt::manualentry;
using namespace quelt::test;

namespace {

// Column name shared by every row map below.
const QString D = QStringLiteral("DepartmentID");

// Collects the data module's log lines. With logFails set, each call throws, which
// commandLogFailsAfterCommit uses to check how a log failure after commit is reported.
class Observer : public db::DataModuleObserver
{
public:
    void logMessage(const QString &line) override
    {
        if (logFails)
            throw std::runtime_error("disk full");
        lines << line;
    }
    bool logFails = false;
    QStringList lines;
};

// A data module on the test database with department D1 current: stand-alone devices SA2 and SA1
// (SA1 with totals), an e-mailed device and another department's stand-alone device.
struct Module
{
    // Builds the rows first, then points the data module at a temporary program folder holding the
    // database's ini and fixes the clock; connect() must come after construction.
    explicit Module(TestDatabase &tdb)
        : rows(tdb.db())
    {
        department = rows.addDepartment(QStringLiteral("D1"), QStringLiteral("0.0500"), QStringLiteral("0.2000"));
        other = rows.addDepartment(QStringLiteral("D2"));
        rows.addMachine(department, QStringLiteral("SA2"),
                        {{QStringLiteral("StandAlone"), true}, {QStringLiteral("ModelName"), QStringLiteral("M-2")}});
        rows.addMachine(department, QStringLiteral("SA1"),
                        {{QStringLiteral("StandAlone"), true},
                         {QStringLiteral("ModelName"), QStringLiteral("M-1")},
                         {QStringLiteral("Location"), QStringLiteral("Floor 2")},
                         {QStringLiteral("MachineCode"), QStringLiteral("MC7")}});
        rows.addMachine(department, QStringLiteral("E1"), {{QStringLiteral("StandAlone"), false}});
        rows.addMachine(other, QStringLiteral("SA3"), {{QStringLiteral("StandAlone"), true}});
        // SA1's totals row: copies 5, scans 50, faxes 7, prints 70. SA2 gets none, which
        // missingTotalsRowAndFailedStore relies on.
        rows.insert(QStringLiteral("MachineClicks"),
                    {{D, department},
                     {QStringLiteral("SerialNumber"), QStringLiteral("SA1")},
                     {QStringLiteral("TotalCopies"), 5},
                     {QStringLiteral("TotalScans"), 50},
                     {QStringLiteral("TotalFaxes"), 7},
                     {QStringLiteral("TotalPrints"), 70}});
        tdb.writeIni(dir.path());
        dm.setProgramFolder(dir.path());
        dm.setObserver(&observer);
        clock.value = at(QStringLiteral("2024-05-06 07:08:09.678"));
    }
    // True only if the connection opens and D1 can also be made current.
    bool connect() { return dm.ConnectDatabase() && dm.setCurrentDepartment(department); }

    // Rows that runs of another workstation staged before the dialog opens, in both departments;
    // those runs still live (they wait at "process now?").
    void stageOldRows()
    {
        // One live run per department, each with one InputData and one StandAloneData row tagged
        // with its key. Later checks count these two rows per table to show that other runs' rows
        // are left alone.
        for (int id : {department, other}) {
            // Kept in liveRuns so the runs stay live for the Module's lifetime. Declared last,
            // they are destroyed before every other member.
            liveRuns.push_back(db::StagingRun::begin(rows.db(), id, clock));
            const QVariantMap row{{D, id},
                                  {QStringLiteral("SerialNumber"), QStringLiteral("OLD")},
                                  {QStringLiteral("RunKey"), liveRuns.back()->key()}};
            rows.insert(QStringLiteral("InputData"), row);
            rows.insert(QStringLiteral("StandAloneData"), row);
        }
    }

    Rows rows;
    QTemporaryDir dir;
    Observer observer;
    db::TdmADOQuelt dm{nullptr, QStringLiteral("dm-manualentry")};
    RecordingMessages messages;
    FixedClock clock;
    meter::SerialNumberMatched matched;
    int department = 0;
    int other = 0;
    std::vector<std::unique_ptr<db::StagingRun>> liveRuns;
};

// A complete header for the given serial. Its time carries 870 ms, which the stored ReadingDate
// drops. An empty serial makes enterData refuse and post report a missing device.
StandAloneHeader header(const QString &serial = QStringLiteral("SA1"))
{
    StandAloneHeader h;
    h.serialNumber = serial;
    h.modelName = QStringLiteral("M-1");
    h.readingDate = QDate(2024, 4, 30);
    h.readingTime = QTime(16, 45, 59, 870);
    h.location = QStringLiteral("Floor 2");
    h.deviceName = QStringLiteral("Copier");
    h.machineCode = QStringLiteral("MC7");
    return h;
}

// Types one row into the readings: a new row, then the three cells.
void typeRow(StandAloneReadings &readings, const QVariant &account, const QVariant &bw, const QVariant &colour)
{
    // A failing QVERIFY here returns only from this helper: the test is marked failed, but the
    // caller carries on.
    QVERIFY(readings.appendRow());
    const int row = readings.pendingRow();
    QVERIFY(readings.setData(readings.index(row, StandAloneReadings::AccountCode), account));
    QVERIFY(readings.setData(readings.index(row, StandAloneReadings::CurrentReadingBW), bw));
    QVERIFY(readings.setData(readings.index(row, StandAloneReadings::CurrentReadingColour), colour));
}

// Texts 141 and 142 shown as one message, separated by a line break.
QString text141And142()
{
    return tx(141) + QLatin1Char('\n') + tx(142);
}

} // namespace

class tst_ManualEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openingAndDevices_data() { addEngineRows(); }
    // Opens the dialog with old rows staged and checks the device list, the device details and a
    // department without devices.
    void openingAndDevices()
    {
        QFETCH(QString, engine);
        QUELT_TEST_DATABASE(tdb, engine);
        Module m(tdb);
        m.stageOldRows();
        QVERIFY(m.connect());
        ManualEntry entry(m.dm, m.messages, m.clock, TestRunKey);

        QCOMPARE(entry.open(), m.clock.value);
        // Nothing is written while the dialog is open; what other runs staged stays theirs, and
        // this run's readings start empty.
        QCOMPARE(m.rows.count(QStringLiteral("InputData")), 2LL);
        QCOMPARE(m.rows.count(QStringLiteral("StandAloneData")), 2LL);
        QCOMPARE(entry.readings().rowCount(), 0);
        // Only this department's stand-alone devices, by serial number.
        QCOMPARE(entry.devices().count(), 2);
        // Listed by serial, so SA1 comes first even though SA2 was added first. E1 is not
        // stand-alone, and SA3 belongs to D2.
        QCOMPARE(entry.devices().recordAt(0).value(QStringLiteral("Machine")).toString(),
                 QStringLiteral("[ SA1 ] M-1"));
        QCOMPARE(entry.devices().recordAt(1).value(QStringLiteral("Machine")).toString(),
                 QStringLiteral("[ SA2 ] M-2"));
        QCOMPARE(entry.modelName(QStringLiteral("SA2")), QStringLiteral("M-2"));

        const auto details = entry.deviceDetails(QStringLiteral("SA1"));
        QVERIFY(details);
        QCOMPARE(details->location, QStringLiteral("Floor 2"));
        QCOMPARE(details->deviceName, QString()); // NULL empties the edit
        QCOMPARE(details->machineCode, QStringLiteral("MC7"));
        QVERIFY(!entry.deviceDetails(QStringLiteral("SA3"))); // another department's
        QVERIFY(!entry.deviceDetails(QStringLiteral("sa1"))); // exact match only

        // A department without stand-alone devices: an empty list, and Enter Data always refuses.
        const int empty = m.rows.addDepartment(QStringLiteral("D3"));
        // D3 was added after connecting, so the department table is refreshed before D3 is made
        // current.
        m.dm.atblDepartments->refresh();
        QVERIFY(m.dm.setCurrentDepartment(empty));
        entry.open();
        QCOMPARE(entry.devices().count(), 0);
        QVERIFY(!entry.enterData(header(QString())));
        QCOMPARE(m.messages.texts, QStringList{tx(143)});
    }

    void okBeforeAndAfterEnterData_data() { addEngineRows(); }
    void okBeforeAndAfterEnterData()
    {
        QFETCH(QString, engine);
        QUELT_TEST_DATABASE(tdb, engine);
        Module m(tdb);
        QVERIFY(m.connect());
        ManualEntry entry(m.dm, m.messages, m.clock, TestRunKey);
        entry.open();
        const QVariantMap before = m.rows.one(QStringLiteral("SELECT * FROM MachineClicks"));

        // Before Enter Data, OK is refused with texts 141 and 142, and the totals row stays as it
        // was.
        QVERIFY(!entry.acceptOk({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
        QCOMPARE(m.messages.texts, QStringList{text141And142()});
        QVERIFY(!entry.enterData(header(QString())));
        QCOMPARE(m.messages.texts.last(), tx(143));
        QVERIFY(!entry.dataEntered());
        QCOMPARE(m.rows.one(QStringLiteral("SELECT * FROM MachineClicks")), before);

        // Totals typed as 12, abc, -3 and nothing: two set, two kept; the date always.
        QVERIFY(entry.enterData(header()));
        // Totals run copies, scans, faxes, prints. 12 replaces copies, abc leaves scans at 50, -3
        // replaces faxes because totals may be negative, and the empty entry leaves prints at 70.
        // No message is added, so the count stays at two.
        QVERIFY(entry.acceptOk({QStringLiteral("12"), QStringLiteral("abc"), QStringLiteral("-3"), QString()}));
        QCOMPARE(m.messages.texts.size(), 2);
        const QVariantMap after = m.rows.one(QStringLiteral("SELECT * FROM MachineClicks"));
        QCOMPARE(after.value(QStringLiteral("TotalCopies")).toLongLong(), 12LL);
        QCOMPARE(after.value(QStringLiteral("TotalScans")).toLongLong(), 50LL);
        QCOMPARE(after.value(QStringLiteral("TotalFaxes")).toLongLong(), -3LL);
        QCOMPARE(after.value(QStringLiteral("TotalPrints")).toLongLong(), 70LL);
        QCOMPARE(after.value(QStringLiteral("DateLastCollected")).toDateTime(), m.clock.value);
    }

    // Each text against both parsers. wholeNumber, for totals, takes any signed 32-bit value with
    // blanks around it. readingValue, for grid cells, takes only 0 to 2147483647 and treats empty
    // as NULL.
    void wholeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("reading"); // a reading cell takes it (0..2147483647, empty as NULL)
        QTest::newRow("plain") << "12" << true << 12 << true;
        QTest::newRow("negative") << "-3" << true << -3 << false;
        QTest::newRow("plus sign") << "+5" << true << 5 << true;
        QTest::newRow("blanks around") << " 7 " << true << 7 << true;
        QTest::newRow("zero") << "0" << true << 0 << true;
        QTest::newRow("largest") << "2147483647" << true << 2147483647 << true;
        // Written through long long because 2147483648 on its own does not fit an int.
        QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL) << false;
        QTest::newRow("one past") << "2147483648" << false << 0 << false;
        QTest::newRow("ten digits") << "9999999999" << false << 0 << false;
        QTest::newRow("empty") << "" << false << 0 << true;
        QTest::newRow("letters") << "abc" << false << 0 << false;
        QTest::newRow("fraction") << "1.5" << false << 0 << false;
        QTest::newRow("exponent") << "1e3" << false << 0 << false;
        QTest::newRow("thousands") << "1,000" << false << 0 << false;
    }
    void wholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        QFETCH(bool, reading);
        QCOMPARE(ManualEntry::wholeNumber(text).has_value(), valid);
        if (valid)
            QCOMPARE(*ManualEntry::wholeNumber(text), value);
        const auto typed = StandAloneReadings::readingValue(text);
        QCOMPARE(typed.has_value(), reading);
        // Empty is a reading (NULL) but no whole number, so values are compared only when both
        // parsers accept the text.
        if (reading && valid)
            QCOMPARE(typed->toInt(), value);
    }

    // One typed row posted with various gaps, the PostResult it gets (Stored, Discarded or
    // Refused) and the messages shown.
    void rowCompletion_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QVariant>("account");
        QTest::addColumn<QVariant>("bw");
        QTest::addColumn<QVariant>("colour");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("messages");
        using R = StandAloneReadings::PostResult;
        const QStringList none;
        QTest::newRow("complete") << "SA1" << QVariant("1001") << QVariant("150") << QVariant("0") << int(R::Stored)
                                  << none;
        // Kept as the decoder keeps codes, so that " 1001 " is no second account beside "1001".
        QTest::newRow("blanks around the code")
            << "SA1" << QVariant(" 1001\t") << QVariant("150") << QVariant("0") << int(R::Stored) << none;
        // A row that lacks a reading is discarded silently, even when it has an account code.
        QTest::newRow("colour missing") << "SA1" << QVariant("1001") << QVariant("150") << QVariant("")
                                        << int(R::Discarded) << none;
        QTest::newRow("bw missing") << "SA1" << QVariant("1001") << QVariant("") << QVariant("3") << int(R::Discarded)
                                    << none;
        QTest::newRow("no readings, no code")
            << "SA1" << QVariant("") << QVariant("") << QVariant("") << int(R::Discarded) << none;
        // Refusals name the gap: text 203 without a device, text 390 without an account code or
        // with one that is only blanks.
        QTest::newRow("no device") << "" << QVariant("1001") << QVariant("1") << QVariant("2") << int(R::Refused)
                                   << QStringList{tx(203)};
        QTest::newRow("no account code") << "SA1" << QVariant("") << QVariant("1") << QVariant("2") << int(R::Refused)
                                         << QStringList{tx(390)};
        QTest::newRow("blank account code")
            << "SA1" << QVariant("  ") << QVariant("1") << QVariant("2") << int(R::Refused) << QStringList{tx(390)};
    }
    void rowCompletion()
    {
        QFETCH(QString, serial);
        QFETCH(QVariant, account);
        QFETCH(QVariant, bw);
        QFETCH(QVariant, colour);
        QFETCH(int, result);
        QFETCH(QStringList, messages);
        QUELT_TEST_DATABASE(tdb, QStringLiteral("QSQLITE"));
        Module m(tdb);
        QVERIFY(m.connect());
        ManualEntry entry(m.dm, m.messages, m.clock, TestRunKey);
        entry.open();
        StandAloneReadings &readings = entry.readings();
        // The header is set on the grid directly, skipping enterData, so even an empty serial
        // reaches post.
        readings.setHeader(header(serial), m.department, TestRunKey);
        typeRow(readings, account, bw, colour);

        QCOMPARE(int(readings.post()), result);
        QCOMPARE(m.messages.texts, messages);
        const bool stored = result == int(StandAloneReadings::PostResult::Stored);
        // write runs whatever post returned; only a stored row reaches StandAloneData.
        readings.write(m.dm.database());
        QCOMPARE(m.rows.count(QStringLiteral("StandAloneData")), stored ? 1LL : 0LL);
        // A refused row stays being edited; a discarded one leaves the grid.
        QCOMPARE(readings.hasPendingRow(), result == int(StandAloneReadings::PostResult::Refused));
        // One row remains when it was stored or is still being edited after a refusal; a discarded
        // row leaves none.
        QCOMPARE(readings.rowCount(), stored || readings.hasPendingRow() ? 1 : 0);
        if (!stored)
            return;
        const QVariantMap row = m.rows.one(QStringLiteral("SELECT * FROM StandAloneData"));
        QCOMPARE(row.value(D).toInt(), m.department);
        QCOMPARE(row.value(QStringLiteral("SerialNumber")).toString(), QStringLiteral("SA1"));
        QCOMPARE(row.value(QStringLiteral("ModelName")).toString(), QStringLiteral("M-1"));
        // Seconds kept, fractions dropped.
        QCOMPARE(row.value(QStringLiteral("ReadingDate")).toDateTime(), at(QStringLiteral("2024-04-30 16:45:59")));
        QCOMPARE(row.value(QStringLiteral("Location")).toString(), QStringLiteral("Floor 2"));
        QCOMPARE(row.value(QStringLiteral("DeviceName")).toString(), QStringLiteral("Copier"));
        QCOMPARE(row.value(QStringLiteral("MachineCode")).toString(), QStringLiteral("MC7"));
        // The code typed with blanks and a tab around it also comes back as 1001.
        QCOMPARE(row.value(QStringLiteral("AccountCode")).toString(), QStringLiteral("1001"));
        QCOMPARE(row.value(QStringLiteral("CurrentReadingBW")).toLongLong(), 150LL);
        QCOMPARE(row.value(QStringLiteral("CurrentReadingColour")).toLongLong(), 0LL);
    }

    // Edits in the grid before OK: appending, refusing a bad cell, cancelling and reposting,
    // dropping and deleting rows.
    void editingStoredRows()
    {
        QUELT_TEST_DATABASE(tdb, QStringLiteral("QSQLITE"));
        Module m(tdb);
        QVERIFY(m.connect());
        ManualEntry entry(m.dm, m.messages, m.clock, TestRunKey);
        entry.open();
        QVERIFY(entry.enterData(header()));
        StandAloneReadings &readings = entry.readings();
        typeRow(readings, QStringLiteral("1001"), QStringLiteral("10"), QStringLiteral("1"));
        typeRow(readings, QStringLiteral("1002"), QStringLiteral("20"), QStringLiteral("2"));
        // Appending kept the first row; a reading that is no number is refused in the cell.
        QCOMPARE(readings.pendingRow(), 1);
        QVERIFY(!readings.setData(readings.index(1, StandAloneReadings::CurrentReadingBW), QStringLiteral("x")));

        // Typing into a kept row keeps the new one first; the change waits for its own post.
        QVERIFY(readings.setData(readings.index(0, StandAloneReadings::CurrentReadingBW), QStringLiteral("11")));
        QCOMPARE(readings.rowCount(), 2);
        // The edited kept row becomes the pending one; there are still two rows.
        QCOMPARE(readings.pendingRow(), 0);
        // cancel reverts the pending edit, so row 0 is back to 10.
        readings.cancel();
        QCOMPARE(readings.index(0, StandAloneReadings::CurrentReadingBW).data().toInt(), 10);
        QVERIFY(readings.setData(readings.index(0, StandAloneReadings::CurrentReadingBW), QStringLiteral("12")));
        QCOMPARE(readings.post(), StandAloneReadings::PostResult::Stored);
        QCOMPARE(readings.index(0, StandAloneReadings::CurrentReadingBW).data().toInt(), 12);

        // An untouched new row is dropped; a deleted row leaves the table.
        QVERIFY(readings.appendRow());
        QCOMPARE(readings.rowCount(), 3);
        QVERIFY(readings.dropUntouchedNewRow());
        QCOMPARE(readings.rowCount(), 2);
        // Deleting row 0 removes 1001, leaving only 1002.
        QVERIFY(readings.deleteRow(0));
        QCOMPARE(readings.rowCount(), 1);
        // Nothing reached the table before OK.
        QCOMPARE(m.rows.count(QStringLiteral("StandAloneData")), 0LL);
        // An empty totals list is accepted, and the single remaining row is written at OK.
        QVERIFY(entry.acceptOk({}));
        QCOMPARE(m.rows.count(QStringLiteral("StandAloneData WHERE AccountCode = '1002'")), 1LL);
        QCOMPARE(m.rows.count(QStringLiteral("StandAloneData")), 1LL);
        QVERIFY(m.messages.texts.isEmpty());
    }

    void missingTotalsRowAndFailedStore_data() { addEngineRows(); }
    // Enters SA2 readings with old rows staged, first with an oversized account code, then with a
    // corrected one.
    void missingTotalsRowAndFailedStore()
    {
        QFETCH(QString, engine);
        QUELT_TEST_DATABASE(tdb, engine);
        Module m(tdb);
        m.stageOldRows();
        QVERIFY(m.connect());
        const Rows &seen = m.rows;
        ManualEntry entry(m.dm, m.messages, m.clock, TestRunKey);
        entry.open();
        QVERIFY(entry.enterData(header(QStringLiteral("SA2"))));

        // A code longer than its column: the server refuses the row at OK, the box shows why, the
        // dialog stays open and nothing at all was written.
        typeRow(entry.readings(), QString(300, QLatin1Char('9')), QStringLiteral("1"), QStringLiteral("2"));
        // The server refuses the 300-character code at OK. One message is shown, the row stays in
        // the grid, and both tables still hold only the two staged old rows.
        QVERIFY(!entry.acceptOk({QStringLiteral("9"), {}, {}, {}}));
        QCOMPARE(m.messages.texts.size(), 1);
        QVERIFY(!m.messages.texts.first().isEmpty());
        QCOMPARE(entry.readings().rowCount(), 1);
        QCOMPARE(seen.count(QStringLiteral("StandAloneData")), 2LL);
        QCOMPARE(seen.count(QStringLiteral("InputData")), 2LL);

        // Corrected, it is stored; SA2 has no MachineClicks row: nothing more, no message.
        QVERIFY(entry.readings().setData(entry.readings().index(0, StandAloneReadings::AccountCode),
                                         QStringLiteral("1001")));
        QVERIFY(entry.acceptOk({QStringLiteral("9"), {}, {}, {}}));
        QCOMPARE(m.messages.texts.size(), 1);
        // Three rows: the two old ones plus the corrected row.
        QCOMPARE(seen.count(QStringLiteral("StandAloneData")), 3LL);
        QCOMPARE(seen.count(QStringLiteral("StandAloneData WHERE AccountCode = '1001'")), 1LL);
        QCOMPARE(seen.count(QStringLiteral("MachineClicks WHERE SerialNumber = 'SA2'")), 0LL);
        // SA1's copies stay at 5, because the typed 9 had no SA2 totals row to go to.
        QCOMPARE(seen.one(QStringLiteral("SELECT TotalCopies FROM MachineClicks"))
                     .value(QStringLiteral("TotalCopies"))
                     .toLongLong(),
                 5LL);
    }

    void commandOk_data() { addEngineRows(); }
    // The whole command runs with the hourglass around it and the dialog callback returning its
    // modal result. This run's rows are then committed, copied and processed.
    void commandOk()
    {
        QFETCH(QString, engine);
        QUELT_TEST_DATABASE(tdb, engine);
        Module m(tdb);
        m.stageOldRows();
        QVERIFY(m.connect());
        ManualEntryCommand command(m.dm, m.messages, m.clock, m.matched);
        QStringList cursor;
        // The command reports busy and not busy through this callback, and the test records both.
        command.setHourglass(
            [&](bool busy) { cursor << (busy ? QStringLiteral("wait") : QStringLiteral("restored")); });

        const int result = command.run([&](ManualEntry &entry) {
            entry.open();
            entry.enterData(header());
            typeRow(entry.readings(), QStringLiteral("1001"), QStringLiteral("150"), QStringLiteral("20"));
            typeRow(entry.readings(), QStringLiteral("1002"), QStringLiteral("75"), QStringLiteral("0"));
            return entry.acceptOk({QStringLiteral("300"), {}, {}, {}}) ? int(mrOk) : int(mrCancel);
        });

        QCOMPARE(result, int(mrOk));
        QCOMPARE(m.messages.texts, QStringList());
        // Exactly one wait, then one restore, and the busy guard is released afterwards.
        QCOMPARE(cursor, (QStringList{QStringLiteral("wait"), QStringLiteral("restored")}));
        QVERIFY(!BusyGuard::busy());
        // Committed, copied and processed: new account codes with their first readings whole. The
        // run's rows went with it; the other runs' rows were neither processed nor deleted.
        QCOMPARE(m.rows.count(QStringLiteral("StandAloneData WHERE SerialNumber = 'OLD'")), 2LL);
        QCOMPARE(m.rows.count(QStringLiteral("InputData WHERE SerialNumber = 'OLD'")), 2LL);
        QCOMPARE(m.rows.count(QStringLiteral("StandAloneData")), 2LL);
        QCOMPARE(m.rows.count(QStringLiteral("InputData")), 2LL);
        // Ordered by code, 1001 comes first with 150 and 20, then 1002 with 75. As first readings
        // they become the cumulative totals unchanged.
        const QList<QVariantMap> clicks = m.rows.select(QStringLiteral(
            "SELECT AccountCode, CumulativeTotalBW, CumulativeTotalColour FROM Clicks ORDER BY AccountCode"));
        QCOMPARE(clicks.size(), 2);
        QCOMPARE(clicks[0].value(QStringLiteral("CumulativeTotalBW")).toLongLong(), 150LL);
        QCOMPARE(clicks[0].value(QStringLiteral("CumulativeTotalColour")).toLongLong(), 20LL);
        QCOMPARE(clicks[1].value(QStringLiteral("CumulativeTotalBW")).toLongLong(), 75LL);
        QCOMPARE(m.rows.count(QStringLiteral("AccountCodes")), 2LL);
        // The copies total typed as 300 replaced SA1's 5.
        QCOMPARE(m.rows.one(QStringLiteral("SELECT TotalCopies FROM MachineClicks"))
                     .value(QStringLiteral("TotalCopies"))
                     .toLongLong(),
                 300LL);
        QCOMPARE(m.observer.lines.size(), 8);
        // The main window's lists were reopened on the department.
        QCOMPARE(m.dm.aqryAccountsMaster->count(), 2);
    }

    void commandCancelledOrFailed_data() { addEngineRows(); }
    // Cancel, then a thrown failure, each after a row was posted in the grid.
    void commandCancelledOrFailed()
    {
        QFETCH(QString, engine);
        QUELT_TEST_DATABASE(tdb, engine);
        Module m(tdb);
        m.stageOldRows();
        QVERIFY(m.connect());
        ManualEntryCommand command(m.dm, m.messages, m.clock, m.matched);
        // Shared dialog script: it opens, enters SA1, types and posts one row, then lets end
        // decide how the dialog finishes.
        const auto typeAndThen = [&](std::function<int(ManualEntry &)> end) {
            return command.run([&](ManualEntry &entry) {
                entry.open();
                entry.enterData(header());
                typeRow(entry.readings(), QStringLiteral("1001"), QStringLiteral("150"), QStringLiteral("20"));
                entry.readings().post();
                return end(entry);
            });
        };

        // Cancel: nothing the dialog did was written; other runs' rows are untouched.
        QCOMPARE(typeAndThen([](ManualEntry &entry) {
                     entry.cancel();
                     return int(mrCancel);
                 }),
                 int(mrCancel));
        QCOMPARE(m.messages.texts, QStringList());
        QCOMPARE(m.rows.count(QStringLiteral("InputData")), 2LL);
        QCOMPARE(m.rows.count(QStringLiteral("StandAloneData")), 2LL);
        QCOMPARE(m.rows.count(QStringLiteral("StandAloneData WHERE AccountCode = '1001'")), 0LL);

        // A failure inside the dialog: nothing written either, texts 146 and 147.
        typeAndThen([](ManualEntry &) -> int { throw std::runtime_error("lost"); });
        QCOMPARE(m.messages.texts, QStringList{tx(146) + QLatin1Char('\n') + tx(147)});
        QCOMPARE(m.rows.count(QStringLiteral("StandAloneData")), 2LL);
        QCOMPARE(m.rows.count(QStringLiteral("Clicks")), 0LL);
        // The busy guard is released even after the failure.
        QVERIFY(!BusyGuard::busy());
    }

    // A database from before run keys: the dialog never shows, and the user is told what to run.
    void commandRefusedWithoutRunKeys()
    {
        QUELT_TEST_DATABASE(tdb, QStringLiteral("QSQLITE"));
        Module m(tdb);
        QVERIFY(m.connect());
        // exec returns the error text, which is empty when the drop succeeded.
        QCOMPARE(tdb.exec(QStringLiteral("DROP TABLE StagingRuns")), QString());
        ManualEntryCommand command(m.dm, m.messages, m.clock, m.matched);
        bool shown = false;
        // run returns mrNone without calling the dialog callback and shows text 407.
        QCOMPARE(command.run([&](ManualEntry &) {
            shown = true;
            return int(mrOk);
        }),
                 int(mrNone));
        QVERIFY(!shown);
        QCOMPARE(m.messages.texts, QStringList{tx(407)});
        QVERIFY(!BusyGuard::busy());
    }

    // The observer's log throws after the data is committed; the run still ends with mrOk.
    void commandLogFailsAfterCommit()
    {
        QUELT_TEST_DATABASE(tdb, QStringLiteral("QSQLITE"));
        Module m(tdb);
        QVERIFY(m.connect());
        m.observer.logFails = true;
        ManualEntryCommand command(m.dm, m.messages, m.clock, m.matched);
        const int result = command.run([&](ManualEntry &entry) {
            entry.open();
            entry.enterData(header());
            typeRow(entry.readings(), QStringLiteral("1001"), QStringLiteral("150"), QStringLiteral("20"));
            return entry.acceptOk({}) ? int(mrOk) : int(mrCancel);
        });
        QCOMPARE(result, int(mrOk));
        // Reported once, not as a failed entry; the readings were committed and processed (and
        // went with the run).
        QCOMPARE(m.messages.texts, QStringList{tx(392) + QStringLiteral("\ndisk full")});
        // No old rows were staged here, so zero StandAloneData rows means this run's row went with
        // processing.
        QCOMPARE(m.rows.count(QStringLiteral("StandAloneData")), 0LL);
        QCOMPARE(m.rows.one(QStringLiteral("SELECT CumulativeTotalBW FROM Clicks"))
                     .value(QStringLiteral("CumulativeTotalBW"))
                     .toLongLong(),
                 150LL);
    }
};

QTEST_GUILESS_MAIN(tst_ManualEntry)
#include "tst_manualentry.moc"

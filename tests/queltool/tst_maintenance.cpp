// The administrator tool's data module on SQLite and PostgreSQL: connecting, the lists that follow
// the department, and every maintenance operation's exact effect, its rollback when a statement
// fails, and what it leaves alone.
#include "RecordingSink.h"
#include "ToolFixture.h"
#include "core/db/Schema.h"
#include "core/settings/AppPath.h"
#include "core/texts/TextCatalogue.h"
#include "queltool/core/MaintenanceStatements.h"
#include "queltool/core/TdmADOQuelt.h"
#include "queltool/core/ToolTexts.h"

#include <QFile>
#include <QTest>

using namespace quelt;
using namespace quelt::tool;
using namespace quelt::tool::test;
namespace schema = quelt::db::schema;

namespace {

// Collects one column from every row in list order. Comparisons against a QStringList then check
// both what the tool lists and the order it lists it in.
QStringList listed(const TableComponent &table, const QString &column)
{
    QStringList values;
    for (int r = 0; r < table.rowCount(); ++r)
        values.append(table.value(r, column).toString());
    return values;
}

// Makes current the first row whose text in the column equals the value's text. When no row
// matches, QFAIL records the failure and returns from the helper only.
void select(TableComponent &table, const QString &column, const QVariant &value)
{
    for (int r = 0; r < table.rowCount(); ++r)
        if (table.value(r, column).toString() == value.toString()) {
            table.setCurrentRow(r);
            return;
        }
    QFAIL("no such row");
}

// Binds :d always, and :s and :a only when their QString is non-null. keys(n, {}, "200") therefore
// binds :d and :a, matching ByAccount. An empty but non-null string would still be bound.
QVariantMap keys(int dept, const QString &serial = QString(), const QString &account = QString())
{
    QVariantMap v{{QStringLiteral(":d"), dept}};
    if (!serial.isNull())
        v.insert(QStringLiteral(":s"), serial);
    if (!account.isNull())
        v.insert(QStringLiteral(":a"), account);
    return v;
}

// Each condition names only placeholders whose values keys() supplies for it. ByClick needs all
// three, which picks out one row of Clicks.
const QString ByDept = QStringLiteral("DepartmentID = :d");
const QString BySerial = QStringLiteral("DepartmentID = :d AND SerialNumber = :s");
const QString ByAccount = QStringLiteral("DepartmentID = :d AND AccountCode = :a");
const QString ByClick = QStringLiteral("DepartmentID = :d AND SerialNumber = :s AND AccountCode = :a");

// Every column of a totals row other than its keys is 0, or NULL for the two dates.
void verifyReset(const QVariantMap &row)
{
    // An empty map means the condition found no row, which fails here instead of passing
    // vacuously. The three key columns are skipped, and every other column must be zero or, for
    // the two dates, NULL.
    QVERIFY(!row.isEmpty());
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        const QString &column = it.key();
        if (column == QLatin1String("DepartmentID") || column == QLatin1String("SerialNumber")
            || column == QLatin1String("AccountCode"))
            continue;
        if (column == QLatin1String("DateLastCollected") || column == QLatin1String("BillingAmountDate"))
            QVERIFY2(it.value().isNull(), qPrintable(column));
        else
            QVERIFY2(!it.value().isNull() && it.value().toLongLong() == 0,
                     qPrintable(column + QLatin1Char('=') + it.value().toString()));
    }
}

// A totals row still as the sample left it: no counter is 0, both dates set.
void verifyUntouched(const QVariantMap &row)
{
    // Only three columns are checked. A row counts as untouched when both dates are set and
    // CumulativeTotal is not zero, which a reset row can never satisfy.
    QVERIFY(!row.isEmpty());
    QVERIFY(!row.value(QStringLiteral("DateLastCollected")).isNull());
    QVERIFY(!row.value(QStringLiteral("BillingAmountDate")).isNull());
    QVERIFY(row.value(QStringLiteral("CumulativeTotal")).toInt() != 0);
}

} // namespace

// Declares f, dm and sink in the calling test and fetches the "engine" column, so every data
// function using it must add that column. Rows that need a server first go through
// QUELT_REQUIRE_SERVICE with the PostgreSQL port variable. The fixture is opened before
// ConnectDatabase so that QueltDB.ini exists, and any connection failure text becomes the failure
// message.
#define OPEN_TOOL(f, dm, sink)                                                                       \
    QFETCH(QString, engine);                                                                         \
    ToolFixture f(engine);                                                                           \
    if (f.needsServer())                                                                             \
        QUELT_REQUIRE_SERVICE("QUELT_TEST_PG_PORT", "PostgreSQL");                                   \
    QVERIFY2(f.open(), qPrintable(f.errorText()));                                                   \
    RecordingSink sink;                                                                              \
    QStringList connectionFailures;                                                                  \
    TdmADOQuelt dm(sink, [&connectionFailures](const QString &t) { connectionFailures.append(t); }); \
    QVERIFY2(dm.ConnectDatabase(), qPrintable(connectionFailures.join(QLatin1Char('\n'))))

class tst_Maintenance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resetListsComeFromTheSchema()
    {
        // Each entry sets one column and ends with a comma, except the last, which ends with a
        // space. Joined together they form a SET clause. Dates become NULL and counters 0. The
        // comparisons are exact, so the spacing around '=' that differs between the two lists
        // matters.
        const QStringList clicks = MaintenanceStatements::resetList(schema::Clicks);
        QCOMPARE(clicks.size(), schema::columnNames(schema::Clicks).size() - 4);
        QCOMPARE(clicks.first(), QStringLiteral("LastReadingBW = 0,"));
        QVERIFY(clicks.contains(QStringLiteral("BillingAmountDate = NULL,")));
        QCOMPARE(clicks.last(), QStringLiteral("LastCoverageYellow = 0 "));
        const QStringList machine = MaintenanceStatements::resetList(schema::MachineClicks);
        QCOMPARE(machine.size(), schema::columnNames(schema::MachineClicks).size() - 3);
        QCOMPARE(machine.first(), QStringLiteral("LastReadingBW= 0,"));
        QCOMPARE(machine.last(), QStringLiteral("TotalFaxes= 0 "));
    }

    void connectListsTheFirstDepartment_data() { quelt::test::addEngineRows(); }
    void connectListsTheFirstDepartment()
    {
        // After connecting, the first department (North) is current, and the device, account and
        // group lists hold only its rows. Switching to row 1 (South) reloads all three lists and
        // makes the first device current, without any message.
        OPEN_TOOL(f, dm, sink);
        QCOMPARE(listed(dm.MSTblDepartments(), QStringLiteral("Name")), (QStringList{"North", "South", "West"}));
        QCOMPARE(dm.MSTblDepartments().currentRow(), 0);
        QCOMPARE(listed(dm.mstblMachines(), QStringLiteral("SerialNumber")), (QStringList{"SN0001", "SN0002"}));
        QCOMPARE(listed(dm.mstblMachines(), QStringLiteral("ModelName")), (QStringList{"MX-1", "MX-2"}));
        QCOMPARE(listed(dm.mstblAccountCodes(), QStringLiteral("UserName")), (QStringList{"Ann", "Bob"}));
        QCOMPARE(listed(dm.mstblGroups(), QStringLiteral("Name")), (QStringList{"Sales", "Office"}));

        dm.MSTblDepartments().setCurrentRow(1);
        QCOMPARE(listed(dm.mstblMachines(), QStringLiteral("SerialNumber")), QStringList{"SN0001"});
        QCOMPARE(listed(dm.mstblAccountCodes(), QStringLiteral("AccountCode")), QStringList{"100"});
        QCOMPARE(listed(dm.mstblGroups(), QStringLiteral("Name")), QStringList{"Yard"});
        QCOMPARE(dm.mstblMachines().currentRow(), 0);
        QVERIFY(sink.shown.isEmpty());
    }

    void refreshMakesTheFirstDepartmentCurrent_data() { quelt::test::addEngineRows(); }
    void refreshMakesTheFirstDepartmentCurrent()
    {
        OPEN_TOOL(f, dm, sink);
        // West is current, and North is renamed directly in the database. ReconnectDatabase
        // reloads everything: the new name shows and row 0 is current again.
        dm.MSTblDepartments().setCurrentRow(2);
        f.exec(QStringLiteral("UPDATE Departments SET Name = :n WHERE DepartmentID = :d"),
               {{QStringLiteral(":n"), QStringLiteral("Northern")}, {QStringLiteral(":d"), f.sample().north}});
        QVERIFY(dm.ReconnectDatabase());
        QCOMPARE(dm.MSTblDepartments().currentRow(), 0);
        QCOMPARE(dm.MSTblDepartments().currentValue(QStringLiteral("Name")).toString(), QStringLiteral("Northern"));
        QCOMPARE(listed(dm.mstblMachines(), QStringLiteral("SerialNumber")), (QStringList{"SN0001", "SN0002"}));
    }

    void deleteAccount_data() { quelt::test::addEngineRows(); }
    void deleteAccount()
    {
        OPEN_TOOL(f, dm, sink);
        const int n = f.sample().north;
        const QStringList south = f.snapshot(f.sample().south);
        const QStringList members = f.rows(schema::GroupMembers);
        const QStringList history = f.rows(schema::BillingHistory);
        // Only North has account 200. Deleting it removes its Clicks and AccountCodes rows, while
        // account 100 keeps its two Clicks rows. Group members and billing history stay as they
        // were in every department, and the reloaded list holds "100" as its current row.
        select(dm.mstblAccountCodes(), QStringLiteral("AccountCode"), QStringLiteral("200"));
        dm.DeleteAccount();
        QVERIFY2(sink.shown.isEmpty(), qPrintable(sink.last()));
        QCOMPARE(f.count(schema::Clicks, ByAccount, keys(n, {}, "200")), 0);
        QCOMPARE(f.count(schema::AccountCodes, ByAccount, keys(n, {}, "200")), 0);
        QCOMPARE(f.count(schema::Clicks, ByAccount, keys(n, {}, "100")), 2);
        QCOMPARE(f.count(schema::AccountCodes, ByDept, keys(n)), 1);
        QCOMPARE(f.rows(schema::GroupMembers), members);
        QCOMPARE(f.rows(schema::BillingHistory), history);
        QCOMPARE(f.snapshot(f.sample().south), south);
        QCOMPARE(listed(dm.mstblAccountCodes(), QStringLiteral("AccountCode")), QStringList{"100"});
        QCOMPARE(dm.mstblAccountCodes().currentRow(), 0);
    }

    void deleteAllAccounts_data() { quelt::test::addEngineRows(); }
    void deleteAllAccounts()
    {
        OPEN_TOOL(f, dm, sink);
        const int n = f.sample().north;
        const QStringList south = f.snapshot(f.sample().south);
        const QStringList machines
            = f.rows(schema::Machines, n) + f.rows(schema::MachineClicks, n) + f.rows(schema::GroupMembers, n);
        // Every Clicks and AccountCodes row of North goes. Devices, device totals and group
        // members of North stay, and the emptied list has no current row, -1.
        dm.DeleteAllAccounts();
        QVERIFY(sink.shown.isEmpty());
        QCOMPARE(f.count(schema::Clicks, ByDept, keys(n)), 0);
        QCOMPARE(f.count(schema::AccountCodes, ByDept, keys(n)), 0);
        QCOMPARE(f.rows(schema::Machines, n) + f.rows(schema::MachineClicks, n) + f.rows(schema::GroupMembers, n),
                 machines);
        QCOMPARE(f.snapshot(f.sample().south), south);
        QVERIFY(dm.mstblAccountCodes().isEmpty());
        QCOMPARE(dm.mstblAccountCodes().currentRow(), -1);
    }

    void deleteDepartment_data() { quelt::test::addEngineRows(); }
    void deleteDepartment()
    {
        OPEN_TOOL(f, dm, sink);
        const int n = f.sample().north;
        const QStringList south = f.snapshot(f.sample().south);
        const QStringList left = f.rows(schema::Groups, n) + f.rows(schema::GroupMembers, n)
            + f.rows(schema::BillingHistory, n) + f.rows(schema::StandAloneData, n) + f.rows(schema::InputData, n);
        // Five tables lose all of North's rows. Groups, group members, billing history,
        // stand-alone data and input data keep theirs, and the lists then follow South, the first
        // department remaining.
        dm.DeleteDepartment();
        QVERIFY(sink.shown.isEmpty());
        for (const QString &table :
             {schema::Clicks, schema::AccountCodes, schema::MachineClicks, schema::Machines, schema::Departments})
            QVERIFY2(f.count(table, ByDept, keys(n)) == 0, qPrintable(table));
        QCOMPARE(f.rows(schema::Groups, n) + f.rows(schema::GroupMembers, n) + f.rows(schema::BillingHistory, n)
                     + f.rows(schema::StandAloneData, n) + f.rows(schema::InputData, n),
                 left);
        QCOMPARE(f.snapshot(f.sample().south), south);
        // The first remaining department is current and every list follows it.
        QCOMPARE(listed(dm.MSTblDepartments(), QStringLiteral("Name")), (QStringList{"South", "West"}));
        QCOMPARE(dm.MSTblDepartments().currentRow(), 0);
        QCOMPARE(listed(dm.mstblMachines(), QStringLiteral("SerialNumber")), QStringList{"SN0001"});
        QCOMPARE(listed(dm.mstblAccountCodes(), QStringLiteral("UserName")), QStringList{"Cat"});
        QCOMPARE(listed(dm.mstblGroups(), QStringLiteral("Name")), QStringList{"Yard"});
    }

    void deleteMachine_data() { quelt::test::addEngineRows(); }
    void deleteMachine()
    {
        OPEN_TOOL(f, dm, sink);
        const int n = f.sample().north;
        const QStringList south = f.snapshot(f.sample().south);
        const QStringList history = f.rows(schema::BillingHistory);
        // SN0001 exists in both North and South. Only North's rows go, which shows the delete
        // matches the department as well as the serial number; SN0002 keeps its Clicks and
        // MachineClicks rows.
        dm.DeleteMachine(); // SN0001, the first device, is current
        QVERIFY(sink.shown.isEmpty());
        for (const QString &table : {schema::Clicks, schema::MachineClicks, schema::Machines})
            QVERIFY2(f.count(table, BySerial, keys(n, "SN0001")) == 0, qPrintable(table));
        QCOMPARE(f.count(schema::Clicks, BySerial, keys(n, "SN0002")), 1);
        QCOMPARE(f.count(schema::MachineClicks, BySerial, keys(n, "SN0002")), 1);
        QCOMPARE(f.rows(schema::BillingHistory), history);
        QCOMPARE(f.snapshot(f.sample().south), south);
        QCOMPARE(listed(dm.mstblMachines(), QStringLiteral("SerialNumber")), QStringList{"SN0002"});
    }

    void deleteAllMachines_data() { quelt::test::addEngineRows(); }
    void deleteAllMachines()
    {
        OPEN_TOOL(f, dm, sink);
        const int n = f.sample().north;
        const QStringList south = f.snapshot(f.sample().south);
        const QStringList machineClicks = f.rows(schema::MachineClicks, n);
        // Clicks and Machines lose North's rows, while MachineClicks keeps them unchanged. Both
        // accounts of North remain.
        dm.DeleteAllMachines();
        QVERIFY(sink.shown.isEmpty());
        QCOMPARE(f.count(schema::Clicks, ByDept, keys(n)), 0);
        QCOMPARE(f.count(schema::Machines, ByDept, keys(n)), 0);
        QCOMPARE(f.rows(schema::MachineClicks, n), machineClicks);
        QCOMPARE(f.count(schema::AccountCodes, ByDept, keys(n)), 2);
        QCOMPARE(f.snapshot(f.sample().south), south);
        QVERIFY(dm.mstblMachines().isEmpty());
    }

    void renameSerialNumber_data() { quelt::test::addEngineRows(); }
    void renameSerialNumber()
    {
        OPEN_TOOL(f, dm, sink);
        const int n = f.sample().north;
        const QStringList south = f.snapshot(f.sample().south);
        const QStringList history = f.rows(schema::BillingHistory);
        const QVariantMap totals = f.row(schema::MachineClicks, BySerial, keys(n, "SN0001"));
        // The new number contains '$', which the serial rules accept. Both Clicks rows and the
        // device move to it, and no table keeps SN0001 for North. The moved totals row is compared
        // column by column except for its serial number.
        dm.RenameSerialNumber(QStringLiteral("SN0001"), QStringLiteral("NEW$01"));
        QVERIFY2(sink.shown.isEmpty(), qPrintable(sink.last()));
        QCOMPARE(f.count(schema::Machines, BySerial, keys(n, "NEW$01")), 1);
        QCOMPARE(f.count(schema::Clicks, BySerial, keys(n, "NEW$01")), 2);
        for (const QString &table : {schema::Clicks, schema::MachineClicks, schema::Machines})
            QVERIFY2(f.count(table, BySerial, keys(n, "SN0001")) == 0, qPrintable(table));
        // The device totals move with the device.
        QVariantMap moved = f.row(schema::MachineClicks, BySerial, keys(n, "NEW$01"));
        QCOMPARE(moved.take(QStringLiteral("SerialNumber")).toString(), QStringLiteral("NEW$01"));
        QVariantMap before = totals;
        before.remove(QStringLiteral("SerialNumber"));
        QCOMPARE(moved, before);
        QCOMPARE(f.rows(schema::BillingHistory), history);
        QCOMPARE(f.snapshot(f.sample().south), south);
        QCOMPARE(listed(dm.mstblMachines(), QStringLiteral("SerialNumber")), (QStringList{"NEW$01", "SN0002"}));

        // A number used only in another department is free here.
        select(dm.mstblMachines(), QStringLiteral("SerialNumber"), QStringLiteral("SN0002"));
        // SN0009 belongs to West. The rename in North succeeds, so the in-use check is made within
        // the current department only.
        dm.RenameSerialNumber(QStringLiteral("SN0002"), QStringLiteral("SN0009"));
        QVERIFY(sink.shown.isEmpty());
        QCOMPARE(f.count(schema::Machines, BySerial, keys(n, "SN0009")), 1);
    }

    void renameOntoANumberInUseIsRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("taken"); // where the new number is already used
        for (const char *engine : {"QSQLITE", "QPSQL"}) {
            const QString e = QLatin1String(engine);
            // "Machines" renames onto SN0002, a device of North. "MachineClicks" first inserts a
            // totals row for OLD123 that has no device, so a number left behind in the totals also
            // counts as taken.
            QTest::addRow("%s, another device", engine) << e << QStringLiteral("Machines");
            QTest::addRow("%s, totals left behind", engine) << e << QStringLiteral("MachineClicks");
        }
    }
    void renameOntoANumberInUseIsRefused()
    {
        // taken is fetched before the macro, which fetches engine itself.
        QFETCH(QString, taken);
        OPEN_TOOL(f, dm, sink);
        if (taken == QLatin1String("MachineClicks"))
            f.exec(QStringLiteral("INSERT INTO MachineClicks (DepartmentID, SerialNumber) VALUES (:d, :s)"),
                   {{QStringLiteral(":d"), f.sample().north}, {QStringLiteral(":s"), QStringLiteral("OLD123")}});
        const QString newNumber
            = taken == QLatin1String("Machines") ? QStringLiteral("SN0002") : QStringLiteral("OLD123");
        const QStringList before = f.snapshot();
        dm.RenameSerialNumber(QStringLiteral("SN0001"), newNumber);
        // Exactly one message, the error SerialNumberInUse, is expected. The snapshot of every
        // department has to stay identical, so the refusal comes before any statement changes
        // data.
        QCOMPARE(sink.texts(), QStringList{tx(ToolTexts::SerialNumberInUse)});
        QCOMPARE(sink.shown.first().type, MsgDlgType::mtError);
        QCOMPARE(f.snapshot(), before);
    }

    void resetAccount_data() { quelt::test::addEngineRows(); }
    void resetAccount()
    {
        OPEN_TOOL(f, dm, sink);
        const int n = f.sample().north;
        const QStringList south = f.snapshot(f.sample().south);
        const QStringList unchanged
            = f.rows(schema::MachineClicks, n) + f.rows(schema::Machines, n) + f.rows(schema::BillingHistory, n);
        // Account 100 is used on SN0001 and SN0002 in North. Both of its Clicks rows are reset,
        // account 200's row keeps its values, and device totals, devices and billing history do
        // not change.
        select(dm.mstblAccountCodes(), QStringLiteral("AccountCode"), QStringLiteral("100"));
        dm.ResetAccount();
        QVERIFY(sink.shown.isEmpty());
        // The account code is used on two devices: both rows start again from zero.
        verifyReset(f.row(schema::Clicks, ByClick, keys(n, "SN0001", "100")));
        verifyReset(f.row(schema::Clicks, ByClick, keys(n, "SN0002", "100")));
        verifyUntouched(f.row(schema::Clicks, ByClick, keys(n, "SN0001", "200")));
        QCOMPARE(f.rows(schema::MachineClicks, n) + f.rows(schema::Machines, n) + f.rows(schema::BillingHistory, n),
                 unchanged);
        QCOMPARE(f.snapshot(f.sample().south), south);
    }

    void resetMachine_data() { quelt::test::addEngineRows(); }
    void resetMachine()
    {
        OPEN_TOOL(f, dm, sink);
        const int n = f.sample().north;
        const QStringList south = f.snapshot(f.sample().south);
        // filter keeps only the row texts that contain SN0002, so that device's totals can be
        // compared on their own.
        const QStringList other = f.rows(schema::MachineClicks, n).filter(QStringLiteral("SN0002"));
        // Both Clicks rows of SN0001, its MachineClicks row and its device's DateLastCollected are
        // reset. SN0002 and South's SN0001 keep their values.
        dm.ResetMachine(); // SN0001
        QVERIFY(sink.shown.isEmpty());
        verifyReset(f.row(schema::Clicks, ByClick, keys(n, "SN0001", "100")));
        verifyReset(f.row(schema::Clicks, ByClick, keys(n, "SN0001", "200")));
        verifyReset(f.row(schema::MachineClicks, BySerial, keys(n, "SN0001")));
        QVERIFY(
            f.row(schema::Machines, BySerial, keys(n, "SN0001")).value(QStringLiteral("DateLastCollected")).isNull());
        QVERIFY(
            !f.row(schema::Machines, BySerial, keys(n, "SN0002")).value(QStringLiteral("DateLastCollected")).isNull());
        verifyUntouched(f.row(schema::Clicks, ByClick, keys(n, "SN0002", "100")));
        QCOMPARE(f.rows(schema::MachineClicks, n).filter(QStringLiteral("SN0002")), other);
        QCOMPARE(f.snapshot(f.sample().south), south);
    }

    void deleteGroup_data() { quelt::test::addEngineRows(); }
    void deleteGroup()
    {
        OPEN_TOOL(f, dm, sink);
        const QStringList south = f.snapshot(f.sample().south);
        // Members and the group row are matched by GroupID, so Sales loses both. Office keeps its
        // single member, and the list reloads to Office alone.
        dm.DeleteGroup(); // Sales, the first group
        QVERIFY(sink.shown.isEmpty());
        const QVariantMap sales{{QStringLiteral(":g"), f.sample().sales}};
        QCOMPARE(f.count(schema::GroupMembers, QStringLiteral("GroupID = :g"), sales), 0);
        QCOMPARE(f.count(schema::Groups, QStringLiteral("GroupID = :g"), sales), 0);
        QCOMPARE(
            f.count(schema::GroupMembers, QStringLiteral("GroupID = :g"), {{QStringLiteral(":g"), f.sample().office}}),
            1);
        QCOMPARE(f.snapshot(f.sample().south), south);
        QCOMPARE(listed(dm.mstblGroups(), QStringLiteral("Name")), QStringList{"Office"});
    }

    void deleteAllGroups_data() { quelt::test::addEngineRows(); }
    void deleteAllGroups()
    {
        OPEN_TOOL(f, dm, sink);
        const int n = f.sample().north;
        const QStringList south = f.snapshot(f.sample().south);
        dm.DeleteAllGroups();
        QVERIFY(sink.shown.isEmpty());
        QCOMPARE(f.count(schema::Groups, ByDept, keys(n)), 0);
        // Members are counted by AccountCodeDepartment, the department of the member's account, so
        // none of North's remain. The two accounts themselves stay.
        QCOMPARE(f.count(schema::GroupMembers, QStringLiteral("AccountCodeDepartment = :d"), keys(n)), 0);
        QCOMPARE(f.count(schema::AccountCodes, ByDept, keys(n)), 2);
        QCOMPARE(f.snapshot(f.sample().south), south);
        QVERIFY(dm.mstblGroups().isEmpty());
    }

    // A statement that fails after others have run: none of the operation's changes stays.
    void failedOperationRollsBack_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("event");
        // Each operation is paired with a table and an event that it changes, and failOn makes
        // that statement fail. Ten operations on two engines give 20 rows.
        const QList<std::array<const char *, 3>> cases{{"DeleteAccount", "AccountCodes", "DELETE"},
                                                       {"DeleteAllAccounts", "AccountCodes", "DELETE"},
                                                       {"DeleteDepartment", "MachineClicks", "DELETE"},
                                                       {"DeleteMachine", "Machines", "DELETE"},
                                                       {"DeleteAllMachines", "Machines", "DELETE"},
                                                       {"RenameSerialNumber", "MachineClicks", "UPDATE"},
                                                       {"ResetAccount", "Clicks", "UPDATE"},
                                                       {"ResetMachine", "Machines", "UPDATE"},
                                                       {"DeleteGroup", "Groups", "DELETE"},
                                                       {"DeleteAllGroups", "Groups", "DELETE"}};
        for (const char *engine : {"QSQLITE", "QPSQL"})
            for (const auto &c : cases)
                QTest::addRow("%s %s", engine, c[0]) << QString::fromLatin1(engine) << QString::fromLatin1(c[0])
                                                     << QString::fromLatin1(c[1]) << QString::fromLatin1(c[2]);
    }
    void failedOperationRollsBack()
    {
        QFETCH(QString, operation);
        QFETCH(QString, table);
        QFETCH(QString, event);
        OPEN_TOOL(f, dm, sink);
        f.failOn(table, event);
        const QStringList before = f.snapshot();
        const QStringList machinesListed = listed(dm.mstblMachines(), QStringLiteral("SerialNumber"));

        // The operation is picked by its name from the data row. Every name in the data is
        // present; a missing one would call an empty std::function.
        const QHash<QString, std::function<void()>> operations{
            {QStringLiteral("DeleteAccount"), [&] { dm.DeleteAccount(); }},
            {QStringLiteral("DeleteAllAccounts"), [&] { dm.DeleteAllAccounts(); }},
            {QStringLiteral("DeleteDepartment"), [&] { dm.DeleteDepartment(); }},
            {QStringLiteral("DeleteMachine"), [&] { dm.DeleteMachine(); }},
            {QStringLiteral("DeleteAllMachines"), [&] { dm.DeleteAllMachines(); }},
            {QStringLiteral("RenameSerialNumber"),
             [&] { dm.RenameSerialNumber(QStringLiteral("SN0001"), QStringLiteral("NEW001")); }},
            {QStringLiteral("ResetAccount"), [&] { dm.ResetAccount(); }},
            {QStringLiteral("ResetMachine"), [&] { dm.ResetMachine(); }},
            {QStringLiteral("DeleteGroup"), [&] { dm.DeleteGroup(); }},
            {QStringLiteral("DeleteAllGroups"), [&] { dm.DeleteAllGroups(); }}};
        operations.value(operation)();

        // Exactly one error message is expected. It starts with the operation's name in the form
        // "Error in dmADOQuelt.<operation>." followed by a line break, and it contains the
        // database's failure text. The whole snapshot and the device list must be the same as
        // before.
        QCOMPARE(sink.shown.size(), 1);
        QCOMPARE(sink.shown.first().type, MsgDlgType::mtError);
        QVERIFY2(sink.last().startsWith(QStringLiteral("Error in dmADOQuelt.") + operation + QStringLiteral(".\n")),
                 qPrintable(sink.last()));
        QVERIFY2(sink.last().contains(QStringLiteral("injected failure")), qPrintable(sink.last()));
        QCOMPARE(f.snapshot(), before);
        QCOMPARE(listed(dm.mstblMachines(), QStringLiteral("SerialNumber")), machinesListed);
        // The connection is still usable afterwards.
        dm.DeleteAllGroups();
        // After a rollback, DeleteAllGroups should run without a new message. When Groups is the
        // failing table, the fault still applies, so a second message is allowed.
        QVERIFY(sink.shown.size() == 1 || table == QLatin1String("Groups"));
    }

    // With an empty list there is no current row: the operation matches no row and changes nothing.
    void operationOnAnEmptyListChangesNothing_data() { quelt::test::addEngineRows(); }
    void operationOnAnEmptyListChangesNothing()
    {
        OPEN_TOOL(f, dm, sink);
        // West has no groups, so the group list has no current row. DeleteGroup then matches
        // nothing.
        dm.MSTblDepartments().setCurrentRow(2); // West: no group
        QVERIFY(dm.mstblGroups().isEmpty());
        const QStringList before = f.snapshot();
        dm.DeleteGroup();
        QCOMPARE(f.snapshot(), before);
        // Only Departments is emptied; the other tables keep their rows. After reconnecting, no
        // department is current, and the three operations must change none of the remaining rows
        // and show no message.
        f.exec(QStringLiteral("DELETE FROM Departments"));
        QVERIFY(dm.ReconnectDatabase());
        QVERIFY(dm.MSTblDepartments().isEmpty());
        const QStringList rest = f.snapshot();
        dm.DeleteDepartment();
        dm.ResetMachine();
        dm.DeleteAllAccounts();
        QCOMPARE(f.snapshot(), rest);
        QVERIFY2(sink.shown.isEmpty(), qPrintable(sink.last()));
    }

    void connectionFailureEndsTheTool()
    {
        QTemporaryDir folder;
        QFile ini(folder.filePath(QStringLiteral("QueltDB.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The ini names a SQLite database that does not exist in the empty folder. The failure
        // text quotes the database and server names from it.
        ini.write(
            "[QueltDatabase]\r\nDriver=SQLite\r\nServerName=DBHOST\\SQLExpress\r\nDatabaseName=missing.sqlite\r\n");
        ini.close();
        // The scope guard clears AppPath again even when the test fails, so this folder does not
        // leak into later tests.
        AppPath::set(folder.path());
        const auto restore = qScopeGuard([] { AppPath::set(QString()); });

        RecordingSink sink;
        QStringList failures;
        TdmADOQuelt dm(sink, [&failures](const QString &t) { failures.append(t); });
        int ended = 0;
        connect(&dm, &TdmADOQuelt::connectionFailed, this, [&ended] { ++ended; });
        // The failure reaches the callback once and emits connectionFailed once. Nothing goes to
        // the sink, the tool reports itself as not connected, and the department list stays empty.
        QVERIFY(!dm.ConnectDatabase());
        QCOMPARE(failures,
                 QStringList{QStringLiteral("Error connecting to database missing.sqlite on server DBHOST\\SQLExpress\n"
                                            "Please check the QueltDB.ini file\nQuelt will now close")});
        QCOMPARE(ended, 1);
        QVERIFY(!dm.isConnected());
        QVERIFY(dm.MSTblDepartments().isEmpty());
        QVERIFY(sink.shown.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_Maintenance)
#include "tst_maintenance.moc"

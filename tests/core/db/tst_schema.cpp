// The schema scripts of db/ on each engine: columns, defaults, keys, widths and views.
#include "core/common/Money.h"
#include "core/common/NaiveDateTime.h"
#include "core/db/Schema.h"
#include "core/db/SqlDialect.h"
#include "support/TestDatabase.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace quelt;
using namespace quelt::db;
using quelt::test::execSql;
using quelt::test::TestDatabase;

namespace {

// Runs sql with each map entry bound under ':' plus its key, using the binding of the connection's
// own SqlDialect, and returns every result row. A failing statement only logs a warning and yields
// an empty list, so the callers' size checks fail instead of the test crashing.
QList<QSqlRecord> rows(QSqlDatabase db, const QString &sql, const QVariantMap &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    const SqlDialect dialect = SqlDialect::forDatabase(db);
    for (auto it = values.begin(); it != values.end(); ++it)
        dialect.bind(q, QLatin1Char(':') + it.key(), it.value());
    if (!q.exec())
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    QList<QSqlRecord> result;
    while (q.next())
        result.append(q.record());
    return result;
}

// Lists the column names of a table or view in their declared order without reading any data:
// WHERE 1 = 0 returns no rows, but the record still carries the fields. Each name goes through
// SqlDialect::canonicalName so that it compares with schema::columnNames on either engine.
QStringList columnsOf(QSqlDatabase db, const QString &relation)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(relation));
    QStringList names;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        names.append(SqlDialect::canonicalName(record.fieldName(i)));
    return names;
}

} // namespace

class tst_Schema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every _data slot fills the engine column through addEngineRows, so each test runs once per
    // engine.
    void columnInventory_data() { quelt::test::addEngineRows(); }
    void columnInventory();
    void keyOnlyRowsReadZero_data() { quelt::test::addEngineRows(); }
    void keyOnlyRowsReadZero();
    void declaredKeysRefuseDuplicates_data() { quelt::test::addEngineRows(); }
    void declaredKeysRefuseDuplicates();
    void widthsEnforced_data() { quelt::test::addEngineRows(); }
    void widthsEnforced();
    void exportClicks_data() { quelt::test::addEngineRows(); }
    void exportClicks();
    void supportViewsYieldEachMissingKeyOnce_data() { quelt::test::addEngineRows(); }
    void supportViewsYieldEachMissingKeyOnce();
};

void tst_Schema::columnInventory()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    QSqlDatabase db = tdb.db();

    // These fixed counts catch a column added to or dropped from both the schema description and
    // the scripts, which the per-table comparison below would not notice.
    QCOMPARE(schema::columnNames(schema::Clicks).size(), 83);
    QCOMPARE(schema::columnNames(schema::MachineClicks).size(), 66);
    QCOMPARE(schema::columnNames(schema::InputData).size(), 46);
    QCOMPARE(schema::columnNames(schema::MachineInputData).size(), 31);
    QCOMPARE(schema::columnNames(schema::StandAloneData).size(), 12);
    // QStringList comparison is order-sensitive, so each table must have the schema's columns in
    // the schema's order.
    for (const schema::Table &table : schema::tables())
        QCOMPARE(columnsOf(db, table.name), schema::columnNames(table.name));

    // ExportClicks must have every Clicks column followed by the extra export columns, again in
    // that order.
    QCOMPARE(columnsOf(db, schema::ExportClicks),
             schema::columnNames(schema::Clicks) + schema::exportClicksExtraColumns());
    QVERIFY(columnsOf(db, schema::ExportMachineClicks).contains(QStringLiteral("SerialNumber")));
    QVERIFY(columnsOf(db, schema::ExportMachineClicks).contains(QStringLiteral("BillingAmountMonthName")));
    // Each support view holds the key columns of its target plus RunKey.
    QCOMPARE(columnsOf(db, QStringLiteral("TestMachines")),
             QStringList({"SerialNumber", "DepartmentID", "ModelName", "RunKey"}));
    QCOMPARE(columnsOf(db, QStringLiteral("MachineTestMachines")),
             QStringList({"SerialNumber", "DepartmentID", "ModelName", "RunKey"}));
    QCOMPARE(columnsOf(db, QStringLiteral("TestAccountCodes")), QStringList({"AccountCode", "DepartmentID", "RunKey"}));
    QCOMPARE(columnsOf(db, QStringLiteral("TestClicks")),
             QStringList({"SerialNumber", "DepartmentID", "AccountCode", "RunKey"}));
    QCOMPARE(columnsOf(db, QStringLiteral("MachineTestClicks")),
             QStringList({"SerialNumber", "DepartmentID", "RunKey"}));
}

// Rows inserted with only their key columns must read 0 in every counter column, keep DateTime
// columns NULL, and give AccountCodes.UserName an empty string. This checks the defaults the
// scripts declare on each engine.
void tst_Schema::keyOnlyRowsReadZero()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    QSqlDatabase db = tdb.db();

    const QVariantMap key{{"d", 7}, {"s", "SER1"}, {"a", "1001"}};
    QCOMPARE(execSql(db, "INSERT INTO Clicks (DepartmentID, SerialNumber, AccountCode) VALUES (:d, :s, :a)", key),
             QString());
    QCOMPARE(execSql(db, "INSERT INTO MachineClicks (DepartmentID, SerialNumber) VALUES (:d, :s)", key), QString());
    QCOMPARE(execSql(db, "INSERT INTO InputData (DepartmentID, SerialNumber) VALUES (:d, :s)", key), QString());
    QCOMPARE(execSql(db, "INSERT INTO MachineInputData (DepartmentID, SerialNumber) VALUES (:d, :s)", key), QString());
    QCOMPARE(execSql(db, "INSERT INTO StandAloneData (DepartmentID, SerialNumber) VALUES (:d, :s)", key), QString());
    QCOMPARE(execSql(db, "INSERT INTO AccountCodes (DepartmentID, AccountCode) VALUES (:d, :a)", key), QString());

    // AccountCodes is left out of this loop; its only checked default is UserName, below.
    for (const QString &table :
         {schema::Clicks, schema::MachineClicks, schema::InputData, schema::MachineInputData, schema::StandAloneData}) {
        const QList<QSqlRecord> found = rows(db, QStringLiteral("SELECT * FROM %1").arg(table));
        QCOMPARE(found.size(), 1);
        const QStringList counters = schema::counterColumns(table);
        // An empty counter list would let the check below pass without testing anything.
        QVERIFY(!counters.isEmpty());
        for (const QString &column : counters) {
            const QVariant v = found.first().value(column);
            // Comparing with the text "0" works whatever numeric type each engine returns for the
            // counter.
            QVERIFY2(!v.isNull() && v.toString() == QLatin1String("0"), qPrintable(table + "." + column));
        }
        for (const schema::Column &c : schema::table(table).columns) {
            if (c.kind == schema::ColumnKind::DateTime)
                QVERIFY2(found.first().value(c.name).isNull(), qPrintable(table + "." + c.name));
        }
    }
    const QList<QSqlRecord> codes = rows(db, "SELECT UserName FROM AccountCodes");
    QCOMPARE(codes.size(), 1);
    QVERIFY(!codes.first().value(0).isNull());
    QCOMPARE(codes.first().value(0).toString(), QString());
}

// For each declared key, the first insert works and an identical one is refused. One that differs
// only in letter case is accepted, and so are the same values in department 2. So the key is
// case-sensitive and includes DepartmentID.
void tst_Schema::declaredKeysRefuseDuplicates()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    QSqlDatabase db = tdb.db();

    struct Case
    {
        QString insert;
        QVariantMap first;
        QVariantMap caseVariant; // differs only in letter case: a different key
    };
    const QList<Case> cases = {
        {"INSERT INTO Machines (DepartmentID, SerialNumber) VALUES (:d, :s)",
         {{"d", 1}, {"s", "ABC1"}},
         {{"d", 1}, {"s", "abc1"}}},
        {"INSERT INTO AccountCodes (DepartmentID, AccountCode) VALUES (:d, :a)",
         {{"d", 1}, {"a", "Sales"}},
         {{"d", 1}, {"a", "SALES"}}},
        {"INSERT INTO Clicks (DepartmentID, SerialNumber, AccountCode) VALUES (:d, :s, :a)",
         {{"d", 1}, {"s", "ABC1"}, {"a", "Sales"}},
         {{"d", 1}, {"s", "ABC1"}, {"a", "sales"}}},
        {"INSERT INTO MachineClicks (DepartmentID, SerialNumber) VALUES (:d, :s)",
         {{"d", 1}, {"s", "ABC1"}},
         {{"d", 1}, {"s", "Abc1"}}},
    };
    for (const Case &c : cases) {
        QCOMPARE(execSql(db, c.insert, c.first), QString());
        QVERIFY2(!execSql(db, c.insert, c.first).isEmpty(), qPrintable(c.insert));
        QCOMPARE(execSql(db, c.insert, c.caseVariant), QString());
        // Department 2 with otherwise identical values must count as a new key.
        QVariantMap otherDepartment = c.first;
        otherDepartment["d"] = 2;
        QCOMPARE(execSql(db, c.insert, otherDepartment), QString());
    }
    // Key columns are NOT NULL.
    QVERIFY(!execSql(db, "INSERT INTO Machines (DepartmentID) VALUES (3)").isEmpty());
    // An AccountCodes row without DepartmentID is refused too.
    QVERIFY(!execSql(db, "INSERT INTO AccountCodes (AccountCode) VALUES ('x')").isEmpty());
    // Tables without a natural key take repeated rows.
    const QVariantMap history{{"a", "1"}, {"d", 1}, {"s", "S"}};
    QCOMPARE(execSql(db, "INSERT INTO BillingHistory (AccountCode, DepartmentID, SerialNumber) VALUES (:a, :d, :s)",
                     history),
             QString());
    QCOMPARE(execSql(db, "INSERT INTO BillingHistory (AccountCode, DepartmentID, SerialNumber) VALUES (:a, :d, :s)",
                     history),
             QString());
}

// For each column, the schema's width must match the case. A value of exactly that many non-ASCII
// characters must be accepted, and one character more must be refused.
void tst_Schema::widthsEnforced()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    QSqlDatabase db = tdb.db();

    struct Case
    {
        QString table;
        QString column;
        int width;
    };
    const QList<Case> cases = {
        {"Machines", "SerialNumber", 16},
        {"Machines", "Location", 100},
        {"AccountCodes", "AccountCode", 255},
        {"AccountCodes", "UserName", 50},
        {"Departments", "Password", 20},
        {"Departments", "ArchiveDirectory", 80},
        {"StandAloneData", "MachineCode", 12},
        {"InputData", "MachineCode", 50},
        {"Groups", "Name", 50},
    };
    // n keeps each case's key values apart from every other case's: DepartmentID becomes 100 + n
    // and text keys "K" + n, so the third case gets 102 and "K2".
    int n = 0;
    for (const Case &c : cases) {
        const schema::Table &table = schema::table(c.table);
        // This relies on table.columns being in the order of columnNames, so the index found by
        // name picks the matching Column.
        QCOMPARE(table.columns.at(schema::columnNames(c.table).indexOf(c.column)).width, c.width);
        // Fill the other key columns so that only the width can fail.
        QStringList columns{c.column};
        QVariantMap values;
        // Generated key columns are left for the database to fill, since supplying them could fail
        // for a reason other than width.
        for (const QString &key : schema::keyColumns(c.table)) {
            if (key != c.column
                && schema::table(c.table).columns.at(schema::columnNames(c.table).indexOf(key)).kind
                    != schema::ColumnKind::Generated) {
                columns.append(key);
                values[key]
                    = key == QLatin1String("DepartmentID") ? QVariant(100 + n) : QVariant(QStringLiteral("K%1").arg(n));
            }
        }
        ++n;
        QStringList placeholders;
        for (const QString &col : columns)
            placeholders.append(QLatin1Char(':') + col);
        const QString sql
            = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(c.table, columns.join(','), placeholders.join(','));
        // Non-ASCII characters count as one each.
        values[c.column] = QString(c.width, QChar(0x00E9));
        // Each of these characters takes two bytes in UTF-8, so success shows the width is counted
        // in characters, not bytes.
        QVERIFY2(execSql(db, sql, values).isEmpty(), qPrintable(c.table + "." + c.column + " at its width"));
        // Shifts every other key value, ints by 1000 and strings by a trailing "b" (DepartmentID
        // 100 becomes 1100, "K0" becomes "K0b"). The next insert then cannot clash with the row
        // just written, so only its width can make it fail.
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (it.key() != c.column && it.value().typeId() == QMetaType::Int)
                it.value() = it.value().toInt() + 1000;
            else if (it.key() != c.column)
                it.value() = it.value().toString() + "b";
        }
        // Plain ASCII this time, so the refusal depends on the character count alone.
        values[c.column] = QString(c.width + 1, QLatin1Char('x'));
        QVERIFY2(!execSql(db, sql, values).isEmpty(), qPrintable(c.table + "." + c.column + " beyond its width"));
    }
}

// Checks that ExportClicks pairs each Clicks row with its device and account code only within the
// same department, and derives its costs as counter times charge.
void tst_Schema::exportClicks()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    QSqlDatabase db = tdb.db();

    // Device M1 with charges, M2 with a NULL colour charge; account codes A and B; a Clicks row
    // without its device (M9) and one without its account code (Z).
    QCOMPARE(
        execSql(
            db,
            "INSERT INTO Machines (DepartmentID, SerialNumber, ModelName, DeviceName, ClickChargeBW, ClickChargeColour) "
            "VALUES (1, 'M1', 'Model1', 'Dev1', :bw, :col)",
            {{"bw", Money::parse("0.0125")->toVariant()}, {"col", Money::parse("0.0800")->toVariant()}}),
        QString());
    QCOMPARE(execSql(db, "INSERT INTO Machines (DepartmentID, SerialNumber, ClickChargeBW) VALUES (1, 'M2', :bw)",
                     {{"bw", Money::parse("0.0100")->toVariant()}}),
             QString());
    QCOMPARE(execSql(db, "INSERT INTO AccountCodes (DepartmentID, AccountCode, UserName) VALUES (1, 'A', 'Alice')"),
             QString());
    QCOMPARE(execSql(db, "INSERT INTO AccountCodes (DepartmentID, AccountCode) VALUES (1, 'B')"), QString());
    QCOMPARE(
        execSql(db,
                "INSERT INTO Clicks (DepartmentID, SerialNumber, AccountCode, CumulativeTotalBW, TotalBilledForBW, "
                "BillingAmountBW, CumulativeTotalColour, TotalBilledForColour, BillingAmountColour, BillingAmountDate) "
                "VALUES (1, 'M1', 'A', 3, 1, 2, 10, 4, 6, :billed)",
                {{"billed", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123))}}),
        QString());
    QCOMPARE(
        execSql(
            db,
            "INSERT INTO Clicks (DepartmentID, SerialNumber, AccountCode, CumulativeTotalBW, CumulativeTotalColour) "
            "VALUES (1, 'M2', 'B', 5, 7)"),
        QString());
    QCOMPARE(execSql(db, "INSERT INTO Clicks (DepartmentID, SerialNumber, AccountCode) VALUES (1, 'M9', 'A')"),
             QString());
    QCOMPARE(execSql(db, "INSERT INTO Clicks (DepartmentID, SerialNumber, AccountCode) VALUES (1, 'M1', 'Z')"),
             QString());
    // Same keys in another department must not join across departments.
    QCOMPARE(execSql(db, "INSERT INTO AccountCodes (DepartmentID, AccountCode) VALUES (2, 'Z')"), QString());

    const QList<QSqlRecord> found = rows(db, "SELECT * FROM ExportClicks ORDER BY SerialNumber");
    // Only M1/A and M2/B remain. M9 has no Machines row, and Z exists only in department 2, so the
    // M1/Z row finds no account code in department 1.
    QCOMPARE(found.size(), 2);

    const QSqlRecord &billed = found.at(0);
    QCOMPARE(billed.value("SerialNumber").toString(), QStringLiteral("M1"));
    QCOMPARE(billed.value("UserName").toString(), QStringLiteral("Alice"));
    // Month and year come from the stored BillingAmountDate, while BillingAmountMonthName carries
    // the whole date-time down to the milliseconds.
    QCOMPARE(billed.value("BillingAmountMonth").toInt(), 2);
    QCOMPARE(billed.value("BillingAmountYear").toInt(), 2024);
    QCOMPARE(readDateTime(billed.value("BillingAmountMonthName")),
             naiveDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123)));
    QCOMPARE(billed.value("DeviceName").toString(), QStringLiteral("Dev1"));
    QCOMPARE(billed.value("ModelName").toString(), QStringLiteral("Model1"));
    const auto money = [&](const char *column) { return Money::fromVariant(billed.value(column)); };
    QCOMPARE(money("ClickChargeBW"), Money::parse("0.0125"));
    // Costs are counter times charge. At 0.0125, CumulativeTotalBW 3 gives 0.0375, BillingAmountBW
    // 2 gives 0.025 and TotalBilledForBW 1 gives 0.0125. Colour at 0.08 gives 10 × 0.08 = 0.8, 6 ×
    // 0.08 = 0.48 and 4 × 0.08 = 0.32.
    QCOMPARE(money("TotalCostBW"), Money::parse("0.0375"));
    QCOMPARE(money("BillingTotalCostBW"), Money::parse("0.025"));
    QCOMPARE(money("BilledTotalCostBW"), Money::parse("0.0125"));
    QCOMPARE(money("TotalCostColour"), Money::parse("0.8"));
    QCOMPARE(money("BillingTotalCostColour"), Money::parse("0.48"));
    QCOMPARE(money("BilledTotalCostColour"), Money::parse("0.32"));
    // The totals add the BW and Colour parts: 0.0375 + 0.8 = 0.8375, 0.025 + 0.48 = 0.505, and
    // 0.0125 + 0.32 = 0.3325.
    QCOMPARE(money("TotalCost"), Money::parse("0.8375"));
    QCOMPARE(money("BillingCost"), Money::parse("0.505"));
    QCOMPARE(money("BilledCost"), Money::parse("0.3325"));

    const QSqlRecord &unbilled = found.at(1);
    QCOMPARE(unbilled.value("SerialNumber").toString(), QStringLiteral("M2"));
    // Account code B was inserted without a UserName, so it reads as empty.
    QCOMPARE(unbilled.value("UserName").toString(), QString());
    // M2's Clicks row has no BillingAmountDate, so the month fields derived from it are NULL.
    for (const char *column : {"BillingAmountMonth", "BillingAmountMonthName", "BillingAmountYear"})
        QVERIFY2(unbilled.value(column).isNull(), column);
    // CumulativeTotalBW 5 × 0.0100 = 0.05, so the BW side is still computed although the colour
    // charge is NULL.
    QCOMPARE(Money::fromVariant(unbilled.value("TotalCostBW")), Money::parse("0.05"));
    // A NULL charge gives NULL costs, also in the sums that use it.
    for (const char *column : {"TotalCostColour", "BillingTotalCostColour", "BilledTotalCostColour", "TotalCost",
                               "BillingCost", "BilledCost"})
        QVERIFY2(unbilled.value(column).isNull(), column);
}

// The support views must list keys present in the staging tables but missing from their target
// tables, each key once.
void tst_Schema::supportViewsYieldEachMissingKeyOnce()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    QSqlDatabase db = tdb.db();

    // Staged rows: S1 twice in department 1 (two account codes, two model names), S1 in department 2,
    // S2 in department 1 which already has a device row (under another model name) and a total row.
    const QString stage
        = "INSERT INTO InputData (DepartmentID, SerialNumber, ModelName, AccountCode) VALUES (:d, :s, :m, :a)";
    QCOMPARE(execSql(db, stage, {{"d", 1}, {"s", "S1"}, {"m", "ModelA"}, {"a", "100"}}), QString());
    QCOMPARE(execSql(db, stage, {{"d", 1}, {"s", "S1"}, {"m", "ModelB"}, {"a", "200"}}), QString());
    QCOMPARE(execSql(db, stage, {{"d", 1}, {"s", "S1"}, {"m", "ModelA"}, {"a", "100"}}), QString());
    QCOMPARE(execSql(db, stage, {{"d", 2}, {"s", "S1"}, {"m", "ModelA"}, {"a", "100"}}), QString());
    QCOMPARE(execSql(db, stage, {{"d", 1}, {"s", "S2"}, {"m", "Changed"}, {"a", "100"}}), QString());
    QCOMPARE(execSql(db, "INSERT INTO Machines (DepartmentID, SerialNumber, ModelName) VALUES (1, 'S2', 'Old')"),
             QString());
    QCOMPARE(execSql(db, "INSERT INTO AccountCodes (DepartmentID, AccountCode) VALUES (1, '200')"), QString());
    QCOMPARE(execSql(db, "INSERT INTO Clicks (DepartmentID, SerialNumber, AccountCode) VALUES (1, 'S2', '100')"),
             QString());
    const QString stageDevice
        = "INSERT INTO MachineInputData (DepartmentID, SerialNumber, ModelName) VALUES (:d, :s, :m)";
    QCOMPARE(execSql(db, stageDevice, {{"d", 1}, {"s", "S1"}, {"m", "ModelA"}}), QString());
    QCOMPARE(execSql(db, stageDevice, {{"d", 1}, {"s", "S1"}, {"m", "ModelA"}}), QString());
    QCOMPARE(execSql(db, stageDevice, {{"d", 1}, {"s", "S3"}, {"m", "ModelC"}}), QString());
    QCOMPARE(execSql(db, "INSERT INTO MachineClicks (DepartmentID, SerialNumber) VALUES (1, 'S3')"), QString());

    // Joins each row's values with '/', so a row becomes text such as "1/S1/ModelA".
    const auto keys = [&](const QString &sql) {
        QStringList result;
        for (const QSqlRecord &r : rows(db, sql)) {
            QStringList parts;
            for (int i = 0; i < r.count(); ++i)
                parts.append(r.value(i).toString());
            result.append(parts.join('/'));
        }
        return result;
    };
    const QStringList machines
        = keys("SELECT DepartmentID, SerialNumber, ModelName FROM TestMachines ORDER BY DepartmentID, SerialNumber");
    // Department 1's S1 is staged twice with different model names but yields one row. S2 is left
    // out because Machines already has it.
    QCOMPARE(machines.size(), 2);
    // Which of the two model names the view picks is not fixed, so either one is accepted.
    QVERIFY(machines.at(0) == "1/S1/ModelA" || machines.at(0) == "1/S1/ModelB");
    QCOMPARE(machines.at(1), QStringLiteral("2/S1/ModelA"));
    // (1, 200) already exists in AccountCodes, which leaves 100 in both departments.
    QCOMPARE(keys("SELECT DepartmentID, AccountCode FROM TestAccountCodes ORDER BY DepartmentID, AccountCode"),
             QStringList({"1/100", "2/100"}));
    // The repeated (1, S1, 100) staging row appears once, and (1, S2, 100) is left out because
    // Clicks already has it.
    QCOMPARE(
        keys(
            "SELECT DepartmentID, SerialNumber, AccountCode FROM TestClicks ORDER BY DepartmentID, SerialNumber, AccountCode"),
        QStringList({"1/S1/100", "1/S1/200", "2/S1/100"}));
    // These come from MachineInputData: the doubled S1 row gives one entry, and S3 is listed
    // because Machines has no S3.
    QCOMPARE(
        keys(
            "SELECT DepartmentID, SerialNumber, ModelName FROM MachineTestMachines ORDER BY DepartmentID, SerialNumber"),
        QStringList({"1/S1/ModelA", "1/S3/ModelC"}));
    // S3 already has a MachineClicks row, so only S1 remains.
    QCOMPARE(keys("SELECT DepartmentID, SerialNumber FROM MachineTestClicks ORDER BY DepartmentID, SerialNumber"),
             QStringList({"1/S1"}));

    // Inserting what the views yield adds exactly the missing keys (the declared keys would refuse a repeat).
    QCOMPARE(
        execSql(
            db,
            "INSERT INTO Machines (SerialNumber, DepartmentID, ModelName) SELECT SerialNumber, DepartmentID, ModelName FROM TestMachines"),
        QString());
    QCOMPARE(
        execSql(
            db,
            "INSERT INTO AccountCodes (AccountCode, DepartmentID) SELECT AccountCode, DepartmentID FROM TestAccountCodes"),
        QString());
    QCOMPARE(
        execSql(
            db,
            "INSERT INTO Clicks (SerialNumber, DepartmentID, AccountCode) SELECT SerialNumber, DepartmentID, AccountCode FROM TestClicks"),
        QString());
    QCOMPARE(
        execSql(
            db,
            "INSERT INTO MachineClicks (SerialNumber, DepartmentID) SELECT SerialNumber, DepartmentID FROM MachineTestClicks"),
        QString());
    // After the inserts these views have nothing left to yield. MachineTestMachines is not checked
    // here because S3 still has no Machines row.
    for (const char *view : {"TestMachines", "TestAccountCodes", "TestClicks", "MachineTestClicks"})
        QVERIFY2(rows(db, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(view))).isEmpty(), view);
    // S2 keeps its model name 'Old': the staged 'Changed' was never offered, since the views yield
    // only missing keys.
    QCOMPARE(keys("SELECT DepartmentID, SerialNumber, ModelName FROM Machines WHERE SerialNumber = 'S2'"),
             QStringList({"1/S2/Old"}));
}

QTEST_GUILESS_MAIN(tst_Schema)
#include "tst_schema.moc"

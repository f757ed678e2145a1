// The report queries: the lines each choice writes, and the rows each report then reads on every
// engine.
#include "core/db/DataSet.h"
#include "core/common/NaiveDateTime.h"
#include "core/db/ReportQuery.h"
#include "core/db/ReportQueryLines.h"
#include "core/db/SqlDialect.h"
#include "core/reports/AccountReportQuery.h"
#include "core/reports/DeviceReportQuery.h"
#include "support/TestDatabase.h"

#include <QTest>

using namespace quelt;
using namespace quelt::db;
using namespace quelt::reports;
using quelt::test::execSql;
using quelt::test::TestDatabase;

// Registering the three enum types with the meta-type system lets them serve as QTest data columns
// and be read back with QFETCH.
Q_DECLARE_METATYPE(AccountReportType)
Q_DECLARE_METATYPE(AccountReportOrdering)
Q_DECLARE_METATYPE(DeviceReportOrdering)

namespace {

using T = AccountReportType;
using O = AccountReportOrdering;

// Two departments with the same device serial number and account code in each; three account codes
// in North, two of one user and one holding a quote; a code in two groups; a department without devices.
struct Sample
{
    // Generated keys from fill(): three departments and three groups, used to seed later rows and
    // to pick the department or group a report filters on.
    int north = 0;
    int south = 0;
    int empty = 0;
    // Group keys are stored as qint64. Department keys are narrowed to int in fill().
    qint64 finance = 0;
    qint64 admin = 0;
    qint64 southFinance = 0;
};

// Inserts the sample in a fixed order: departments and groups first, through the dialect so their
// generated keys can be read back, then every other row from one list. It returns the first error
// text that execSql reports, and no later row is inserted after that. An empty string means every
// row went in.
QString fill(QSqlDatabase db, Sample &s)
{
    // Reading back a generated key differs per engine, so the dialect is chosen from the
    // connection itself.
    const SqlDialect d = SqlDialect::forDatabase(db);
    const auto department = [&](const QString &name) {
        return int(d.insertReturningKey(db, "Departments", {"Name"}, {name}, "DepartmentID"));
    };
    s.north = department("North");
    s.south = department("South");
    s.empty = department("Empty");
    s.admin = d.insertReturningKey(db, "Groups", {"Name", "DepartmentID"}, {"Admin", s.north}, "GroupID");
    s.finance = d.insertReturningKey(db, "Groups", {"Name", "DepartmentID"}, {"Finance", s.north}, "GroupID");
    // A second "Finance" group, in South, which only the all-departments group case shows as a row
    // of its own.
    s.southFinance = d.insertReturningKey(db, "Groups", {"Name", "DepartmentID"}, {"Finance", s.south}, "GroupID");

    const QString machine = "INSERT INTO Machines (DepartmentID, SerialNumber, ModelName, DeviceName, ClickChargeBW, "
                            "ClickChargeColour, StandAlone) VALUES (:d, :s, :m, :n, :bw, :c, :f)";
    // "7'01" and "O'Brien" carry a single quote, so the rows are bound as values. The report case
    // for "7'01" checks that a quoted key still matches as a bound parameter.
    const QString code = "INSERT INTO AccountCodes (DepartmentID, AccountCode, UserName) VALUES (:d, :a, :u)";
    const QString click
        = "INSERT INTO Clicks (DepartmentID, SerialNumber, AccountCode, CumulativeTotalBW, CumulativeTotalColour, "
          "TotalBilledForBW, TotalBilledForColour, BillingAmountBW, BillingAmountColour, CumulativeTotal, "
          "BillingAmountDate) VALUES (:d, :s, :a, :bw, :c, :tbw, :tc, :abw, :ac, :t, :when)";
    const QString member = "INSERT INTO GroupMembers (GroupID, AccountCode, AccountCodeDepartment) VALUES (:g, :a, :d)";
    const QString totals
        = "INSERT INTO MachineClicks (DepartmentID, SerialNumber, TotalCopies, TotalPrints, TotalScans, "
          "TotalFaxes) VALUES (:d, :s, :copies, :prints, :scans, :faxes)";
    const QVariant billed = naiveDateTime(QDate(2024, 2, 29), QTime(8, 0));
    const QList<std::pair<QString, QVariantMap>> rows = {
        {machine,
         {{"d", s.north},
          {"s", "S100"},
          {"m", "MX-1"},
          {"n", "Front"},
          {"bw", "0.0100"},
          {"c", "0.0800"},
          {"f", false}}},
        {machine,
         {{"d", s.north}, {"s", "S200"}, {"m", "AA-2"}, {"n", "Back"}, {"bw", "0.0150"}, {"c", "0.1000"}, {"f", true}}},
        {machine,
         {{"d", s.south},
          {"s", "S100"},
          {"m", "MX-9"},
          {"n", "South"},
          {"bw", "0.0100"},
          {"c", "0.0800"},
          {"f", false}}},
        {code, {{"d", s.north}, {"a", "100"}, {"u", "Alice"}}},
        {code, {{"d", s.north}, {"a", "300"}, {"u", "Alice"}}},
        {code, {{"d", s.north}, {"a", "7'01"}, {"u", "O'Brien"}}},
        {code, {{"d", s.south}, {"a", "100"}, {"u", "Carol"}}},
        {click,
         {{"d", s.north},
          {"s", "S100"},
          {"a", "100"},
          {"bw", 1000},
          {"c", 100},
          {"tbw", 800},
          {"tc", 50},
          {"abw", 200},
          {"ac", 50},
          {"t", 1100},
          {"when", billed}}},
        {click,
         {{"d", s.north},
          {"s", "S200"},
          {"a", "100"},
          {"bw", 33},
          {"c", 0},
          {"tbw", 0},
          {"tc", 0},
          {"abw", 33},
          {"ac", 0},
          {"t", 33},
          {"when", QVariant()}}},
        {click,
         {{"d", s.north},
          {"s", "S100"},
          {"a", "300"},
          {"bw", 40},
          {"c", 0},
          {"tbw", 0},
          {"tc", 0},
          {"abw", 40},
          {"ac", 0},
          {"t", 40},
          {"when", QVariant()}}},
        {click,
         {{"d", s.north},
          {"s", "S100"},
          {"a", "7'01"},
          {"bw", 5},
          {"c", 0},
          {"tbw", 0},
          {"tc", 0},
          {"abw", 5},
          {"ac", 0},
          {"t", 5},
          {"when", QVariant()}}},
        // Pages of an account code nobody registered: in no account report.
        {click,
         {{"d", s.north},
          {"s", "S100"},
          {"a", "999"},
          {"bw", 9},
          {"c", 0},
          {"tbw", 0},
          {"tc", 0},
          {"abw", 9},
          {"ac", 0},
          {"t", 9},
          {"when", QVariant()}}},
        {click,
         {{"d", s.south},
          {"s", "S100"},
          {"a", "100"},
          {"bw", 7},
          {"c", 0},
          {"tbw", 0},
          {"tc", 0},
          {"abw", 7},
          {"ac", 0},
          {"t", 7},
          {"when", QVariant()}}},
        {member, {{"g", s.finance}, {"a", "100"}, {"d", s.north}}},
        {member, {{"g", s.finance}, {"a", "7'01"}, {"d", s.north}}},
        {member, {{"g", s.admin}, {"a", "300"}, {"d", s.north}}},
        {member, {{"g", s.admin}, {"a", "100"}, {"d", s.north}}},
        {member, {{"g", s.southFinance}, {"a", "100"}, {"d", s.south}}},
        {totals, {{"d", s.north}, {"s", "S100"}, {"copies", 50}, {"prints", 10}, {"scans", 0}, {"faxes", 3}}},
        {totals, {{"d", s.north}, {"s", "S200"}, {"copies", 5}, {"prints", 70}, {"scans", 9}, {"faxes", 0}}},
        {totals, {{"d", s.south}, {"s", "S100"}, {"copies", 1}, {"prints", 0}, {"scans", 0}, {"faxes", 0}}},
    };
    // Rows are run in list order, each with its own bound values.
    for (const auto &[sql, values] : rows) {
        const QString error = execSql(db, sql, values);
        if (!error.isEmpty())
            return error;
    }
    return QString();
}

// Each row as "field|field|...".
QStringList rowsOf(const DataSet &ds, const QStringList &fields)
{
    // Each value goes through toString(), so a null field shows as an empty string between the
    // separators.
    QStringList rows;
    for (int row = 0; row < ds.count(); ++row) {
        QStringList values;
        for (const QString &field : fields)
            values << ds.recordAt(row).value(field).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// Covers the fixed report templates, the lines each report choice writes into them, the parameters
// bound, and the rows the rewritten statements return on a real database.
class tst_ReportQueries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void designedStatements();
    void replacedLines_data();
    void replacedLines();
    void deviceLines_data();
    void deviceLines();
    // The engine column and its rows come from the shared test support, so this test runs once per
    // engine it adds.
    void rowsEachReportReads_data() { quelt::test::addEngineRows(true); }
    void rowsEachReportReads();
};

// The report code rewrites lines by index. Pinning each template's line count and some known lines
// catches any edit that would shift those indexes.
void tst_ReportQueries::designedStatements()
{
    QCOMPARE(ReportQueryLines::accountCode().count(), 21);
    QCOMPARE(ReportQueryLines::machine().count(), 21);
    QCOMPARE(ReportQueryLines::group().count(), 26);
    QCOMPARE(ReportQueryLines::deviceTotals().count(), 10);
    QCOMPARE(ReportQueryLines::machine().line(7), "M.SerialNumber, M.ModelName, M.DateLastCollected, M.StandAlone,");
    QCOMPARE(ReportQueryLines::group().line(18), "( M.DepartmentID = D.DepartmentID ) AND");
    QCOMPARE(ReportQueryLines::group().line(23), "--   Group filter here");
    // The keys the templates break on end lines that were there, so no line moves.
    QCOMPARE(ReportQueryLines::accountCode().line(0), "SELECT A.AccountCode, A.UserName, D.Name, C.DepartmentID,");
    // The group template starts with the same select line as the account template.
    QCOMPARE(ReportQueryLines::group().line(0), ReportQueryLines::accountCode().line(0));
    QCOMPARE(ReportQueryLines::group().line(9), "G.Name As GroupName, G.GroupID,");

    // Lines are joined with line feeds: the comment line ends before the department line.
    const SqlLines account = ReportQueryLines::accountCode();
    // A "--" comment runs to the end of its line. Without the line feed, the department condition
    // after it would be commented out.
    QVERIFY(account.text().contains("-- account filter here\nAND ( D.DepartmentID = :DepartmentID  )\nORDER BY"));

    // setLine replaces a line within range. Index 2 of a two-line statement, or -1, throws
    // std::out_of_range. The count stays 2.
    SqlLines lines({"a", "b"});
    lines.setLine(1, "c");
    QCOMPARE(lines.text(), "a\nc");
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, lines.setLine(2, "d"));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, lines.setLine(-1, "d"));
    QCOMPARE(lines.count(), 2);
}

// One row per template, single or multi, current or all departments, and ordering. That gives 12
// account rows, 16 machine rows and 12 group rows. A multi choice expects an empty filter line.
void tst_ReportQueries::replacedLines_data()
{
    QTest::addColumn<AccountReportType>("type");
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("allDepartments");
    QTest::addColumn<AccountReportOrdering>("ordering");
    QTest::addColumn<int>("firstLine");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("order");

    // firstLine is where the three rewritten lines begin: filter, department, order. For account
    // and machine it is 18 of 21 lines, and for group it is 23 of 26. In each case they are the
    // last three lines of the template.
    struct Type
    {
        const char *name;
        T type;
        int firstLine;
        const char *filter;
        // An ordering paired with "" expects an empty order line.
        QList<std::pair<O, const char *>> orders;
    };
    const QList<Type> types = {
        {"account",
         T::AccountCode,
         18,
         "AND ( A.AccountCode = :AccountCode) ",
         {{O::ByMachine, "ORDER BY C.DepartmentID, A.AccountCode, C.SerialNumber"},
          {O::ByTotalClicks, "ORDER BY C.DepartmentID, A.AccountCode, C.CumulativeTotal"},
          {O::ByUser, ""}}},
        {"machine",
         T::Machine,
         18,
         "AND (C.SerialNumber  = :SerialNumber) ",
         {{O::ByUser, "ORDER BY C.DepartmentID, C.SerialNumber, A.UserName"},
          {O::ByAccountCode, "ORDER BY C.DepartmentID, C.SerialNumber, A.AccountCode"},
          {O::ByTotalClicks, "ORDER BY C.DepartmentID, C.SerialNumber, C.CumulativeTotal"},
          {O::ByMachine, ""}}},
        {"group",
         T::Group,
         23,
         "AND ( G.GroupID = :GroupID) ",
         {{O::ByUser, "ORDER BY C.DepartmentID, G.Name, G.GroupID, A.UserName, A.AccountCode, C.SerialNumber"},
          {O::ByAccountCode, "ORDER BY C.DepartmentID, G.Name, G.GroupID, A.AccountCode, C.SerialNumber"},
          {O::ByMachine, ""}}},
    };
    for (const Type &t : types) {
        for (const bool single : {true, false}) {
            for (const bool all : {false, true}) {
                for (const auto &[ordering, order] : t.orders) {
                    // The ordering appears as its number in the tag, which keeps tags unique
                    // within each type.
                    QTest::addRow("%s %s %s ordering %d", t.name, single ? "single" : "multi", all ? "all" : "current",
                                  int(ordering))
                        << t.type << single << all << ordering << t.firstLine
                        << (single ? QString::fromUtf8(t.filter) : QString()) << QString::fromUtf8(order);
                }
            }
        }
    }
}

void tst_ReportQueries::replacedLines()
{
    QFETCH(AccountReportType, type);
    QFETCH(bool, single);
    QFETCH(bool, allDepartments);
    QFETCH(AccountReportOrdering, ordering);
    QFETCH(int, firstLine);
    QFETCH(QString, filter);
    QFETCH(QString, order);

    SqlLines statement = type == T::AccountCode ? ReportQueryLines::accountCode()
        : type == T::Machine                    ? ReportQueryLines::machine()
                                                : ReportQueryLines::group();
    // A copy of the untouched template, kept to check that nothing before firstLine changes.
    const SqlLines designed = statement;
    // A choice of another kind before: every line it wrote is rewritten.
    AccountReportQuery::replaceLines(statement, {type, !single, !allDepartments, O::ByTotalClicks, "old"}, 1);

    // replaceLines returns the parameters to bind for the lines it wrote.
    const QVariantMap parameters
        = AccountReportQuery::replaceLines(statement, {type, single, allDepartments, ordering, "key"}, 42);

    QCOMPARE(statement.line(firstLine), filter);
    QCOMPARE(statement.line(firstLine + 1),
             allDepartments ? QString() : QStringLiteral("AND ( D.DepartmentID = :DepartmentID )"));
    QCOMPARE(statement.line(firstLine + 2), order);
    for (int line = 0; line < firstLine; ++line)
        QCOMPARE(statement.line(line), designed.line(line));
    // The count stays the same, so replacing lines never inserts or removes one.
    QCOMPARE(statement.count(), designed.count());

    // Exactly the parameters the statement names are bound.
    QVariantMap expected;
    // The key parameter's name depends on the type. For example, a single machine choice binds
    // only SerialNumber to "key", and DepartmentID 42 is added only when the choice keeps the
    // current department.
    if (single)
        expected.insert(type == T::AccountCode   ? "AccountCode"
                            : type == T::Machine ? "SerialNumber"
                                                 : "GroupID",
                        "key");
    if (!allDepartments)
        expected.insert("DepartmentID", 42);
    QCOMPARE(parameters, expected);
}

void tst_ReportQueries::deviceLines_data()
{
    QTest::addColumn<bool>("allDepartments");
    QTest::addColumn<DeviceReportOrdering>("ordering");
    QTest::addColumn<QString>("order");

    using D = DeviceReportOrdering;
    // Some expected order lines contain two spaces after the comma. The lines are compared
    // exactly, so the spacing matters.
    const QList<std::pair<D, const char *>> orders = {
        {D::ModelName, "ORDER BY C.DepartmentID, M.ModelName"},
        {D::TotalCopies, "ORDER BY C.DepartmentID,  C.TotalCopies DESC"},
        {D::TotalPrints, "ORDER BY C.DepartmentID, C.TotalPrints DESC"},
        {D::TotalScans, "ORDER BY C.DepartmentID,  C.TotalScans DESC"},
        {D::TotalFaxes, "ORDER BY C.DepartmentID, C.TotalFaxes DESC"},
        {D::SerialNumber, "ORDER BY C.DepartmentID,  C.SerialNumber"},
    };
    for (const bool all : {false, true}) {
        for (const auto &[ordering, order] : orders)
            QTest::addRow("%s %d", all ? "all" : "current", int(ordering))
                << all << ordering << QString::fromUtf8(order);
    }
}

void tst_ReportQueries::deviceLines()
{
    QFETCH(bool, allDepartments);
    QFETCH(DeviceReportOrdering, ordering);
    QFETCH(QString, order);

    SqlLines statement = ReportQueryLines::deviceTotals();
    const QVariantMap parameters = DeviceReportQuery::replaceLines(statement, allDepartments, ordering, 7);
    QCOMPARE(statement.line(8), allDepartments ? QString() : QStringLiteral("AND ( D.DepartmentID = :DepartmentID )"));
    QCOMPARE(statement.line(9), order);
    const QVariantMap expected = allDepartments ? QVariantMap() : QVariantMap({{"DepartmentID", 7}});
    QCOMPARE(parameters, expected);
}

// Runs every account, machine and group choice against the sample, then the device report, and
// compares the key fields of each returned row in order.
void tst_ReportQueries::rowsEachReportReads()
{
    QFETCH(QString, engine);
    QUELT_TEST_DATABASE(tdb, engine);
    Sample s;
    const QString error = fill(tdb.db(), s);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const QStringList keys = {"Name", "AccountCode", "SerialNumber"};
    const QStringList groupKeys = {"Name", "GroupName", "AccountCode", "SerialNumber"};
    struct Case
    {
        const char *name;
        AccountReportChoice choice;
        QStringList fields;
        QStringList rows;
    };
    // For example, "a code of no department" uses code 999. It has a click row but no AccountCodes
    // row, so it returns no rows. "One device by total clicks" on S100 in North sorts
    // CumulativeTotal ascending: 5 for 7'01, 40 for 300, then 1100 for 100.
    const QList<Case> cases = {
        {"one code holding a quote", {T::AccountCode, true, false, O::ByMachine, "7'01"}, keys, {"North|7'01|S100"}},
        {"every code of North",
         {T::AccountCode, false, false, O::ByMachine, {}},
         keys,
         {"North|100|S100", "North|100|S200", "North|300|S100", "North|7'01|S100"}},
        {"one code in every department",
         {T::AccountCode, true, true, O::ByMachine, "100"},
         keys,
         {"North|100|S100", "North|100|S200", "South|100|S100"}},
        {"a code of no department", {T::AccountCode, true, true, O::ByMachine, "999"}, keys, {}},
        {"one device by total clicks",
         {T::Machine, true, false, O::ByTotalClicks, "S100"},
         keys,
         {"North|7'01|S100", "North|300|S100", "North|100|S100"}},
        {"every device in every department",
         {T::Machine, false, true, O::ByAccountCode, {}},
         keys,
         {"North|100|S100", "North|300|S100", "North|7'01|S100", "North|100|S200", "South|100|S100"}},
        // Alice holds two codes: her rows stay together per code under each group.
        {"every group by user",
         {T::Group, false, false, O::ByUser, {}},
         groupKeys,
         {"North|Admin|100|S100", "North|Admin|100|S200", "North|Admin|300|S100", "North|Finance|100|S100",
          "North|Finance|100|S200", "North|Finance|7'01|S100"}},
        {"one group",
         {T::Group, true, false, O::ByAccountCode, s.finance},
         groupKeys,
         {"North|Finance|100|S100", "North|Finance|100|S200", "North|Finance|7'01|S100"}},
        {"every group in every department",
         {T::Group, false, true, O::ByAccountCode, {}},
         groupKeys,
         {"North|Admin|100|S100", "North|Admin|100|S200", "North|Admin|300|S100", "North|Finance|100|S100",
          "North|Finance|100|S200", "North|Finance|7'01|S100", "South|Finance|100|S100"}},
    };

    // Each case starts from a fresh template, because replaceLines rewrites the statement it is
    // given. open() is then given the parameters that replaceLines returned. s.north is the
    // department, which all-department choices leave unbound.
    for (const Case &c : cases) {
        const SqlLines designed = c.choice.type == T::AccountCode ? ReportQueryLines::accountCode()
            : c.choice.type == T::Machine                         ? ReportQueryLines::machine()
                                                                  : ReportQueryLines::group();
        DataSet ds(QStringLiteral("query"));
        ds.setDatabase(tdb.db());
        ReportQuery query(&ds, designed);
        query.open(AccountReportQuery::replaceLines(query.sql(), c.choice, s.north));
        QVERIFY(query.isOpen());
        QCOMPARE(rowsOf(ds, c.fields), c.rows);
        // After close() the query reports itself closed, so the same object could be opened again.
        query.close();
        QVERIFY(!query.isOpen());
    }

    // The money the account report shows, exact, and the billing date as stored (none for the others).
    DataSet ds(QStringLiteral("query"));
    ds.setDatabase(tdb.db());
    ReportQuery query(&ds, ReportQueryLines::accountCode());
    query.open(
        AccountReportQuery::replaceLines(query.sql(), {T::AccountCode, true, false, O::ByMachine, "100"}, s.north));
    // Take S100 with account 100. TotalCost is 1000 × 0.0100 + 100 × 0.0800 = 18. BillingCost is
    // 200 × 0.0100 + 50 × 0.0800 = 6. BilledCost is 800 × 0.0100 + 50 × 0.0800 = 12. S200 gives 33
    // × 0.0150 = 0.4950 to bill and nothing billed. The four decimal places are part of the
    // comparison.
    QCOMPARE(
        rowsOf(ds,
               {"SerialNumber", "TotalCost", "BillingCost", "BilledCost", "ClickChargeBW", "DeviceName", "UserName"}),
        QStringList({"S100|18.0000|6.0000|12.0000|0.0100|Front|Alice", "S200|0.4950|0.4950|0.0000|0.0150|Back|Alice"}));
    // The stored naive date comes back as the same QDateTime. The S200 row, inserted with no date,
    // reads as null.
    QCOMPARE(ds.recordAt(0).value("BillingAmountDate").toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(8, 0)));
    QVERIFY(ds.recordAt(1).value("BillingAmountDate").isNull());
    QCOMPARE(ds.recordAt(0).value("DepartmentID").toInt(), s.north);

    struct DeviceCase
    {
        bool all;
        DeviceReportOrdering ordering;
        int department;
        QStringList rows;
    };
    using D = DeviceReportOrdering;
    // The DESC orderings put the larger count first. Prints are 70 against 10, so S200 comes
    // first, and copies are 50 against 5, so S100 does. Model names sort "AA-2" before "MX-1". All
    // departments by serial lists both North devices before South's S100. Empty has no devices, so
    // it returns no rows.
    const QList<DeviceCase> deviceCases = {
        {false, D::ModelName, s.north, {"S200|AA-2", "S100|MX-1"}},
        {false, D::TotalPrints, s.north, {"S200|AA-2", "S100|MX-1"}},
        {false, D::TotalCopies, s.north, {"S100|MX-1", "S200|AA-2"}},
        {false, D::TotalFaxes, s.north, {"S100|MX-1", "S200|AA-2"}},
        {true, D::SerialNumber, s.north, {"S100|MX-1", "S200|AA-2", "S100|MX-9"}},
        {false, D::SerialNumber, s.empty, {}},
    };
    for (const DeviceCase &c : deviceCases) {
        // A fresh DataSet and query for each device case, so no rows carry over from the previous
        // case.
        DataSet devices(QStringLiteral("devices"));
        devices.setDatabase(tdb.db());
        ReportQuery deviceQuery(&devices, ReportQueryLines::deviceTotals());
        deviceQuery.open(DeviceReportQuery::replaceLines(deviceQuery.sql(), c.all, c.ordering, c.department));
        QCOMPARE(rowsOf(devices, {"SerialNumber", "ModelName"}), c.rows);
    }
}

// Runs the test object with no GUI application object.
QTEST_GUILESS_MAIN(tst_ReportQueries)
#include "tst_reportqueries.moc"

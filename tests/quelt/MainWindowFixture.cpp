/*
 * Builds the main window tests' sample billing database and gives small helpers to insert rows and
 * count them. fill first inserts three departments through the dialect's insertReturningKey and
 * keeps the generated keys in headOffice, warehouse and branch. It then inserts a fixed list of
 * machine, account code, click total, machine click and billing history rows that refer to those
 * keys. insert turns a map of column names to values into one parameterised INSERT and binds each
 * value through the engine's dialect. count reads a table's row count. Every failure comes back as
 * text or -1 instead of failing the test, so the caller decides how to report it.
 */
#include "MainWindowFixture.h"

#include "core/common/ExceptionText.h"
#include "core/db/DbError.h"
#include "core/common/NaiveDateTime.h"
#include "core/db/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace quelt::test {

namespace {

// Builds a timestamp whose seconds are zero, in the form naiveDateTime produces, so fixture rows
// carry date and time values built the same way.
QVariant when(int year, int month, int day, int hour, int minute)
{
    return naiveDateTime(QDate(year, month, day), QTime(hour, minute));
}

} // namespace

// Column names and placeholders both come from the map keys in the map's iteration order. For
// example, {"A": 1, "B": 2} into table t gives INSERT INTO t (A, B) VALUES (:A, :B). Keys go into
// the SQL text as they are, so they must be plain column names. A failed prepare returns the
// driver's text alone, while a failed exec prefixes it with the table name.
QString MainWindowFixture::insert(QSqlDatabase db, const QString &table, const QVariantMap &values)
{
    // The dialect decides how each QVariant is bound for this database's engine. The same map
    // therefore works on every engine the dialect supports.
    const db::SqlDialect dialect = db::SqlDialect::forDatabase(db);
    QStringList columns;
    QStringList placeholders;
    for (auto it = values.begin(); it != values.end(); ++it) {
        columns << it.key();
        placeholders << QStringLiteral(":") + it.key();
    }
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(table, columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")))))
        return query.lastError().text();
    // Values are bound only after prepare succeeded, under the same ":key" names that were written
    // into the statement.
    for (auto it = values.begin(); it != values.end(); ++it)
        dialect.bind(query, QStringLiteral(":") + it.key(), it.value());
    if (!query.exec())
        return table + QStringLiteral(": ") + query.lastError().text();
    // An empty string means the row went in.
    return QString();
}

// Returns -1 when the query fails (for instance, a table that does not exist) or yields no row.
// Otherwise it returns the single value of COUNT(*).
int MainWindowFixture::count(QSqlDatabase db, const QString &table)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// Departments must go in first, because every later row carries one of their generated keys. A
// failed step returns its error at once, and the rows inserted before it stay in the database.
QString MainWindowFixture::fill(QSqlDatabase db)
{
    const db::SqlDialect dialect = db::SqlDialect::forDatabase(db);
    // insertReturningKey reports failure by throwing, so it is caught here and turned into text.
    // insert, by contrast, reports by its return value.
    try {
        // The three departments share the same mailbox, server, charges, MailType 0 and ports 110
        // and 143; only the name differs. The lambda returns the DepartmentID the database
        // assigned.
        const auto department = [&](const QString &name) {
            return int(dialect.insertReturningKey(db, QStringLiteral("Departments"),
                                                  {QStringLiteral("Name"), QStringLiteral("MailBoxID"),
                                                   QStringLiteral("MailServer"), QStringLiteral("DefaultChargeBW"),
                                                   QStringLiteral("DefaultChargeColour"), QStringLiteral("MailType"),
                                                   QStringLiteral("PopPort"), QStringLiteral("ImapPort")},
                                                  {name, QStringLiteral("meters"), QStringLiteral("mail.example.org"),
                                                   QStringLiteral("0.0100"), QStringLiteral("0.0800"), 0, 110, 143},
                                                  QStringLiteral("DepartmentID")));
        };
        // The keys are kept in fields so tests can name a department by its role instead of
        // relying on the numbers an engine generates.
        headOffice = department(QStringLiteral("Head Office"));
        warehouse = department(QStringLiteral("Warehouse"));
        branch = department(QStringLiteral("Branch"));
    } catch (const std::exception &e) {
        return exceptionText(e);
    }

    // Each entry pairs a table with its columns, and a column left out is not in the INSERT at
    // all. Branch reuses serial 35012345 and account code 1001 from Head Office, so only queries
    // scoped by DepartmentID keep them apart. Account code 9999 has click totals but no
    // AccountCodes row. Machine 27000111 has no totals.
    const QList<std::pair<QString, QVariantMap>> rows = {
        {"Machines",
         {{"DepartmentID", headOffice},
          {"SerialNumber", "35012345"},
          {"ModelName", "MX-3570N"},
          {"DateLastCollected", when(2024, 3, 4, 9, 15)},
          {"StandAlone", false}}},
        {"Machines",
         {{"DepartmentID", headOffice},
          {"SerialNumber", "35054321"},
          {"ModelName", "MX-4070N"},
          {"DateLastCollected", when(2024, 3, 4, 9, 20)},
          {"StandAlone", false}}},
        {"Machines",
         {{"DepartmentID", headOffice}, {"SerialNumber", "27000111"}, {"ModelName", "AR-M207"}, {"StandAlone", true}}},
        {"Machines",
         {{"DepartmentID", branch}, {"SerialNumber", "35012345"}, {"ModelName", "MX-9999"}, {"StandAlone", false}}},
        {"AccountCodes", {{"DepartmentID", headOffice}, {"AccountCode", "1001"}, {"UserName", "Alice Morgan"}}},
        {"AccountCodes", {{"DepartmentID", headOffice}, {"AccountCode", "1002"}, {"UserName", "Ben Ortiz"}}},
        {"AccountCodes", {{"DepartmentID", headOffice}, {"AccountCode", "2001"}}},
        {"AccountCodes", {{"DepartmentID", warehouse}, {"AccountCode", "3001"}, {"UserName", "Dan"}}},
        {"AccountCodes", {{"DepartmentID", branch}, {"AccountCode", "1001"}, {"UserName", "Carol"}}},
        {"Clicks",
         {{"DepartmentID", headOffice},
          {"SerialNumber", "35012345"},
          {"AccountCode", "1001"},
          {"CumulativeTotalBW", 1520},
          {"TotalBilledForBW", 1200},
          {"CumulativeTotalColour", 310},
          {"TotalBilledForColour", 250},
          {"CumulativeTotal", 1830},
          {"TotalBilledFor", 1450},
          {"CumulativeCopiesBW", 800},
          {"BillingAmountDate", when(2024, 2, 1, 8, 0)}}},
        {"Clicks",
         {{"DepartmentID", headOffice},
          {"SerialNumber", "35012345"},
          {"AccountCode", "1002"},
          {"CumulativeTotalBW", 640},
          {"TotalBilledForBW", 600},
          {"CumulativeTotalColour", 12},
          {"TotalBilledForColour", 10},
          {"CumulativeTotal", 652},
          {"TotalBilledFor", 610}}},
        {"Clicks",
         {{"DepartmentID", headOffice},
          {"SerialNumber", "35012345"},
          {"AccountCode", "9999"},
          {"CumulativeTotalBW", 100000},
          {"CumulativeTotal", 100000}}},
        {"Clicks",
         {{"DepartmentID", headOffice},
          {"SerialNumber", "35054321"},
          {"AccountCode", "1001"},
          {"CumulativeTotalBW", 220},
          {"CumulativeTotalColour", 95},
          {"CumulativeTotal", 315}}},
        {"Clicks",
         {{"DepartmentID", headOffice},
          {"SerialNumber", "35054321"},
          {"AccountCode", "2001"},
          {"CumulativeTotalBW", 75},
          {"CumulativeTotal", 75}}},
        {"Clicks",
         {{"DepartmentID", branch},
          {"SerialNumber", "35012345"},
          {"AccountCode", "1001"},
          {"CumulativeTotalBW", 5},
          {"CumulativeTotal", 5}}},
        {"MachineClicks",
         {{"DepartmentID", headOffice},
          {"SerialNumber", "35012345"},
          {"TotalCopies", 1312},
          {"TotalPrints", 1170},
          {"TotalScans", 50},
          {"TotalFaxes", 14},
          {"CumulativeFaxSent", 5}}},
        {"MachineClicks", {{"DepartmentID", headOffice}, {"SerialNumber", "35054321"}, {"TotalCopies", 245}}},
        {"MachineClicks", {{"DepartmentID", branch}, {"SerialNumber", "35012345"}, {"TotalCopies", 7}}},
        {"BillingHistory",
         {{"DepartmentID", headOffice},
          {"AccountCode", "1001"},
          {"SerialNumber", "35012345"},
          {"AmountBilledForBW", "12.0000"},
          {"AmountBilledForColour", "20.0000"},
          {"AmountBilledForTotal", "32.0000"},
          {"BillingDate", when(2024, 2, 1, 8, 0)}}},
        {"BillingHistory",
         {{"DepartmentID", headOffice},
          {"AccountCode", "1001"},
          {"SerialNumber", "35012345"},
          {"AmountBilledForBW", "3.5000"},
          {"AmountBilledForColour", "1.6000"},
          {"AmountBilledForTotal", "5.1000"},
          {"BillingDate", when(2024, 1, 2, 8, 0)}}},
        {"BillingHistory",
         {{"DepartmentID", branch},
          {"AccountCode", "1001"},
          {"SerialNumber", "35012345"},
          {"AmountBilledForBW", "1.0000"},
          {"BillingDate", when(2024, 1, 2, 8, 0)}}},
    };
    // Rows are inserted in list order. The first error ends the loop and is returned with its
    // table name.
    for (const auto &[table, values] : rows) {
        const QString error = insert(db, table, values);
        if (!error.isEmpty())
            return error;
    }
    // Every row went in.
    return QString();
}

} // namespace quelt::test

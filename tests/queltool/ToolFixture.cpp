/*
 * Provides a database fixture for the tool's tests. open() opens the engine's test database,
 * writes its ini, points AppPath at the fixture folder and seeds three departments with machines,
 * accounts, clicks, groups and data rows. The seed uses the insert helpers, which all go through
 * exec(). Tests then read state back with count, row, rows and snapshot, and can make later
 * statements fail with failOn. open() must succeed before any other call, and the destructor
 * clears AppPath again.
 */
#include "ToolFixture.h"

#include "core/common/ExceptionText.h"
#include "core/db/DbError.h"
#include "core/common/NaiveDateTime.h"
#include "core/db/Schema.h"
#include "core/db/SqlDialect.h"
#include "core/settings/AppPath.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

namespace quelt::tool::test {

namespace schema = quelt::db::schema;

namespace {

// GroupMembers records its department in AccountCodeDepartment; every other table uses
// DepartmentID.
QString departmentColumn(const QString &table)
{
    return table == schema::GroupMembers ? QStringLiteral("AccountCodeDepartment") : QStringLiteral("DepartmentID");
}

} // namespace

// Only picks the engine; nothing is opened until open().
ToolFixture::ToolFixture(const QString &engine)
    : m_db(engine)
{
}

ToolFixture::~ToolFixture()
{
    // AppPath is process-wide, so it is reset to keep this fixture's folder from leaking into
    // later tests.
    AppPath::set(QString());
}

// Returns false and stores the error text on the first failure, whether opening the database or
// any exception from seeding. Seeding runs only after the ini and AppPath are in place.
bool ToolFixture::open()
{
    if (!m_db.open()) {
        m_error = m_db.errorText();
        return false;
    }
    m_db.writeIni(m_folder.path());
    AppPath::set(m_folder.path());
    try {
        seed();
    } catch (const std::exception &e) {
        m_error = exceptionText(e);
        return false;
    }
    return true;
}

// Without values the statement runs unprepared. With values it is prepared and each value is bound
// through the engine's dialect; keys must carry the leading colon used in the SQL.
void ToolFixture::exec(const QString &sql, const QVariantMap &values) const
{
    QSqlQuery query(db());
    if (values.isEmpty()) {
        db::exec(query, sql); // statements such as CREATE TRIGGER cannot be prepared everywhere
        return;
    }
    db::prepare(query, sql);
    const db::SqlDialect dialect = db::SqlDialect::forDatabase(db());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        dialect.bind(query, it.key(), it.value());
    db::exec(query);
}

// QVariantMap iterates in key order, so keys() and the loop give columns and placeholders in the
// same order. For example, {Name, DepartmentID} gives "INSERT INTO T (DepartmentID, Name) VALUES
// (:DepartmentID, :Name)".
void ToolFixture::insert(const QString &table, const QVariantMap &values) const
{
    QStringList placeholders;
    QVariantMap bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        placeholders.append(QLatin1Char(':') + it.key());
        bound.insert(QLatin1Char(':') + it.key(), it.value());
    }
    exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
             .arg(table, values.keys().join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
         bound);
}

// keys() and values() come in the same sorted order, so columns and values line up. The returned
// generated key is narrowed to int.
int ToolFixture::insertWithKey(const QString &table, const QVariantMap &values, const QString &key) const
{
    return int(db::SqlDialect::forDatabase(db()).insertReturningKey(db(), table, values.keys(), values.values(), key));
}

// Counter i is set to base + i + 1; for example, base 100 with three counters gives 101, 102 and
// 103. The caller's values must not use the names :cN, :collected or :billed, or these would
// overwrite them.
void ToolFixture::setTotals(const QString &table, const QString &condition, const QVariantMap &values, int base) const
{
    // Every counter a distinct non-zero value, both dates set: a reset must clear them all.
    QStringList assignments;
    QVariantMap bound = values;
    const QStringList counters = schema::counterColumns(table);
    for (int i = 0; i < counters.size(); ++i) {
        assignments.append(QStringLiteral("%1 = :c%2").arg(counters[i]).arg(i));
        bound.insert(QStringLiteral(":c%1").arg(i), base + i + 1);
    }
    assignments.append(QStringLiteral("DateLastCollected = :collected"));
    assignments.append(QStringLiteral("BillingAmountDate = :billed"));
    bound.insert(QStringLiteral(":collected"), naiveDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    bound.insert(QStringLiteral(":billed"), naiveDateTime(QDate(2024, 2, 1), QTime(9, 0)));
    exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, assignments.join(QStringLiteral(", ")), condition),
         bound);
}

// Seeds three departments. North gets two machines, two accounts, three click rows, two groups,
// one stand-alone row and one input row. South repeats serial SN0001 and code 100 with fewer rows,
// so the same keys occur in two departments. West has only a machine and an account.
void ToolFixture::seed()
{
    const auto department = [this](const char *name) {
        const QString folder = m_folder.path() + QLatin1Char('/') + QLatin1String(name);
        // The folders are created on disk as well as stored in the department row.
        QDir().mkpath(folder + QStringLiteral("/Temporary"));
        QDir().mkpath(folder + QStringLiteral("/Archive"));
        return insertWithKey(schema::Departments,
                             {{QStringLiteral("Name"), QLatin1String(name)},
                              {QStringLiteral("TemporaryDirectory"), folder + QStringLiteral("/Temporary")},
                              {QStringLiteral("ArchiveDirectory"), folder + QStringLiteral("/Archive")},
                              {QStringLiteral("MailType"), 0}},
                             QStringLiteral("DepartmentID"));
    };
    m_sample.north = department("North");
    m_sample.south = department("South");
    m_sample.west = department("West");

    const auto machine = [this](int dept, const char *serial, const char *model) {
        insert(schema::Machines,
               {{QStringLiteral("DepartmentID"), dept},
                {QStringLiteral("SerialNumber"), QLatin1String(serial)},
                {QStringLiteral("ModelName"), QLatin1String(model)},
                {QStringLiteral("DateLastCollected"), naiveDateTime(QDate(2024, 3, 1), QTime(10, 0))}});
        insert(schema::MachineClicks,
               {{QStringLiteral("DepartmentID"), dept}, {QStringLiteral("SerialNumber"), QLatin1String(serial)}});
        // The base of 100 times the department id makes machine counters differ between
        // departments; department 2 gets 201 upward.
        setTotals(schema::MachineClicks, QStringLiteral("DepartmentID = :d AND SerialNumber = :s"),
                  {{QStringLiteral(":d"), dept}, {QStringLiteral(":s"), QLatin1String(serial)}}, 100 * dept);
    };
    const auto account = [this](int dept, const char *code, const char *user) {
        insert(schema::AccountCodes,
               {{QStringLiteral("DepartmentID"), dept},
                {QStringLiteral("AccountCode"), QLatin1String(code)},
                {QStringLiteral("UserName"), QLatin1String(user)}});
    };
    const auto clicks = [this](int dept, const char *serial, const char *code) {
        insert(schema::Clicks,
               {{QStringLiteral("DepartmentID"), dept},
                {QStringLiteral("SerialNumber"), QLatin1String(serial)},
                {QStringLiteral("AccountCode"), QLatin1String(code)}});
        // A base of 1000 times the department id keeps per-account counters apart from machine
        // counters and from other departments.
        setTotals(schema::Clicks, QStringLiteral("DepartmentID = :d AND SerialNumber = :s AND AccountCode = :a"),
                  {{QStringLiteral(":d"), dept},
                   {QStringLiteral(":s"), QLatin1String(serial)},
                   {QStringLiteral(":a"), QLatin1String(code)}},
                  1000 * dept);
        insert(schema::BillingHistory,
               {{QStringLiteral("DepartmentID"), dept},
                {QStringLiteral("SerialNumber"), QLatin1String(serial)},
                {QStringLiteral("AccountCode"), QLatin1String(code)},
                {QStringLiteral("AmountBilledForBW"), 1.5}});
    };
    // Returns the new group's id. Each member is stored with its department in
    // AccountCodeDepartment, the column that departmentColumn filters on.
    const auto group = [this](int dept, const char *name, const QStringList &members) {
        const int id = insertWithKey(
            schema::Groups, {{QStringLiteral("DepartmentID"), dept}, {QStringLiteral("Name"), QLatin1String(name)}},
            QStringLiteral("GroupID"));
        for (const QString &code : members)
            insert(schema::GroupMembers,
                   {{QStringLiteral("GroupID"), id},
                    {QStringLiteral("AccountCode"), code},
                    {QStringLiteral("AccountCodeDepartment"), dept}});
        return id;
    };

    const int n = m_sample.north;
    const int s = m_sample.south;
    machine(n, "SN0001", "MX-1");
    machine(n, "SN0002", "MX-2");
    account(n, "100", "Ann");
    account(n, "200", "Bob");
    clicks(n, "SN0001", "100");
    clicks(n, "SN0001", "200");
    clicks(n, "SN0002", "100");
    m_sample.sales = group(n, "Sales", {QStringLiteral("100"), QStringLiteral("200")});
    m_sample.office = group(n, "Office", {QStringLiteral("100")});
    insert(schema::StandAloneData,
           {{QStringLiteral("DepartmentID"), n},
            {QStringLiteral("SerialNumber"), QStringLiteral("SN0002")},
            {QStringLiteral("AccountCode"), QStringLiteral("100")}});
    insert(schema::InputData,
           {{QStringLiteral("DepartmentID"), n},
            {QStringLiteral("SerialNumber"), QStringLiteral("SN0001")},
            {QStringLiteral("AccountCode"), QStringLiteral("100")}});

    machine(s, "SN0001", "MX-1");
    account(s, "100", "Cat");
    clicks(s, "SN0001", "100");
    m_sample.yard = group(s, "Yard", {QStringLiteral("100")});

    machine(m_sample.west, "SN0009", "MX-9");
    account(m_sample.west, "900", "Dan");
}

// A negative departmentId reads the whole table. Each row becomes "table:v1|v2|…" with null fields
// written as NULL. The list is sorted, so comparisons do not depend on the engine's row order.
QStringList ToolFixture::rows(const QString &table, int departmentId) const
{
    QString sql = QStringLiteral("SELECT * FROM ") + table;
    QVariantMap values;
    if (departmentId >= 0) {
        sql += QStringLiteral(" WHERE ") + departmentColumn(table) + QStringLiteral(" = :d");
        values.insert(QStringLiteral(":d"), departmentId);
    }
    QSqlQuery query(db());
    db::prepare(query, sql);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bindValue(it.key(), it.value());
    db::exec(query);
    QStringList result;
    while (query.next()) {
        QStringList fields;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            fields.append(query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
        result.append(table + QLatin1Char(':') + fields.join(QLatin1Char('|')));
    }
    result.sort();
    return result;
}

// Joins the rows of ten tables for one department, or for all departments when the id is negative,
// so a test can compare the database before and after an action.
QStringList ToolFixture::snapshot(int departmentId) const
{
    QStringList all;
    for (const QString &table :
         {schema::Departments, schema::Machines, schema::AccountCodes, schema::Clicks, schema::MachineClicks,
          schema::Groups, schema::GroupMembers, schema::BillingHistory, schema::StandAloneData, schema::InputData})
        all += rows(table, departmentId);
    return all;
}

// An empty condition counts the whole table; the bound names must match those in the condition.
int ToolFixture::count(const QString &table, const QString &condition, const QVariantMap &values) const
{
    QSqlQuery query(db());
    db::prepare(query,
                QStringLiteral("SELECT COUNT(*) FROM ") + table
                    + (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bindValue(it.key(), it.value());
    db::exec(query);
    query.next();
    return query.value(0).toInt();
}

// Returns the first matching row keyed by canonical column names, or an empty map when nothing
// matches. Any further rows are read to the end and ignored.
QVariantMap ToolFixture::row(const QString &table, const QString &condition, const QVariantMap &values) const
{
    QSqlQuery query(db());
    db::prepare(query, QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + condition);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bindValue(it.key(), it.value());
    db::exec(query);
    QVariantMap result;
    if (query.next()) {
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            result.insert(db::SqlDialect::canonicalName(record.fieldName(i)), query.value(i));
    }
    while (query.next()) {}
    return result;
}

// Names the trigger fail_<table>_<event>; for example, ("Clicks", "INSERT") gives
// fail_Clicks_INSERT. It aborts every such statement on that table from then on. SQLite raises
// inside the trigger itself; any other engine gets a PL/pgSQL function that raises.
void ToolFixture::failOn(const QString &table, const QString &event)
{
    const QString trigger = QStringLiteral("fail_") + table + QLatin1Char('_') + event;
    if (m_db.dbEngine() == DbEngine::Sqlite) {
        exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                 .arg(trigger, event, table));
        return;
    }
    // CREATE OR REPLACE lets the shared function be defined again when more than one failure is
    // injected.
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION quelt_injected_failure() RETURNS trigger AS "
                        "'BEGIN RAISE EXCEPTION ''injected failure''; END' LANGUAGE plpgsql"));
    exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION quelt_injected_failure()")
             .arg(trigger, event, table));
}

} // namespace quelt::tool::test

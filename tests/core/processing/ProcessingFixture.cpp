/*
 * Keeps one test database per engine, opened on first use and emptied of every schema table each
 * time a test asks for it. The Rows helper seeds and reads tables through the engine's SQL
 * dialect. It normalises what it reads back — NULL, dates, money as text, other non-strings as
 * 64-bit integers — so one expectation holds on every engine. The shared databases stay open until
 * releaseSharedDatabases clears the map. `at` turns "yyyy-MM-dd HH:mm:ss" text, with or without
 * milliseconds, into a naive date-time.
 */
#include "ProcessingFixture.h"

#include "core/db/DbError.h"
#include "core/common/Money.h"
#include "core/common/NaiveDateTime.h"
#include "core/db/Schema.h"
#include "support/TestDatabase.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <map>
#include <memory>

namespace quelt::test {

namespace {

std::map<QString, std::unique_ptr<TestDatabase>> &shared()
{
    // A function-local static, so the map is built on first use and keyed by engine name.
    static std::map<QString, std::unique_ptr<TestDatabase>> databases;
    return databases;
}

} // namespace

TestDatabase *sharedDatabase(const QString &engine, QString *error)
{
    // operator[] creates an empty slot on first request. A failed open leaves the slot empty, so
    // the next call tries again.
    std::unique_ptr<TestDatabase> &slot = shared()[engine];
    if (!slot) {
        auto database = std::make_unique<TestDatabase>(engine);
        if (!database->open()) {
            *error = database->errorText();
            return nullptr;
        }
        if (database->dbEngine() != DbEngine::Sqlite)
            database->exec(QStringLiteral("SET client_min_messages TO warning")); // no notices from the cleanup
        slot = std::move(database);
    }
    const bool sqlite = slot->dbEngine() == DbEngine::Sqlite;
    // The refuse trigger or function is dropped before the deletes, so none of them run while it
    // is in place. On the other engine, CASCADE also removes triggers that use the function.
    QStringList statements{sqlite ? QStringLiteral("DROP TRIGGER IF EXISTS refuse")
                                  : QStringLiteral("DROP FUNCTION IF EXISTS refuse() CASCADE")};
    for (const db::schema::Table &table : db::schema::tables())
        statements << QStringLiteral("DELETE FROM ") + table.name;
    for (const QString &sql : statements) {
        const QString failure = slot->exec(sql);
        // Stops at the first failing statement and reports it as "statement: error". The database
        // stays in the map.
        if (!failure.isEmpty()) {
            *error = sql + QLatin1String(": ") + failure;
            return nullptr;
        }
    }
    return slot.get();
}

void releaseSharedDatabases()
{
    shared().clear();
}

QDateTime at(const QString &text)
{
    QDateTime parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // Text without milliseconds fails the first format and yields an invalid date. For example,
    // "2009-03-29 02:30:15" only matches the second format.
    if (!parsed.date().isValid())
        parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // date() and time() keep the wall clock even inside a daylight-saving gap.
    return naiveDateTime(parsed.date(), parsed.time());
}

Rows::Rows(QSqlDatabase db)
    : m_db(std::move(db))
    , m_dialect(db::SqlDialect::forDatabase(m_db))
{
}

void Rows::insert(const QString &table, const QVariantMap &given) const
{
    // Staged rows belong to the test's run unless the test says otherwise.
    QVariantMap values = given;
    // RunKey is filled in only for tables whose last column is RunKey, and only when the caller
    // gave none.
    if (db::schema::table(table).columns.constLast().name == db::schema::column::RunKey
        && !values.contains(db::schema::column::RunKey))
        values.insert(db::schema::column::RunKey, TestRunKey);
    QStringList columns, placeholders;
    // Both loops walk the same sorted map, so columns and placeholders line up. For example, {A:1,
    // B:2} gives "INSERT INTO t (A, B) VALUES (:A, :B)".
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << it.key();
        placeholders << QLatin1Char(':') + it.key();
    }
    QSqlQuery query(m_db);
    db::prepare(query,
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, columns.join(QLatin1String(", ")), placeholders.join(QLatin1String(", "))));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_dialect.bind(query, QLatin1Char(':') + it.key(), it.value());
    db::exec(query);
}

int Rows::addDepartment(const QString &name, const QString &chargeBW, const QString &chargeColour) const
{
    // Returns the key the engine generated for the new department. The charges are passed as text.
    return int(m_dialect.insertReturningKey(
        m_db, QStringLiteral("Departments"),
        {QStringLiteral("Name"), QStringLiteral("DefaultChargeBW"), QStringLiteral("DefaultChargeColour")},
        {name, chargeBW, chargeColour}, QStringLiteral("DepartmentID")));
}

void Rows::addMachine(int department, const QString &serial, const QVariantMap &more) const
{
    QVariantMap values = more;
    // The department and serial override any same-named keys in more.
    values.insert(QStringLiteral("DepartmentID"), department);
    values.insert(QStringLiteral("SerialNumber"), serial);
    insert(QStringLiteral("Machines"), values);
}

void Rows::exec(const QString &sql) const
{
    QSqlQuery query(m_db);
    db::exec(query, sql);
}

QList<QVariantMap> Rows::select(const QString &sql, const QVariantMap &bindings) const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // High precision keeps numeric columns exact before Money reads them.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    db::prepare(query, sql);
    for (auto it = bindings.cbegin(); it != bindings.cend(); ++it)
        m_dialect.bind(query, QLatin1Char(':') + it.key(), it.value());
    db::exec(query);
    QList<QVariantMap> rows;
    while (query.next()) {
        const QSqlRecord record = query.record();
        QVariantMap row;
        for (int i = 0; i < record.count(); ++i) {
            const QString name = db::SqlDialect::canonicalName(record.fieldName(i));
            QVariant value = query.value(i);
            if (value.isNull()) {
                value = QVariant(); // the same NULL from every driver (QPSQL's null double prints "0")
            } else {
                // Types are chosen by column name. ReadingDate counts as a date, and names
                // starting with AmountBilled, ClickCharge or DefaultCharge count as money.
                const bool isDate = name.startsWith(QLatin1String("Date")) || name.endsWith(QLatin1String("Date"));
                const bool isMoney = name.startsWith(QLatin1String("AmountBilled"))
                    || name.startsWith(QLatin1String("ClickCharge")) || name.startsWith(QLatin1String("DefaultCharge"));
                if (isDate)
                    value = readDateTime(value);
                else if (isMoney)
                    value = Money::fromVariant(value)->toString();
                else if (value.typeId() != QMetaType::QString)
                    value = value.toLongLong();
            }
            row.insert(name, value);
        }
        rows << row;
    }
    return rows;
}

QVariantMap Rows::one(const QString &sql, const QVariantMap &bindings) const
{
    const QList<QVariantMap> rows = select(sql, bindings);
    // Yields an empty map when the query returns no row.
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

qlonglong Rows::count(const QString &table) const
{
    QSqlQuery query(m_db);
    db::exec(query, QStringLiteral("SELECT COUNT(*) FROM ") + table);
    // Returns -1 when there is no row at all. The loop then drains the rest of the result.
    const qlonglong n = query.next() ? query.value(0).toLongLong() : -1;
    while (query.next()) {}
    return n;
}

} // namespace quelt::test

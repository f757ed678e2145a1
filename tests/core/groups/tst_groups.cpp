// Group names and memberships against the real data module. On SQLite the fixture's group name
// and account-code columns compare without letter case, as SQL Server's usual collation does, so
// that a comparison left to SQL "=" would show; PostgreSQL compares them exactly.
#include "core/processing/ProcessingFixture.h"

#include "core/db/DataSet.h"
#include "core/db/DbError.h"
#include "core/db/SchemaInstaller.h"
#include "core/db/TdmADOQuelt.h"
#include "core/groups/GroupMembership.h"
#include "core/groups/GroupNames.h"
#include "support/OtherWorkstation.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quelt;
using namespace quelt::groups;
using namespace quelt::test;

namespace {

const QString D = QStringLiteral("DepartmentID");

// The schema script with COLLATE NOCASE on AccountCodes.AccountCode, Groups.Name and
// GroupMembers.AccountCode.
QString caseInsensitiveScript()
{
    QFile file(QDir(sourceDir()).filePath(QStringLiteral("db/sqlite.sql")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString script = QString::fromUtf8(file.readAll());
    const std::pair<const char *, const char *> columns[]
        = {{"AccountCodes", "AccountCode"}, {"Groups", "Name"}, {"GroupMembers", "AccountCode"}};
    for (const auto &[table, column] : columns) {
        const QRegularExpression definition(QStringLiteral(R"((CREATE TABLE %1 \([^;]*?\n\s*%2\s+VARCHAR\(\d+\)))")
                                                .arg(QLatin1String(table), QLatin1String(column)));
        script.replace(definition, QStringLiteral("\\1 COLLATE NOCASE"));
    }
    return script;
}

// The test database of the engine; on SQLite with the case-insensitive columns.
std::unique_ptr<TestDatabase> openDatabase(const QString &engine, QString *error)
{
    const bool sqlite = engine == QLatin1String("QSQLITE");
    auto tdb = std::make_unique<TestDatabase>(engine, !sqlite);
    if (!tdb->open()) {
        *error = tdb->errorText();
        return nullptr;
    }
    if (!sqlite)
        return tdb;
    const QString script = caseInsensitiveScript();
    if (script.count(QStringLiteral("COLLATE NOCASE")) != 3) {
        *error = QStringLiteral("the schema script no longer has the expected columns");
        return nullptr;
    }
    for (const QString &statement : db::SchemaInstaller::splitStatements(script)) {
        const QString failure = tdb->exec(statement);
        if (!failure.isEmpty()) {
            *error = failure;
            return nullptr;
        }
    }
    return tdb;
}

// A data module on the database with D1 current. D1: account codes in an order that tells a
// numeric or case-sensitive sort apart, and group "Sales"; D2: the account code a10 and group "Admin".
struct Module
{
    explicit Module(TestDatabase &tdb)
        : rows(tdb.db())
    {
        department = rows.addDepartment(QStringLiteral("D1"));
        other = rows.addDepartment(QStringLiteral("D2"));
        for (const char *code : {"b1", "Zed", "A2", "9", "a10", "10"})
            rows.insert(QStringLiteral("AccountCodes"),
                        {{D, department}, {QStringLiteral("AccountCode"), QString::fromLatin1(code)}});
        rows.insert(QStringLiteral("AccountCodes"),
                    {{D, other}, {QStringLiteral("AccountCode"), QStringLiteral("a10")}});
        rows.insert(QStringLiteral("Groups"), {{D, department}, {QStringLiteral("Name"), QStringLiteral("Sales")}});
        rows.insert(QStringLiteral("Groups"), {{D, other}, {QStringLiteral("Name"), QStringLiteral("Admin")}});
        tdb.writeIni(dir.path());
        dm.setProgramFolder(dir.path());
    }
    bool connect() { return dm.ConnectDatabase() && dm.setCurrentDepartment(department); }
    QVariant group(const QString &name) const
    {
        return rows
            .one(QStringLiteral("SELECT GroupID FROM Groups WHERE Name = :name"), {{QStringLiteral("name"), name}})
            .value(QStringLiteral("GroupID"));
    }
    // Memberships as "GroupID|AccountCode|AccountCodeDepartment", sorted.
    QStringList members() const
    {
        QStringList list;
        for (const QVariantMap &m : rows.select(QStringLiteral("SELECT * FROM GroupMembers")))
            list << QStringLiteral("%1|%2|%3")
                        .arg(m.value(QStringLiteral("GroupID")).toString(),
                             m.value(QStringLiteral("AccountCode")).toString(),
                             m.value(QStringLiteral("AccountCodeDepartment")).toString());
        list.sort();
        return list;
    }

    Rows rows;
    QTemporaryDir dir;
    db::TdmADOQuelt dm{nullptr, QStringLiteral("dm-groups")};
    int department = 0;
    int other = 0;
};

void addEngines()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite, without case") << QStringLiteral("QSQLITE");
    QTest::newRow("postgresql") << QStringLiteral("QPSQL");
}

} // namespace

#define GROUPS_DATABASE(var)                                                     \
    QFETCH(QString, engine);                                                     \
    if (engine != QLatin1String("QSQLITE"))                                      \
        QUELT_REQUIRE_SERVICE("QUELT_TEST_PG_PORT", "PostgreSQL");               \
    QString var##Error;                                                          \
    const std::unique_ptr<TestDatabase> var = openDatabase(engine, &var##Error); \
    QVERIFY2(var, qPrintable(var##Error))

class tst_Groups : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_data() { addEngines(); }
    void names()
    {
        GROUPS_DATABASE(tdb);
        Module m(*tdb);
        QVERIFY(m.connect());
        GroupNames names(m.dm);
        using C = GroupNames::Check;
        QCOMPARE(names.check(QString()), C::Empty);
        QCOMPARE(names.check(QStringLiteral("Sales")), C::Exists);
        // Near-duplicates are other names; another department's group is no duplicate.
        for (const char *name : {"sales", "SALES", "Sales ", " Sales", "Sale", "Admin", " "})
            QCOMPARE(names.check(QString::fromLatin1(name)), C::Ok);

        names.add(QStringLiteral("sales"));
        names.add(QStringLiteral("Sales "));
        QCOMPARE(m.dm.atblGroups->count(), 3);
        QCOMPARE(names.check(QStringLiteral("Sales ")), C::Exists);
        QCOMPARE(m.rows.count(QStringLiteral("Groups WHERE DepartmentID = %1").arg(m.department)), 3LL);
        // Stored as typed; the fixture's collation would have taken them for one name.
        QStringList stored;
        for (const QVariantMap &group :
             m.rows.select(QStringLiteral("SELECT Name FROM Groups WHERE DepartmentID = :d ORDER BY GroupID"),
                           {{QStringLiteral("d"), m.department}}))
            stored << group.value(QStringLiteral("Name")).toString();
        QCOMPARE(stored, (QStringList{"Sales", "sales", "Sales "}));
        QCOMPARE(m.rows.count(QStringLiteral("Groups WHERE Name = 'SALES'")),
                 engine == QLatin1String("QSQLITE") ? 2LL : 0LL);

        // A name longer than the column: refused by the server, nothing stored, nothing pending.
        QVERIFY_THROWS_EXCEPTION(db::DbError, names.add(QString(51, QLatin1Char('x'))));
        QCOMPARE(m.dm.atblGroups->count(), 3);
        QCOMPARE(m.rows.count(QStringLiteral("Groups")), 4LL);
    }

    void sortOrder_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("digits one by one") << QStringList{"9", "10", "100"} << QStringList{"10", "100", "9"};
        QTest::newRow("case ignored") << QStringList{"b1", "A2", "a10", "Zed"} << QStringList{"a10", "A2", "b1", "Zed"};
    }
    void sortOrder()
    {
        QFETCH(QStringList, codes);
        QFETCH(QStringList, sorted);
        GroupMembership::sort(codes);
        QCOMPARE(codes, sorted);
        QStringList inserted;
        for (const QString &code : std::as_const(sorted))
            inserted.insert(GroupMembership::sortedPosition(inserted, code), code);
        QCOMPARE(inserted, sorted);
    }

    void membership_data() { addEngines(); }
    void membership()
    {
        GROUPS_DATABASE(tdb);
        Module m(*tdb);
        const QVariant sales = m.group(QStringLiteral("Sales"));
        const QVariant admin = m.group(QStringLiteral("Admin"));
        // Rows that look like the membership of A2 but are not: another spelling, another department
        // of the account code, another department's group.
        const auto member = [&](const QVariant &group, const QString &code, int department) {
            m.rows.insert(QStringLiteral("GroupMembers"),
                          {{QStringLiteral("GroupID"), group},
                           {QStringLiteral("AccountCode"), code},
                           {QStringLiteral("AccountCodeDepartment"), department}});
        };
        member(sales, QStringLiteral("a2"), m.department);
        member(sales, QStringLiteral("A2"), m.other);
        member(admin, QStringLiteral("a10"), m.other);
        QVERIFY(m.connect());
        const QStringList before = m.members();
        GroupMembership membership(m.dm);

        QCOMPARE(membership.accounts(QVariant()).available, QStringList());
        GroupMembership::Lists lists = membership.accounts(sales);
        QCOMPARE(lists.available, (QStringList{"10", "9", "a10", "A2", "b1", "Zed"}));
        QCOMPARE(lists.selected, QStringList());

        membership.add(sales, QStringLiteral("A2"));
        membership.add(sales, QStringLiteral("A2")); // never written twice
        membership.add(sales, QStringLiteral("10"));
        lists = membership.accounts(sales);
        QCOMPARE(lists.available, (QStringList{"9", "a10", "b1", "Zed"}));
        QCOMPARE(lists.selected, (QStringList{"10", "A2"}));
        QCOMPARE(m.members().size(), before.size() + 2);
        // A membership stored twice (two workstations before the check held a lock).
        member(sales, QStringLiteral("A2"), m.department);

        // Ending the membership deletes every row of it, and only those: the look-alikes stay.
        membership.remove(sales, QStringLiteral("A2"));
        membership.remove(sales, QStringLiteral("A2"));
        membership.remove(sales, QStringLiteral("10"));
        QCOMPARE(m.members(), before);
        QCOMPARE(membership.accounts(sales).selected, QStringList());

        // A failed write changes nothing.
        QVERIFY_THROWS_EXCEPTION(db::DbError, membership.add(sales, QString(256, QLatin1Char('7'))));
        QCOMPARE(m.members(), before);

        // The other department sees its own codes and groups only.
        QVERIFY(m.dm.setCurrentDepartment(m.other));
        QCOMPARE(membership.accounts(admin).selected, QStringList{QStringLiteral("a10")});
        QCOMPARE(membership.accounts(admin).available, QStringList());
    }

    // Two workstations add the same group name, or the same membership, at once: the first is
    // between its check and its insert when the second starts. The second waits for the first
    // and then finds the name or membership there; it is stored once.
    void concurrentAdds_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("names");
        for (const auto &[tag, engine] : {std::pair("sqlite", "QSQLITE"), std::pair("postgresql", "QPSQL")}) {
            QTest::addRow("%s, group name", tag) << QString::fromLatin1(engine) << true;
            QTest::addRow("%s, membership", tag) << QString::fromLatin1(engine) << false;
        }
    }
    void concurrentAdds()
    {
        QFETCH(bool, names);
        GROUPS_DATABASE(tdb);
        Module m(*tdb);
        const QVariant sales = m.group(QStringLiteral("Sales"));
        const auto add = [&](QSqlDatabase db, const std::function<void()> &barrier) {
            if (names)
                return GroupNames::addTo(db, m.department, QStringLiteral("Concurrent"), barrier)
                    == GroupNames::Check::Ok;
            return GroupMembership::addTo(db, m.department, sales, QStringLiteral("A2"), barrier);
        };
        bool otherAdded = true;
        OtherWorkstation other(tdb->connectionName(), [&](QSqlDatabase db) { otherAdded = add(db, {}); });
        bool met = false;
        const bool added = add(tdb->db(), [&] {
            met = true;
            other.start();
            QVERIFY2(other.waitUntilBlockedOrDone(tdb->db()), "the other workstation neither waited nor ended");
        });
        other.join();
        QVERIFY(met);
        QCOMPARE(other.failure, QString());
        QVERIFY(added);
        QVERIFY(!otherAdded);
        if (names)
            QCOMPARE(m.rows.count(QStringLiteral("Groups WHERE Name = 'Concurrent'")), 1LL);
        else
            QCOMPARE(m.members().filter(QStringLiteral("|A2|%1").arg(m.department)).size(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_Groups)
#include "tst_groups.moc"

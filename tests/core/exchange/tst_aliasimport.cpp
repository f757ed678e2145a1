// The alias import: which line gives a code its name, and the import into one department.

#include "core/exchange/AliasImport.h"
#include "core/exchange/AliasList.h"
#include "core/exchange/ExchangeError.h"
#include "core/processing/ProcessingFixture.h"
#include "support/FileBytes.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quelt;
using namespace quelt::exchange;
using quelt::test::RecordingProgress;
using quelt::test::Rows;

namespace {

QList<int> steps(int from, int to, int step)
{
    QList<int> positions{0};
    for (int p = from; p <= to; p += step)
        positions << p;
    return positions;
}

} // namespace

class tst_AliasImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase() { quelt::test::releaseSharedDatabases(); }

    void nameFor_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name after the first comma") << QStringList{"A1,Smith, John"} << "A1" << "Smith, John";
        QTest::newRow("blank kept") << QStringList{"A1, Smith"} << "A1" << " Smith";
        QTest::newRow("first in case-insensitive order wins") << QStringList{"a1,Brown", "A1,Adams"} << "A1" << "Adams";
        QTest::newRow("whatever the file order") << QStringList{"A1,Adams", "a1,Brown"} << "a1" << "Adams";
        QTest::newRow("case-equal lines count once, first kept") << QStringList{"A1,adams", "a1,ADAMS"} << "A1" << "adams";
        QTest::newRow("empty name") << QStringList{"A1,"} << "A1" << "";
        QTest::newRow("empty name comes first") << QStringList{"A1,Zed", "A1,"} << "A1" << "";
        QTest::newRow("no comma") << QStringList{"A1 Smith"} << "A1" << "";
        QTest::newRow("code not trimmed in the file") << QStringList{" A1,X"} << "A1" << "";
        QTest::newRow("code not trimmed when stored") << QStringList{" A1,X"} << " A1" << "X";
        QTest::newRow("other code") << QStringList{"B2,Bee"} << "A1" << "";
        QTest::newRow("empty line") << QStringList{"", "A1,Ann"} << "A1" << "Ann";
    }
    void nameFor()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(AliasList::fromLines(lines).nameFor(code), expected);
    }

    void fileLineEndsAndCodePage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF") << QByteArray("A1,Ren\xe9\r\nB2,Bo\r\n");
        QTest::newRow("LF") << QByteArray("A1,Ren\xe9\nB2,Bo\n");
        QTest::newRow("CR, no end on the last line") << QByteArray("A1,Ren\xe9\rB2,Bo");
    }
    void fileLineEndsAndCodePage()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QVERIFY(quelt::test::writeFileBytes(dir.filePath("aliases.csv"), bytes));
        const AliasList list = AliasList::fromFile(dir.filePath("aliases.csv"));
        QCOMPARE(list.nameFor("A1"), QStringLiteral("René"));
        QCOMPARE(list.nameFor("B2"), QStringLiteral("Bo"));
        QVERIFY_THROWS_EXCEPTION(ExchangeError, AliasList::fromFile(dir.filePath("missing.csv")));
    }

    void importIntoOneDepartment_data() { quelt::test::addEngineRows(true); }
    void importIntoOneDepartment()
    {
        QFETCH(QString, engine);
        QUELT_SHARED_DATABASE(tdb, engine);
        const Rows rows(tdb.db());
        const int first = rows.addDepartment("First");
        const int second = rows.addDepartment("Second");
        for (const char *code : {"A1", "B2", "C3", "d4", "E5"})
            rows.insert("AccountCodes", {{"DepartmentID", first}, {"AccountCode", code}, {"UserName", "old"}});
        rows.insert("AccountCodes", {{"DepartmentID", second}, {"AccountCode", "A1"}, {"UserName", "old"}});
        const QString longName = QString(60, QLatin1Char('x'));
        const AliasList aliases = AliasList::fromLines({"a1,Adams", "B2,", "X9,Nobody", "D4,Dee", "C3," + longName});

        RecordingProgress progress;
        AliasImport import(tdb.db(), progress);
        import.run(first, {"A1", "B2", "C3", "d4", "E5"}, aliases, [] { return true; });
        QCOMPARE(import.handled(), 5);
        QCOMPARE(import.written(), 3);

        QStringList names;
        for (const QVariantMap &row : rows.select("SELECT DepartmentID, AccountCode, UserName FROM AccountCodes "
                                                  "ORDER BY DepartmentID"))
            names << QStringLiteral("%1 %2 %3").arg(row.value("DepartmentID").toInt() == first ? "first" : "second",
                                                   row.value("AccountCode").toString(), row.value("UserName").toString());
        names.sort(); // by department and code, the same on every engine
        QCOMPARE(names, QStringList({"first A1 Adams", "first B2 old", "first C3 " + longName.left(50), "first E5 old",
                                     "first d4 Dee", "second A1 old"}));
    }

    void progressAndStop_data()
    {
        QTest::addColumn<int>("codes");
        QTest::addColumn<int>("stopAfter"); // codes handled before the flag clears; -1 never
        QTest::addColumn<int>("range");
        QTest::addColumn<QList<int>>("positions");
        QTest::newRow("40 codes: every code a step") << 40 << -1 << 40 << steps(1, 40, 1);
        QTest::newRow("250 codes: a step every second") << 250 << -1 << 250 << steps(2, 250, 2);
        QTest::newRow("no codes") << 0 << -1 << 0 << QList<int>{0};
        QTest::newRow("stopped after 7 of 250") << 250 << 7 << 250 << steps(2, 6, 2);
    }
    void progressAndStop()
    {
        QFETCH(int, codes);
        QFETCH(int, stopAfter);
        QFETCH(int, range);
        QFETCH(QList<int>, positions);
        QUELT_SHARED_DATABASE(tdb, QStringLiteral("QSQLITE"));
        QStringList accountCodes;
        for (int i = 0; i < codes; ++i)
            accountCodes << QString::number(1000 + i);
        RecordingProgress progress;
        AliasImport import(tdb.db(), progress);
        int asked = 0;
        import.run(1, accountCodes, AliasList(), [&] { return stopAfter < 0 || asked++ < stopAfter; });
        QCOMPARE(progress.ranges.last(), qMakePair(0, range));
        QCOMPARE(progress.positions, positions);
        QCOMPARE(import.handled(), stopAfter < 0 ? codes : stopAfter);
    }
};

QTEST_GUILESS_MAIN(tst_AliasImport)
#include "tst_aliasimport.moc"

// The alias import: which line gives a code its name, and the import into one department.

#include "core/exchange/AliasFile.h"
#include "core/exchange/AliasImport.h"
#include "core/exchange/AliasList.h"
#include "core/exchange/ExchangeError.h"
#include "core/db/DbError.h"
#include "core/db/Transaction.h"
#include "core/processing/ProcessingFixture.h"
#include "support/FileBytes.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quelt;
using namespace quelt::exchange;
using quelt::test::RecordingProgress;
using quelt::test::Rows;

namespace {

// Builds the progress positions a run is expected to report: a leading 0, then from, from + step,
// and so on while the value stays at most to. For example, steps(2, 6, 2) gives {0, 2, 4, 6}.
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
    // Runs once after the last slot, so the shared databases are released only when no slot still
    // uses them.
    void cleanupTestCase() { quelt::test::releaseSharedDatabases(); }

    // The rows pin how AliasList picks a name. A line splits at its first comma only, and codes
    // match without regard to case. When several lines give names for one code, the name first in
    // case-insensitive order wins, whatever the file order.
    void nameFor_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name after the first comma") << QStringList{"A1,Smith, John"} << "A1"
                                                    << "Smith, John";
        // The blank after the comma stays part of the name, so names are not trimmed.
        QTest::newRow("blank kept") << QStringList{"A1, Smith"} << "A1"
                                    << " Smith";
        QTest::newRow("first in case-insensitive order wins") << QStringList{"a1,Brown", "A1,Adams"} << "A1"
                                                              << "Adams";
        QTest::newRow("whatever the file order") << QStringList{"A1,Adams", "a1,Brown"} << "a1"
                                                 << "Adams";
        // adams and ADAMS are equal without regard to case, so they count as one entry and the
        // earlier line's spelling is kept.
        QTest::newRow("case-equal lines count once, first kept") << QStringList{"A1,adams", "a1,ADAMS"} << "A1"
                                                                 << "adams";
        QTest::newRow("empty name") << QStringList{"A1,"} << "A1"
                                    << "";
        // An empty name sorts before any other, so "A1," beats "A1,Zed" even though it comes later
        // in the file.
        QTest::newRow("empty name comes first") << QStringList{"A1,Zed", "A1,"} << "A1"
                                                << "";
        // A line without a comma gives its code no name. nameFor returns empty text for a code it
        // does not hold.
        QTest::newRow("no comma") << QStringList{"A1 Smith"} << "A1"
                                  << "";
        // The code field is used as written: " A1" in the file does not match A1, but it does
        // match " A1" when that is asked for.
        QTest::newRow("code not trimmed in the file") << QStringList{" A1,X"} << "A1"
                                                      << "";
        QTest::newRow("code not trimmed when stored") << QStringList{" A1,X"} << " A1"
                                                      << "X";
        QTest::newRow("other code") << QStringList{"B2,Bee"} << "A1"
                                    << "";
        // An empty line is skipped and does not end the reading; the line after it still counts.
        QTest::newRow("empty line") << QStringList{"", "A1,Ann"} << "A1"
                                    << "Ann";
    }
    void nameFor()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(AliasList::fromLines(lines).nameFor(code), expected);
    }

    // The file's bytes: its line ends, and UTF-8 or the code page.
    void file_data()
    {
        // a1 and b2 are the names expected for codes A1 and B2 once the bytes are decoded.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("a1");
        QTest::addColumn<QString>("b2");
        // The same two lines are given with CR LF, LF or bare CR ends, and the last line needs no
        // end. The lone byte after Ren is not valid UTF-8, so the expected René shows the file is
        // then read in the code page.
        QTest::newRow("CR LF") << QByteArray("A1,Ren\xe9\r\nB2,Bo\r\n") << "René"
                               << "Bo";
        QTest::newRow("LF") << QByteArray("A1,Ren\xe9\nB2,Bo\n") << "René"
                            << "Bo";
        QTest::newRow("CR, no end on the last line") << QByteArray("A1,Ren\xe9\rB2,Bo") << "René"
                                                     << "Bo";
        // A file that is valid UTF-8 is read as UTF-8, which keeps characters the code page could
        // not hold.
        QTest::newRow("UTF-8") << QByteArray("A1,Ren\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac\nB2,Bo\n") << "René 日本"
                               << "Bo";
        // A leading UTF-8 byte-order mark is dropped, so the first code still reads as A1 and not
        // as the mark followed by A1.
        QTest::newRow("UTF-8 mark before the first line") << QByteArray("\xef\xbb\xbf"
                                                                        "A1,Ren\xc3\xa9\r\nB2,Bo")
                                                          << "René"
                                                          << "Bo";
        // Bytes the code page leaves undefined are read as the characters of the same value rather
        // than failing the read. In the same file, 0x80 still reads as the euro sign.
        QTest::newRow("undefined code-page bytes are C1 characters")
            << QByteArray("A1,x\x81\x8d\x8f\x90\x9dy\nB2,\x80")
            << QString::fromUtf16(u"x\u0081\u008D\u008F\u0090\u009Dy") << "€";
    }
    void file()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, a1);
        QFETCH(QString, b2);
        QTemporaryDir dir;
        QVERIFY(quelt::test::writeFileBytes(dir.filePath("aliases.csv"), bytes));
        // The codes asked for are a1 and B2, while the file holds A1, and nameFor is then asked
        // with A1: the wanted codes match without regard to case.
        const AliasList list = AliasFile::read(dir.filePath("aliases.csv"), {"a1", "B2"});
        QCOMPARE(list.nameFor("A1"), a1);
        QCOMPARE(list.nameFor("B2"), b2);
        // A missing file raises ExchangeError rather than giving an empty list.
        QVERIFY_THROWS_EXCEPTION(ExchangeError, AliasFile::read(dir.filePath("missing.csv"), {"A1"}));
    }

    // The first pass refuses the file before anything is stored.
    void refusedFiles()
    {
        QTemporaryDir dir;
        // Returns the error's message, or "read" when the file was accepted, so a file that should
        // have been refused fails the comparison instead of passing silently.
        const auto message = [&](const QByteArray &bytes) {
            quelt::test::writeFileBytes(dir.filePath("aliases.csv"), bytes);
            try {
                AliasFile::read(dir.filePath("aliases.csv"), {"A1"});
            } catch (const ExchangeError &e) {
                return e.message();
            }
            return QStringLiteral("read");
        };
        QCOMPARE(message(QByteArray("A1,Ann\r\nB2,B") + '\0' + "b\r\nC3,Cy\r\n"),
                 QStringLiteral("Line 2 of the alias file holds a NUL character. Nothing was imported."));
        QCOMPARE(message(QByteArray("A1,Ann\rB2,Bob\r") + '\0'),
                 QStringLiteral("Line 3 of the alias file holds a NUL character. Nothing was imported."));

        // resize grows the file to one byte over MaxBytes without writing any data, which is
        // enough to trip the size check before any line is read.
        QFile large(dir.filePath("large.csv"));
        QVERIFY(large.open(QIODevice::WriteOnly));
        QVERIFY(large.resize(AliasFile::MaxBytes + 1));
        large.close();
        QVERIFY_THROWS_EXCEPTION(ExchangeError, AliasFile::read(dir.filePath("large.csv"), {"A1"}));
        // Reads the file again to inspect the message. The QVERIFY above has already proved the
        // read throws, so the comparison is not skipped.
        try {
            AliasFile::read(dir.filePath("large.csv"), {"A1"});
        } catch (const ExchangeError &e) {
            QCOMPARE(e.message(), QStringLiteral("The alias file is larger than 64 MB. Nothing was imported."));
        }
    }

    // The list keeps the codes asked for only, however long the file.
    void keepsTheCodesAskedFor()
    {
        // The constructor takes the wanted codes, and addLine keeps only lines for them. Of the
        // four lines, size() therefore counts 2: a1 matches A1 and C3 matches c3.
        AliasList list(QStringList{"A1", "c3"});
        for (const char *line : {"a1,Ann", "B2,Bob", "C3,Cy", "D4,Dee"})
            list.addLine(QString::fromLatin1(line));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.nameFor("A1"), QStringLiteral("Ann"));
        QCOMPARE(list.nameFor("C3"), QStringLiteral("Cy"));
        QCOMPARE(list.nameFor("B2"), QString());
    }

    void importIntoOneDepartment_data() { quelt::test::addEngineRows(true); }
    void importIntoOneDepartment()
    {
        QFETCH(QString, engine);
        // The shared database may hold rows from other tests, so the departments are made fresh
        // and every check goes by their IDs.
        QUELT_SHARED_DATABASE(tdb, engine);
        const Rows rows(tdb.db());
        const int first = rows.addDepartment("First");
        const int second = rows.addDepartment("Second");
        // Five codes go into the first department, and A1 also into the second, all named old, to
        // show that only the department passed to run changes. The code d4 is stored in lower
        // case.
        for (const char *code : {"A1", "B2", "C3", "d4", "E5"})
            rows.insert("AccountCodes", {{"DepartmentID", first}, {"AccountCode", code}, {"UserName", "old"}});
        rows.insert("AccountCodes", {{"DepartmentID", second}, {"AccountCode", "A1"}, {"UserName", "old"}});
        const QString longName = QString(60, QLatin1Char('x'));
        // a1 matches A1 without regard to case, and B2 has an empty name. X9 is among no codes
        // passed to run, D4 matches the stored d4, and C3 gets a 60-character name.
        const AliasList aliases = AliasList::fromLines({"a1,Adams", "B2,", "X9,Nobody", "D4,Dee", "C3," + longName});

        RecordingProgress progress;
        AliasImport aliasImport(tdb.db(), progress);
        // The stop callback always answers true, so every code passed is handled.
        aliasImport.run(first, {"A1", "B2", "C3", "d4", "E5"}, aliases, [] { return true; });
        // All 5 codes are handled, but only A1, C3 and d4 are written. B2's empty name and E5's
        // missing line leave their UserName at old.
        QCOMPARE(aliasImport.handled(), 5);
        QCOMPARE(aliasImport.written(), 3);

        QStringList names;
        for (const QVariantMap &row : rows.select("SELECT DepartmentID, AccountCode, UserName FROM AccountCodes "
                                                  "ORDER BY DepartmentID"))
            names << QStringLiteral("%1 %2 %3")
                         .arg(row.value("DepartmentID").toInt() == first ? "first" : "second",
                              row.value("AccountCode").toString(), row.value("UserName").toString());
        names.sort(); // by department and code, the same on every engine
        // C3's name is stored cut to its first 50 characters, and the second department's A1 keeps
        // old.
        QCOMPARE(names,
                 QStringList({"first A1 Adams", "first B2 old", "first C3 " + longName.left(50), "first E5 old",
                              "first d4 Dee", "second A1 old"}));
    }

    // Each batch of codes is committed before the next begins: another workstation sees the names
    // stored so far.
    void batchesCommitAsTheyGo_data() { quelt::test::addEngineRows(); }
    // 1100 codes with a name line each, so the run crosses the 500 and 1000 marks where the other
    // connection's counts are taken.
    void batchesCommitAsTheyGo()
    {
        QFETCH(QString, engine);
        QUELT_TEST_DATABASE(tdb, engine);
        const Rows rows(tdb.db());
        const int department = rows.addDepartment("First");
        QStringList codes;
        QStringList lines;
        {
            // The 1100 rows are inserted in one transaction and committed before the other
            // connection opens, so it starts from all rows named old.
            db::Transaction fill(tdb.db());
            for (int i = 0; i < 1100; ++i) {
                codes << QString::number(1000 + i);
                lines << codes.last() + ",Name";
                rows.insert("AccountCodes",
                            {{"DepartmentID", department}, {"AccountCode", codes.last()}, {"UserName", "old"}});
            }
            fill.commit();
        }
        // A second connection sees only what has been committed, so its count of rows named Name
        // shows what the batches have committed so far.
        QSqlDatabase other = tdb.openConnection("other workstation");
        const auto seenByOther = [&] {
            return Rows(other)
                .select("SELECT COUNT(*) AS n FROM AccountCodes WHERE UserName = 'Name'")
                .first()
                .value("n")
                .toInt();
        };
        QList<int> seen;
        int asked = 0;
        RecordingProgress progress;
        AliasImport aliasImport(tdb.db(), progress);
        // The callback is asked before each code. When 500 or 1000 codes are done, it records the
        // other connection's count. Its 1051st call raises asked to 1051 and answers false, so the
        // run stops after 1050 codes.
        aliasImport.run(department, codes, AliasList::fromLines(lines), [&] {
            if (asked == 500 || asked == 1000)
                seen << seenByOther();
            return ++asked <= 1050;
        });
        // The other connection sees exactly 500 and then 1000 renamed rows at those points, so
        // each batch of 500 is committed as soon as it ends.
        QCOMPARE(seen, QList<int>({500, 1000}));
        QCOMPARE(aliasImport.handled(), 1050);
        QCOMPARE(seenByOther(), 1050); // a stop commits the batch so far
    }

    // A row that cannot be stored ends the import; the rows before it keep their new names. On
    // PostgreSQL a NUL character fails the UPDATE and spoils the transaction it ran in.
    void failingRowKeepsTheRowsBefore()
    {
        // Only PostgreSQL is used, since the NUL character has to fail the UPDATE there.
        QUELT_TEST_DATABASE(tdb, QStringLiteral("QPSQL"));
        const Rows rows(tdb.db());
        const int department = rows.addDepartment("First");
        QStringList codes;
        QStringList lines;
        // The code at index 650 gets a name holding a NUL. The 650 codes before it fill one batch
        // of 500 and part of a second.
        for (int i = 0; i < 700; ++i) {
            codes << QString::number(1000 + i);
            lines << codes.last()
                    + (i == 650 ? QStringLiteral(",Na") + QChar(0) + QStringLiteral("me") : QStringLiteral(",Name"));
            rows.insert("AccountCodes",
                        {{"DepartmentID", department}, {"AccountCode", codes.last()}, {"UserName", "old"}});
        }
        RecordingProgress progress;
        AliasImport aliasImport(tdb.db(), progress);
        // The failing UPDATE reaches the caller as db::DbError.
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 aliasImport.run(department, codes, AliasList::fromLines(lines), [] { return true; }));
        // All 650 rows before the failing one keep Name, including the 150 of the unfinished
        // batch. Together with the closed transaction checked below, this shows that batch is
        // committed before the error leaves run.
        QCOMPARE(
            rows.select("SELECT COUNT(*) AS n FROM AccountCodes WHERE UserName = 'Name'").first().value("n").toInt(),
            650);
        QCOMPARE(aliasImport.written(), 650);
        QVERIFY(!db::Transaction::isOpen(tdb.db()));
    }

    void progressAndStop_data()
    {
        QTest::addColumn<int>("codes");
        // For example, 7 means the callback answers true 7 times and then false.
        QTest::addColumn<int>("stopAfter"); // codes handled before the flag clears; -1 never
        QTest::addColumn<int>("range");
        QTest::addColumn<QList<int>>("positions");
        // 40 codes report each code as a position, while 250 codes report every second one. The
        // range is always 0 to the number of codes.
        QTest::newRow("40 codes: every code a step") << 40 << -1 << 40 << steps(1, 40, 1);
        QTest::newRow("250 codes: a step every second") << 250 << -1 << 250 << steps(2, 250, 2);
        // With no codes the range is 0 to 0, and only the opening 0 is reported.
        QTest::newRow("no codes") << 0 << -1 << 0 << QList<int>{0};
        // Seven codes are handled but 7 is not a reporting step, so the positions end at 6.
        QTest::newRow("stopped after 7 of 250") << 250 << 7 << 250 << steps(2, 6, 2);
    }
    void progressAndStop()
    {
        QFETCH(int, codes);
        QFETCH(int, stopAfter);
        QFETCH(int, range);
        QFETCH(QList<int>, positions);
        // SQLite with department 1 and an empty AliasList: no name can be written, so only
        // progress and the stop count are observed.
        QUELT_SHARED_DATABASE(tdb, QStringLiteral("QSQLITE"));
        QStringList accountCodes;
        for (int i = 0; i < codes; ++i)
            accountCodes << QString::number(1000 + i);
        RecordingProgress progress;
        AliasImport aliasImport(tdb.db(), progress);
        int asked = 0;
        // asked++ < stopAfter is true for the first stopAfter calls and false after that, so
        // exactly stopAfter codes are handled. With -1 the callback never stops the run.
        aliasImport.run(1, accountCodes, AliasList(), [&] { return stopAfter < 0 || asked++ < stopAfter; });
        QCOMPARE(progress.ranges.last(), qMakePair(0, range));
        QCOMPARE(progress.positions, positions);
        QCOMPARE(aliasImport.handled(), stopAfter < 0 ? codes : stopAfter);
    }
};

QTEST_GUILESS_MAIN(tst_AliasImport)
#include "tst_aliasimport.moc"

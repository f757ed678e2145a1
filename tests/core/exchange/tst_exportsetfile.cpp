// The export-set file: its bytes, reading it back by fixed positions, and the sets' folder.

#include "core/exchange/ExchangeError.h"
#include "core/exchange/ExportSetFile.h"
#include "core/exchange/ExportSetFolder.h"

#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quelt::exchange;

Q_DECLARE_METATYPE(ExportSet)

using quelt::test::readFileBytes;
using quelt::test::writeFileBytes;

namespace {

ExportSet makeSet(ExportSource source, const QStringList &columns, const QString &filterColumn = {},
                  const QString &filterValue = {}, const QString &ordering = {}, bool descending = false)
{
    ExportSet set;
    set.source = source;
    set.columns = columns;
    set.filterColumn = filterColumn;
    set.filterValue = filterValue;
    set.ordering = ordering;
    set.descending = descending;
    return set;
}


} // namespace

class tst_ExportSetFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bytes_data()
    {
        QTest::addColumn<ExportSet>("set");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("loadedValue"); // the filter value read back
        QTest::newRow("columns only")
            << makeSet(ExportSource::Accounts, {"SerialNumber", "AccountCode", "UserName"})
            << QByteArray("SELECT SerialNumber,AccountCode,UserName\r\nFROM ExportClicks\r\n") << QString();
        QTest::newRow("bare filter, descending")
            << makeSet(ExportSource::Machines, {"SerialNumber", "TotalCopies"}, "DepartmentID", "3", "SerialNumber", true)
            << QByteArray("SELECT SerialNumber,TotalCopies\r\nFROM ExportMachineClicks\r\n"
                          "WHERE DepartmentID = 3\r\nORDER BY SerialNumber DESC\r\n") << "3";
        QTest::newRow("quoted value as typed, composite ordering")
            << makeSet(ExportSource::Accounts, {"UserName"}, "UserName", " O'Brien ", CompositeOrdering)
            << QByteArray("SELECT UserName\r\nFROM ExportClicks\r\nWHERE UserName = ' O'Brien '\r\n"
                          "ORDER BY DepartmentID,SerialNumber,AccountCode ASC\r\n")
            << "O'Brien "; // blanks before it go, the closing quote keeps those after it
        QTest::newRow("serial number quoted, ordering only")
            << makeSet(ExportSource::Accounts, {"SerialNumber"}, "SerialNumber", "AB12", "AccountCode")
            << QByteArray("SELECT SerialNumber\r\nFROM ExportClicks\r\nWHERE SerialNumber = 'AB12'\r\nORDER BY AccountCode ASC\r\n") << "AB12";
        QTest::newRow("accented letter is one byte")
            << makeSet(ExportSource::Accounts, {"UserName"}, "UserName", QStringLiteral("Lefèvre"))
            << QByteArray("SELECT UserName\r\nFROM ExportClicks\r\nWHERE UserName = 'Lef\xe8vre'\r\n") << QStringLiteral("Lefèvre");
    }
    void bytes()
    {
        QFETCH(ExportSet, set);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, loadedValue);
        QCOMPARE(ExportSetFile::serialize(set), bytes);

        // The bytes read back give the set again.
        QTemporaryDir dir;
        const QString path = dir.filePath("set.qes");
        ExportSetFile::save(path, set);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        ExportSet expected = set;
        expected.filterValue = loadedValue;
        QCOMPARE(ExportSetFile::load(path), expected);
    }

    void readBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ExportSet>("expected");
        QTest::newRow("bare value loses its blanks")
            << "SELECT A\r\nFROM ExportClicks\r\nWHERE DepartmentID =   7  \r\n"
            << makeSet(ExportSource::Accounts, {"A"}, "DepartmentID", "7");
        QTest::newRow("quoted value keeps inner quote and inner trailing blank")
            << "SELECT A\r\nFROM ExportClicks\r\nWHERE UserName = 'it's me '\r\n"
            << makeSet(ExportSource::Accounts, {"A"}, "UserName", "it's me ");
        QTest::newRow("empty quoted value")
            << "SELECT A\r\nFROM ExportClicks\r\nWHERE SerialNumber = ''\r\n"
            << makeSet(ExportSource::Accounts, {"A"}, "SerialNumber", "");
        QTest::newRow("value with an equals sign")
            << "SELECT A\r\nFROM ExportClicks\r\nWHERE UserName = 'a=b'\r\n"
            << makeSet(ExportSource::Accounts, {"A"}, "UserName", "a=b");
        QTest::newRow("third line without WHERE is the ordering")
            << "SELECT A,B\r\nFROM ExportMachineClicks\r\nORDER BY B DESC\r\n"
            << makeSet(ExportSource::Machines, {"A", "B"}, {}, {}, "B", true);
        QTest::newRow("Machine is matched with its case")
            << "SELECT A\r\nFROM exportmachineclicks\r\n" << makeSet(ExportSource::Accounts, {"A"});
        QTest::newRow("asc in lower case is descending")
            << "SELECT A\r\nFROM ExportClicks\r\nORDER BY A asc\r\n"
            << makeSet(ExportSource::Accounts, {"A"}, {}, {}, "A", true);
        QTest::newRow("comma text with blanks and quotes")
            << "SELECT  A, B,\"C D\"\r\nFROM ExportClicks\r\n"
            << makeSet(ExportSource::Accounts, {"A", "B", "C D"});
        QTest::newRow("line feeds only, no end on the last line")
            << "SELECT A\nFROM ExportClicks\nWHERE UserName = 'x'\nORDER BY A ASC"
            << makeSet(ExportSource::Accounts, {"A"}, "UserName", "x", "A");
        QTest::newRow("fourth line is the ordering even after a WHERE")
            << "SELECT A\r\nFROM ExportClicks\r\nWHERE AccountCode = 5\r\nORDER BY A ASC\r\n"
            << makeSet(ExportSource::Accounts, {"A"}, "AccountCode", "5", "A");
    }
    void readBack()
    {
        QFETCH(QString, text);
        QFETCH(ExportSet, expected);
        QCOMPARE(ExportSetFile::parse(ExportSetFile::splitLines(text)), expected);
    }

    void refusals()
    {
        QVERIFY_THROWS_EXCEPTION(ExchangeError, ExportSetFile::parse({"SELECT A"}));
        QVERIFY_THROWS_EXCEPTION(ExchangeError, ExportSetFile::parse({}));
        // A line break in the value would move the ordering line into the filter's place.
        const ExportSet broken = makeSet(ExportSource::Accounts, {"A"}, "UserName", "x\r\nORDER BY A ASC");
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(ExchangeError, ExportSetFile::save(dir.filePath("broken.qes"), broken));
        QVERIFY(!QFile::exists(dir.filePath("broken.qes")));
        QVERIFY_THROWS_EXCEPTION(ExchangeError, ExportSetFile::readLines(dir.filePath("missing.qes")));
    }

    void folder()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("ExportSets"));
        const ExportSetFolder folder(dir.path());
        for (const char *name : {"b.qes", "A.QES", "c.txt", "a2.qes"})
            writeFileBytes(folder.filePath(name), "SELECT A\r\nFROM ExportClicks\r\n");
        QVERIFY(QDir(folder.path()).mkdir("d.qes"));
        QCOMPARE(folder.names(), QStringList({"A.QES", "a2.qes", "b.qes"}));

        folder.remove("b.qes");
        QCOMPARE(folder.names(), QStringList({"A.QES", "a2.qes"}));
        QVERIFY_THROWS_EXCEPTION(ExchangeError, folder.remove("b.qes"));
    }
};

QTEST_GUILESS_MAIN(tst_ExportSetFile)
#include "tst_exportsetfile.moc"

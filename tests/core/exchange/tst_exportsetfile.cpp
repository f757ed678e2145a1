// The export-set file: its bytes, reading it back by fixed positions, and the sets' folder.

#include "core/common/LegacyCodePage.h"
#include "core/exchange/ExchangeError.h"
#include "core/exchange/ExportSetFile.h"
#include "core/exchange/ExportSetFolder.h"

#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace quelt::exchange;
using quelt::LegacyCodePage;

// Registering ExportSet as a metatype lets it be a QTest data column and a QFETCH target; the
// QCOMPARE calls on it below also need an equality operator on ExportSet.
Q_DECLARE_METATYPE(ExportSet)

using quelt::test::readFileBytes;
using quelt::test::writeFileBytes;

namespace {

// Builds an ExportSet field by field. The defaults leave the filter and ordering empty and
// ascending, so a call with only a source and columns describes a set that has just the SELECT and
// FROM lines.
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
    // Each row gives a set, the exact bytes serialize must produce, and the filter value that load
    // returns. The last two differ when reading back trims the value: " O'Brien " is written
    // quoted as typed and loads as "O'Brien ".
    void bytes_data()
    {
        QTest::addColumn<ExportSet>("set");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("loadedValue"); // the filter value read back
        // With no filter and no ordering, only two lines are written, each ending in CR LF; the
        // Accounts source is written as ExportClicks.
        QTest::newRow("columns only") << makeSet(ExportSource::Accounts, {"SerialNumber", "AccountCode", "UserName"})
                                      << QByteArray("SELECT SerialNumber,AccountCode,UserName\r\nFROM ExportClicks\r\n")
                                      << QString();
        // The Machines source becomes ExportMachineClicks. The DepartmentID value goes out without
        // quotes, and descending adds DESC after the ordering column.
        QTest::newRow("bare filter, descending")
            << makeSet(ExportSource::Machines, {"SerialNumber", "TotalCopies"}, "DepartmentID", "3", "SerialNumber",
                       true)
            << QByteArray("SELECT SerialNumber,TotalCopies\r\nFROM ExportMachineClicks\r\n"
                          "WHERE DepartmentID = 3\r\nORDER BY SerialNumber DESC\r\n")
            << "3";
        // The inner quote is written unescaped inside the outer quotes. CompositeOrdering expands
        // to the three columns DepartmentID,SerialNumber,AccountCode, followed by ASC.
        QTest::newRow("quoted value as typed, composite ordering")
            << makeSet(ExportSource::Accounts, {"UserName"}, "UserName", " O'Brien ", CompositeOrdering)
            << QByteArray("SELECT UserName\r\nFROM ExportClicks\r\nWHERE UserName = ' O'Brien '\r\n"
                          "ORDER BY DepartmentID,SerialNumber,AccountCode ASC\r\n")
            << "O'Brien "; // blanks before it go, the closing quote keeps those after it
        // A SerialNumber value is quoted like a UserName value. The default ascending order writes
        // ASC on the fourth line.
        QTest::newRow("serial number quoted, ordering only")
            << makeSet(ExportSource::Accounts, {"SerialNumber"}, "SerialNumber", "AB12", "AccountCode")
            << QByteArray(
                   "SELECT SerialNumber\r\nFROM ExportClicks\r\nWHERE SerialNumber = 'AB12'\r\nORDER BY AccountCode ASC\r\n")
            << "AB12";
        // Under the default code page, è is saved as the single byte 0xE8 and loads back as the
        // same letter.
        QTest::newRow("accented letter is one byte")
            << makeSet(ExportSource::Accounts, {"UserName"}, "UserName", QStringLiteral("Lefèvre"))
            << QByteArray("SELECT UserName\r\nFROM ExportClicks\r\nWHERE UserName = 'Lef\xe8vre'\r\n")
            << QStringLiteral("Lefèvre");
    }
    // Serialization and saving are checked against the same bytes. Load is then expected to give
    // the set back, with only its filter value replaced by the row's read-back form.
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
        // Only filterValue can differ after the round trip, so the rest of the set is compared as
        // saved.
        ExportSet expected = set;
        expected.filterValue = loadedValue;
        QCOMPARE(ExportSetFile::load(path), expected);
    }

    // The text is already a QString, so these rows test line splitting and parsing without any
    // decoding.
    void readBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ExportSet>("expected");
        // A bare value is trimmed on both sides: "   7  " becomes "7".
        QTest::newRow("bare value loses its blanks")
            << "SELECT A\r\nFROM ExportClicks\r\nWHERE DepartmentID =   7  \r\n"
            << makeSet(ExportSource::Accounts, {"A"}, "DepartmentID", "7");
        // The value runs from the first quote to the closing one, so an inner quote and a blank
        // before the closing quote stay.
        QTest::newRow("quoted value keeps inner quote and inner trailing blank")
            << "SELECT A\r\nFROM ExportClicks\r\nWHERE UserName = 'it's me '\r\n"
            << makeSet(ExportSource::Accounts, {"A"}, "UserName", "it's me ");
        QTest::newRow("empty quoted value") << "SELECT A\r\nFROM ExportClicks\r\nWHERE SerialNumber = ''\r\n"
                                            << makeSet(ExportSource::Accounts, {"A"}, "SerialNumber", "");
        // The value keeps its own equals sign.
        QTest::newRow("value with an equals sign") << "SELECT A\r\nFROM ExportClicks\r\nWHERE UserName = 'a=b'\r\n"
                                                   << makeSet(ExportSource::Accounts, {"A"}, "UserName", "a=b");
        // A third line that is not a WHERE line is read as the ordering, and the filter stays
        // empty.
        QTest::newRow("third line without WHERE is the ordering")
            << "SELECT A,B\r\nFROM ExportMachineClicks\r\nORDER BY B DESC\r\n"
            << makeSet(ExportSource::Machines, {"A", "B"}, {}, {}, "B", true);
        // The table name is compared with its case, so a lower-case machine table name falls back
        // to the Accounts source.
        QTest::newRow("Machine is matched with its case") << "SELECT A\r\nFROM exportmachineclicks\r\n"
                                                          << makeSet(ExportSource::Accounts, {"A"});
        // Only ASC written exactly in capitals counts as ascending; "asc" sets descending.
        QTest::newRow("asc in lower case is descending") << "SELECT A\r\nFROM ExportClicks\r\nORDER BY A asc\r\n"
                                                         << makeSet(ExportSource::Accounts, {"A"}, {}, {}, "A", true);
        // Columns are split at commas, with blanks trimmed and double quotes removed: "  A, B,\"C
        // D\"" gives A, B and "C D".
        QTest::newRow("comma text with blanks and quotes") << "SELECT  A, B,\"C D\"\r\nFROM ExportClicks\r\n"
                                                           << makeSet(ExportSource::Accounts, {"A", "B", "C D"});
        // splitLines accepts bare LF endings and a last line without any ending.
        QTest::newRow("line feeds only, no end on the last line")
            << "SELECT A\nFROM ExportClicks\nWHERE UserName = 'x'\nORDER BY A ASC"
            << makeSet(ExportSource::Accounts, {"A"}, "UserName", "x", "A");
        // With four lines, the third is the filter and the fourth is the ordering.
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

    // Sets written by hand or by a text editor: the file's bytes as they are read.
    void handEditedFiles_data()
    {
        // These bytes are written to disk as they are, so load itself must work out the encoding.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ExportSet>("expected");
        // Empty entries in the column list are dropped, both after a trailing comma and between
        // two commas.
        QTest::newRow("trailing comma in the column list") << QByteArray("SELECT AccountCode,\r\nFROM ExportClicks\r\n")
                                                           << makeSet(ExportSource::Accounts, {"AccountCode"});
        QTest::newRow("two commas in a row")
            << QByteArray("SELECT A,,B\r\nFROM ExportClicks\r\n") << makeSet(ExportSource::Accounts, {"A", "B"});
        // The byte-order mark is stripped before the SELECT line is recognised, and the rest is
        // decoded as UTF-8.
        QTest::newRow("UTF-8 with a byte-order mark")
            << QByteArray(
                   "\xEF\xBB\xBFSELECT AccountCode,UserName\r\nFROM ExportClicks\r\nWHERE UserName = 'Ren\xC3\xA9"
                   "e \xE6\x97\xA5'\r\n")
            << makeSet(ExportSource::Accounts, {"AccountCode", "UserName"}, "UserName", QStringLiteral("Renée 日"));
        // Valid UTF-8 without a mark is still decoded as UTF-8 rather than as the code page.
        QTest::newRow("UTF-8 without a mark")
            << QByteArray("SELECT UserName\nFROM ExportClicks\nWHERE UserName = 'Ren\xC3\xA9"
                          "e'\n")
            << makeSet(ExportSource::Accounts, {"UserName"}, "UserName", QStringLiteral("Renée"));
        // Bytes that are not valid UTF-8 are decoded in the current code page, windows-1252 by
        // default: 0xE9 gives é and 0x80 gives €.
        QTest::newRow("code page") << QByteArray(
            "SELECT UserName\r\nFROM ExportClicks\r\nWHERE UserName = 'Ren\xE9"
            "e \x80'\r\n") << makeSet(ExportSource::Accounts, {"UserName"}, "UserName", QStringLiteral("Renée €"));
    }
    void handEditedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ExportSet, expected);
        QTemporaryDir dir;
        QVERIFY(writeFileBytes(dir.filePath("set.qes"), bytes));
        QCOMPARE(ExportSetFile::load(dir.filePath("set.qes")), expected);
    }

    // A value the code page cannot hold would be stored as "?" and match nothing: not saved.
    void unstorableFilterValue()
    {
        // windows-1252 can hold é, € and ß but neither of the two CJK characters, hence the count
        // of 2 in the message.
        const ExportSet set
            = makeSet(ExportSource::Accounts, {"UserName"}, "UserName", QStringLiteral("Renée €ß 日本"));
        QTemporaryDir dir;
        try {
            ExportSetFile::save(dir.filePath("set.qes"), set);
            // This line is reached only if save returns without throwing.
            QFAIL("saved");
        } catch (const ExchangeError &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("2 characters of the filter value cannot be stored in the code page "
                                    "windows-1252. The export set was not saved."));
        }
        // A refused save leaves no file behind, not even a partial one.
        QVERIFY(!QFile::exists(dir.filePath("set.qes")));

        // A site that chose UTF-8 keeps every character.
        QVERIFY(LegacyCodePage::setCurrent(QStringLiteral("UTF-8")));
        // The guard restores the default code page however the test ends, including an early
        // return from a failing QCOMPARE, so later tests see windows-1252 again.
        const auto restore
            = qScopeGuard([] { LegacyCodePage::setCurrent(QLatin1String(LegacyCodePage::DefaultName)); });
        ExportSetFile::save(dir.filePath("set.qes"), set);
        // Every character is stored as UTF-8, with no byte-order mark written.
        QCOMPARE(readFileBytes(dir.filePath("set.qes")),
                 QByteArray("SELECT UserName\r\nFROM ExportClicks\r\nWHERE UserName = 'Ren\xC3\xA9"
                            "e \xE2\x82\xAC\xC3\x9F "
                            "\xE6\x97\xA5\xE6\x9C\xAC'\r\n"));
        QCOMPARE(ExportSetFile::load(dir.filePath("set.qes")), set);
    }

    void refusals()
    {
        // Text without a FROM line, and an empty line list, are both refused rather than read as a
        // set.
        QVERIFY_THROWS_EXCEPTION(ExchangeError, ExportSetFile::parse({"SELECT A"}));
        QVERIFY_THROWS_EXCEPTION(ExchangeError, ExportSetFile::parse({}));
        // A line break in the value would move the ordering line into the filter's place.
        const ExportSet broken = makeSet(ExportSource::Accounts, {"A"}, "UserName", "x\r\nORDER BY A ASC");
        QTemporaryDir dir;
        try {
            ExportSetFile::save(dir.filePath("broken.qes"), broken);
            QFAIL("saved");
        } catch (const ExchangeError &e) {
            QCOMPARE(e.message(), QStringLiteral("The filter value must be on one line."));
        }
        QVERIFY(!QFile::exists(dir.filePath("broken.qes")));
        // Reading a file that does not exist throws instead of returning no lines.
        QVERIFY_THROWS_EXCEPTION(ExchangeError, ExportSetFile::readLines(dir.filePath("missing.qes")));
    }

    // The folder sits in the ExportSets subfolder of the given directory, which the test creates
    // before constructing it.
    void folder()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("ExportSets"));
        const ExportSetFolder folder(dir.path());
        for (const char *name : {"b.qes", "A.QES", "c.txt", "a2.qes"})
            writeFileBytes(folder.filePath(name), "SELECT A\r\nFROM ExportClicks\r\n");
        // The names list leaves out the .txt file and the directory named d.qes, and it matches
        // the .qes extension regardless of case, as A.QES shows.
        QVERIFY(QDir(folder.path()).mkdir("d.qes"));
        QCOMPARE(folder.names(), QStringList({"A.QES", "a2.qes", "b.qes"}));

        folder.remove("b.qes");
        QCOMPARE(folder.names(), QStringList({"A.QES", "a2.qes"}));
        // Removing a name that is no longer there throws.
        QVERIFY_THROWS_EXCEPTION(ExchangeError, folder.remove("b.qes"));
    }
};

// This main runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_ExportSetFile)
#include "tst_exportsetfile.moc"

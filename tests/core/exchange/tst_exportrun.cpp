// The export run on a database: the statement from a set file, the output file byte for byte,
// and names or values from the file that try to reach the statement.

#include "core/common/LegacyCodePage.h"
#include "core/common/ProgressSink.h"
#include "core/db/DbError.h"
#include "core/exchange/ExchangeError.h"
#include "core/exchange/ExportRun.h"
#include "core/processing/ProcessingFixture.h"
#include "support/TestDatabase.h"

#include "support/ChildProcess.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace quelt;
using namespace quelt::exchange;
using quelt::test::at;
using quelt::test::ChildOutcome;
using quelt::test::RecordingProgress;
using quelt::test::Rows;

using quelt::test::readFileBytes;
using quelt::test::writeFileBytes;

namespace {

// Two departments; the first has the devices ABCDEFGHIJ (10 characters) and SHORT008 and the
// account codes 100 (O'Brien) and 200 (Lefèvre), the second the device ABCDEFGHIJ and code 100.
struct Sample
{
    // The keys the database gives the two departments. They differ per engine and run, so the
    // tests put them into set files and expected output.
    int first = 0;
    int second = 0;
};

Sample populate(const Rows &rows)
{
    // The click rows without counts or dates show how missing values are written (0 or empty). The
    // one MachineClicks row gives the device source something to select.
    Sample s;
    s.first = rows.addDepartment(QStringLiteral("First"));
    s.second = rows.addDepartment(QStringLiteral("Second"));
    // Charges are decimal text. 1000 clicks at 0.0125 give the 12.5 total, and 3 at 0.0100 give
    // 0.03, as the expected output shows.
    rows.addMachine(s.first, QStringLiteral("ABCDEFGHIJ"), {{"ModelName", "MX-1"}, {"ClickChargeBW", "0.0125"}});
    rows.addMachine(s.first, QStringLiteral("SHORT008"), {{"ModelName", "MX-2"}, {"ClickChargeBW", "0.0100"}});
    rows.addMachine(s.second, QStringLiteral("ABCDEFGHIJ"), {{"ModelName", "MX-1"}, {"ClickChargeBW", "0.0100"}});
    rows.insert("AccountCodes", {{"DepartmentID", s.first}, {"AccountCode", "100"}, {"UserName", "O'Brien"}});
    rows.insert("AccountCodes",
                {{"DepartmentID", s.first}, {"AccountCode", "200"}, {"UserName", QStringLiteral("Lefèvre")}});
    rows.insert("AccountCodes", {{"DepartmentID", s.second}, {"AccountCode", "100"}, {"UserName", "Other"}});
    rows.insert("Clicks",
                {{"DepartmentID", s.first},
                 {"SerialNumber", "ABCDEFGHIJ"},
                 {"AccountCode", "100"},
                 {"CumulativeTotalBW", 1000},
                 {"BillingAmountDate", at("2024-03-15 14:05:09")},
                 {"DateLastCollected", at("2024-03-01 00:00:00")}});
    rows.insert("Clicks", {{"DepartmentID", s.first}, {"SerialNumber", "ABCDEFGHIJ"}, {"AccountCode", "200"}});
    rows.insert(
        "Clicks",
        {{"DepartmentID", s.first}, {"SerialNumber", "SHORT008"}, {"AccountCode", "100"}, {"CumulativeTotalBW", 3}});
    rows.insert("Clicks", {{"DepartmentID", s.second}, {"SerialNumber", "ABCDEFGHIJ"}, {"AccountCode", "100"}});
    rows.insert("MachineClicks", {{"DepartmentID", s.first}, {"SerialNumber", "SHORT008"}, {"TotalCopies", 7}});
    return s;
}

// Adds the case once per engine, labelled by engine name, so each set file and expected output is
// checked on SQLite, PostgreSQL and over ODBC.
void addRows(const char *name, const QByteArray &setFile, const QByteArray &expected)
{
    // ODBC is the way to SQL Server; here it reaches PostgreSQL through its ODBC driver.
    for (const auto &[engine, label] :
         {std::pair{"QSQLITE", "sqlite"}, std::pair{"QPSQL", "postgresql"}, std::pair{"QODBC", "odbc"}})
        QTest::addRow("%s %s", label, name) << engine << setFile << expected;
}

// Pins US English, so the dates, decimals and month names in the expected files do not depend on
// the machine's locale.
ExportOptions usOptions()
{
    ExportOptions options;
    options.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return options;
}

// A department of `codes` account codes with a click row each: an output file of about 80 bytes
// a row, large enough to reach the disk in several writes before the run ends.
int populateMany(const Rows &rows, int codes)
{
    const int department = rows.addDepartment(QStringLiteral("Many"));
    rows.addMachine(department, QStringLiteral("ABCDEFGHIJ"), {{"ClickChargeBW", "0.0125"}});
    // A recursive WITH counts 1 to codes on the server, so each table is filled by one statement.
    // The codes 100000 + i all have six digits, so they sort the same as text and as numbers.
    const QString numbers
        = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(codes);
    rows.exec(QStringLiteral("INSERT INTO AccountCodes (DepartmentID, AccountCode, UserName) ") + numbers
              + QStringLiteral("SELECT %1, CAST(100000 + i AS VARCHAR(20)), 'A user with a longer name, number ' || "
                               "CAST(i AS VARCHAR(20)) FROM n")
                    .arg(department));
    // Each click row takes its running number i as CumulativeTotalBW, giving every row a distinct
    // count.
    rows.exec(QStringLiteral("INSERT INTO Clicks (DepartmentID, SerialNumber, AccountCode, CumulativeTotalBW) ")
              + numbers
              + QStringLiteral("SELECT %1, 'ABCDEFGHIJ', CAST(100000 + i AS VARCHAR(20)), i FROM n").arg(department));
    // The database is shared by the tests, and its statistics may still describe the rows an
    // earlier test left: PostgreSQL's planner then takes this department for a row or two and
    // joins its codes in a nested loop, 8000 by 8000, for half a minute per export.
    for (const char *table : {"Machines", "AccountCodes", "Clicks"})
        rows.exec(QStringLiteral("ANALYZE ") + QLatin1String(table));
    // The department's key, for manySetFile.
    return department;
}

QByteArray manySetFile(int department)
{
    // Selects one department in code order, with CR LF line ends like the other set files.
    return "SELECT SerialNumber,AccountCode,UserName,CumulativeTotalBW,TotalCostBW\r\nFROM ExportClicks\r\n"
           "WHERE DepartmentID = "
        + QByteArray::number(department) + "\r\nORDER BY AccountCode ASC\r\n";
}

// Ends its process when the run reaches one position.
class KillAt : public ProgressSink
{
public:
    // Kills the process when the run reports this position. A position never reported, such as -1,
    // never fires.
    explicit KillAt(int position)
        : m_position(position)
    {
    }
    // The range is ignored; only the positions decide when to kill.
    void setRange(int, int) override {}
    void setPosition(int position) override
    {
        // SIGKILL cannot be caught, so the process ends at once, mid-run, with no destructors or
        // cleanup run.
        if (position == m_position)
            std::raise(SIGKILL);
    }

private:
    int m_position;
};

// Lists hidden and system entries too, so a leftover temporary file beside the output would show.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// 8000 rows of about 80 bytes give an output larger than two of the writer's blocks, a size the
// killed-run test checks.
constexpr int ManyCodes = 8000;

} // namespace

class tst_ExportRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once after the last slot, so the shared databases stay open for every data row.
    void cleanupTestCase() { quelt::test::releaseSharedDatabases(); }

    // The set file ($D1 stands for the first department's key) and the whole output file.
    void output_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QByteArray>("setFile");
        QTest::addColumn<QByteArray>("expected");
        // US forms throughout: money is trimmed to 12.5 and 0.03, the month is March, the dates
        // read 3/15/24 2:05:09 PM, and the midnight date shows alone. Lefèvre becomes a single
        // code-page byte. Missing counts and amounts read 0, and missing dates and months are
        // empty.
        addRows("values of every kind",
                "SELECT SerialNumber,AccountCode,UserName,CumulativeTotalBW,TotalCostBW,BillingAmountMonthName,"
                "BillingAmountDate,DateLastCollected\r\nFROM ExportClicks\r\nWHERE DepartmentID = $D1\r\n"
                "ORDER BY DepartmentID,SerialNumber,AccountCode ASC\r\n",
                "SerialNumber,AccountCode,UserName,CumulativeTotalBW,TotalCostBW,BillingAmountMonthName,"
                "BillingAmountDate,DateLastCollected\r\n"
                "\"ABCDEFGHIJ\",\"100\",\"O'Brien\",\"1000\",\"12.5\",\"March\",\"3/15/24 2:05:09 PM\",\"3/1/24\"\r\n"
                "\"ABCDEFGHIJ\",\"200\",\"Lef\xe8vre\",\"0\",\"0\",\"\",\"\",\"\"\r\n"
                "\"SHORT008\",\"100\",\"O'Brien\",\"3\",\"0.03\",\"\",\"\",\"\"\r\n");
        // Only the last column takes DESC. DepartmentID and SerialNumber still sort ascending, so
        // within ABCDEFGHIJ the code 200 comes before 100.
        addRows("composite ordering descending applies to the last column",
                "SELECT DepartmentID,SerialNumber,AccountCode\r\nFROM ExportClicks\r\n"
                "ORDER BY DepartmentID,SerialNumber,AccountCode DESC\r\n",
                "DepartmentID,SerialNumber,AccountCode\r\n"
                "\"$D1\",\"ABCDEFGHIJ\",\"200\"\r\n\"$D1\",\"ABCDEFGHIJ\",\"100\"\r\n\"$D1\",\"SHORT008\",\"100\"\r\n"
                "\"$D2\",\"ABCDEFGHIJ\",\"100\"\r\n");
        // The inner quote in 'O'Brien' is read as part of the value, which matches O'Brien's two
        // click rows.
        addRows(
            "quote in the value matches that exact text",
            "SELECT AccountCode,SerialNumber\r\nFROM ExportClicks\r\nWHERE UserName = 'O'Brien'\r\nORDER BY SerialNumber ASC\r\n",
            "AccountCode,SerialNumber\r\n\"100\",\"ABCDEFGHIJ\"\r\n\"100\",\"SHORT008\"\r\n");
        // Column names match without regard to case, and the header repeats them as the set file
        // wrote them.
        addRows("names in any case, header as stored",
                "SELECT serialnumber,ACCOUNTCODE\r\nFROM ExportClicks\r\nWHERE username = 'Other'\r\n",
                "serialnumber,ACCOUNTCODE\r\n\"ABCDEFGHIJ\",\"100\"\r\n");
        addRows("device source",
                "SELECT SerialNumber,TotalCopies\r\nFROM ExportMachineClicks\r\nWHERE SerialNumber = 'SHORT008'\r\n",
                "SerialNumber,TotalCopies\r\n\"SHORT008\",\"7\"\r\n");
    }
    void output()
    {
        QFETCH(QString, engine);
        QFETCH(QByteArray, setFile);
        QFETCH(QByteArray, expected);
        QUELT_SHARED_DATABASE(tdb, engine);
        const Sample s = populate(Rows(tdb.db()));
        // Puts the keys this run got into the set file and into the expected output.
        setFile.replace("$D1", QByteArray::number(s.first));
        expected.replace("$D1", QByteArray::number(s.first)).replace("$D2", QByteArray::number(s.second));

        QTemporaryDir dir;
        writeFileBytes(dir.filePath("set.qes"), setFile);
        RecordingProgress progress;
        ExportRun run(tdb.db(), progress);
        QCOMPARE(run.run(dir.filePath("set.qes"), dir.filePath("out.csv"), usOptions()), ExportRun::Outcome::Written);
        QCOMPARE(readFileBytes(dir.filePath("out.csv")), expected);
        // The file's rows are its CR LF count less the header. The first case has 4 line ends and
        // so 3 rows, which gives the range 0 to 3 and the positions 0, 1, 2 and 3.
        const int rows = int(expected.count("\r\n")) - 1;
        QCOMPARE(progress.ranges.last(), qMakePair(0, rows));
        QCOMPARE(progress.positions.last(), rows);
        QCOMPARE(progress.positions.size(), rows + 1); // 0, then one per row
    }

    void separatorAndEightCharacters()
    {
        QUELT_SHARED_DATABASE(tdb, QStringLiteral("QSQLITE"));
        populate(Rows(tdb.db()));
        QTemporaryDir dir;
        // The unquoted 200 still matches the text code 200, because the filter value is converted
        // to its column's kind.
        writeFileBytes(dir.filePath("set.qes"),
                       "SELECT SerialNumber,AccountCode\r\nFROM ExportClicks\r\n"
                       "WHERE AccountCode = 200\r\n");
        RecordingProgress progress;
        ExportRun run(tdb.db(), progress);
        ExportOptions options = usOptions();
        // The separator applies to the data rows only, as the header keeps its comma.
        // Eight-character serials cut ABCDEFGHIJ to ABCDEFGH.
        options.separator = QLatin1Char(';');
        options.eightCharacterSerials = true;
        run.run(dir.filePath("set.qes"), dir.filePath("out.csv"), options);
        QCOMPARE(readFileBytes(dir.filePath("out.csv")),
                 QByteArray("SerialNumber,AccountCode\r\n\"ABCDEFGH\";\"200\"\r\n"));
    }

    // Names that are no column of the source never reach a statement; nothing is written.
    void refusesNames_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QByteArray>("setFile");
        // Only a fragment of the message is compared: the name as the parser split it out of the
        // text.
        QTest::addColumn<QByteArray>("expected"); // the name the message reports
        addRows("unknown column", "SELECT SerialNumber,Nope\r\nFROM ExportClicks\r\n", "\"Nope\"");
        // With no space, SerialNumber;DELETE is read as one name and refused, and Clicks keeps its
        // rows.
        addRows("statement as column", "SELECT SerialNumber;DELETE FROM Clicks\r\nFROM ExportClicks\r\n",
                "\"SerialNumber;DELETE\"");
        // The filter's column is read up to the "=", so 1=1 gives the name 1, which is no column.
        addRows("condition as filter column",
                "SELECT SerialNumber\r\nFROM ExportClicks\r\nWHERE 1=1 OR UserName = 'x'\r\n", "\"1\"");
        // The ordering is split at the space, so (SELECT is taken as a column name and refused.
        addRows("subquery as ordering", "SELECT SerialNumber\r\nFROM ExportClicks\r\nORDER BY (SELECT 1) ASC\r\n",
                "\"(SELECT\"");
        // The three-column composite ordering is refused on the device source, which is why the
        // message names all three columns together.
        addRows(
            "composite ordering on devices",
            "SELECT SerialNumber\r\nFROM ExportMachineClicks\r\nORDER BY DepartmentID,SerialNumber,AccountCode ASC\r\n",
            "\"DepartmentID,SerialNumber,AccountCode\"");
        // AccountCode is a column of the click source only.
        addRows("account column on devices", "SELECT AccountCode\r\nFROM ExportMachineClicks\r\n", "\"AccountCode\"");
        // An empty SELECT list is refused with a message saying there is no column.
        addRows("no column", "SELECT \r\nFROM ExportClicks\r\n", "no column");
    }
    void refusesNames()
    {
        QFETCH(QString, engine);
        QFETCH(QByteArray, setFile);
        QFETCH(QByteArray, expected);
        QUELT_SHARED_DATABASE(tdb, engine);
        const Rows rows(tdb.db());
        populate(rows);
        QTemporaryDir dir;
        writeFileBytes(dir.filePath("set.qes"), setFile);
        RecordingProgress progress;
        ExportRun run(tdb.db(), progress);
        try {
            run.run(dir.filePath("set.qes"), dir.filePath("out.csv"), usOptions());
            QFAIL("the set ran");
        } catch (const ExchangeError &e) {
            QVERIFY2(e.message().contains(QString::fromUtf8(expected)), qPrintable(e.message()));
        }
        // The refusal comes before any output: no file is made, and Clicks still holds the 4 rows
        // populate inserted.
        QVERIFY(!QFile::exists(dir.filePath("out.csv")));
        QCOMPARE(rows.count("Clicks"), 4);
    }

    // A value that reads like SQL is compared as text: no row matches, and the existing output
    // file keeps its bytes.
    void valueIsNeverStatementText_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QByteArray>("setFile");
        QTest::addColumn<QByteArray>("expected");
        // The whole text after "=" is one value, so no user name or code equals it and no row is
        // selected.
        addRows("quoted", "SELECT SerialNumber\r\nFROM ExportClicks\r\nWHERE UserName = 'x' OR '1'='1'\r\n", {});
        addRows("bare", "SELECT SerialNumber\r\nFROM ExportClicks\r\nWHERE AccountCode = 1 OR 1=1\r\n", {});
    }
    void valueIsNeverStatementText()
    {
        QFETCH(QString, engine);
        QFETCH(QByteArray, setFile);
        QUELT_SHARED_DATABASE(tdb, engine);
        populate(Rows(tdb.db()));
        QTemporaryDir dir;
        writeFileBytes(dir.filePath("set.qes"), setFile);
        // An earlier output file shows that a run selecting no rows leaves an existing file
        // unchanged.
        writeFileBytes(dir.filePath("out.csv"), "earlier export\r\n");
        RecordingProgress progress;
        ExportRun run(tdb.db(), progress);
        try {
            QCOMPARE(run.run(dir.filePath("set.qes"), dir.filePath("out.csv"), usOptions()),
                     ExportRun::Outcome::NoRows);
        } catch (const db::DbError &) {
            // The server may refuse the text as a number for the counter; that is no row either.
        }
        QCOMPARE(readFileBytes(dir.filePath("out.csv")), QByteArray("earlier export\r\n"));
    }

    // The filter value is converted to its column's kind before it is bound: the same set selects
    // the same rows on every engine, and a value of another kind is refused before anything runs.
    void filters_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QByteArray>("setFile");
        QTest::addColumn<QByteArray>("expected"); // the serial numbers selected, or the message
        const auto add = [](const char *name, const QByteArray &where, const QByteArray &expected) {
            addRows(name,
                    "SELECT SerialNumber\r\nFROM ExportClicks\r\nWHERE " + where + "\r\nORDER BY SerialNumber ASC\r\n",
                    expected);
        };
        // A date alone selects any time on that day, so both 2024-03-15 and 3/15/24 select the
        // 14:05:09 row.
        add("ISO date, the whole day", "BillingAmountDate = 2024-03-15", "ABCDEFGHIJ");
        add("short date", "BillingAmountDate = 3/15/24", "ABCDEFGHIJ");
        // The date and time as the export writes them under US English are read back as a filter.
        add("date and time as the export writes them", "BillingAmountDate = 3/15/24 2:05:09 PM", "ABCDEFGHIJ");
        add("ISO date and time", "BillingAmountDate = 2024-03-15 14:05:09", "ABCDEFGHIJ");
        // A date with a time must match to the second.
        add("another second", "BillingAmountDate = 2024-03-15 14:05:10", "");
        add("another day", "BillingAmountDate = 2024-03-16", "");
        add("date at midnight", "DateLastCollected = 3/1/24", "ABCDEFGHIJ");
        add("whole number", "CumulativeTotalBW = 3", "SHORT008");
        add("amount", "TotalCostBW = 12.5", "ABCDEFGHIJ");
        // The expected SHORT008 shows that the filter 0.03 still matches the stored 3 × 0.0100.
        add("amount kept as a binary fraction", "TotalCostBW = 0.03", "SHORT008");
        // A message is expected instead of serials, and the earlier output file must stay as it
        // was.
        add("text on a counter", "CumulativeTotalBW = abc",
            "The filter value for CumulativeTotalBW must be a whole number, written without grouping.");
        add("grouping", "CumulativeTotalBW = 1,000",
            "The filter value for CumulativeTotalBW must be a whole number, written without grouping.");
        // Under the US locale, only "." is read as the decimal point, so 12,5 is refused.
        add("decimal comma outside its locale", "TotalCostBW = 12,5",
            "The filter value for TotalCostBW must be a number, written with \".\" before the decimals and without "
            "grouping.");
        add("date in another form", "BillingAmountDate = 15.03.2024",
            "The filter value for BillingAmountDate must be a date, written as 2024-03-15 or as 3/15/24.");
    }
    void filters()
    {
        QFETCH(QString, engine);
        QFETCH(QByteArray, setFile);
        QFETCH(QByteArray, expected);
        QUELT_SHARED_DATABASE(tdb, engine);
        populate(Rows(tdb.db()));
        QTemporaryDir dir;
        writeFileBytes(dir.filePath("set.qes"), setFile);
        writeFileBytes(dir.filePath("out.csv"), "earlier export\r\n");
        RecordingProgress progress;
        ExportRun run(tdb.db(), progress);
        QString outcome;
        try {
            if (run.run(dir.filePath("set.qes"), dir.filePath("out.csv"), usOptions()) == ExportRun::Outcome::Written) {
                // Drops the header line and the empty pieces, then strips the quotes and CRs. The
                // outcome is the serials joined by spaces, or empty when the run selected no rows.
                QByteArrayList serials = readFileBytes(dir.filePath("out.csv")).split('\n').mid(1);
                serials.removeAll(QByteArray());
                outcome = QString::fromUtf8(serials.join(' ').replace('"', "").replace("\r", ""));
            }
        } catch (const ExchangeError &e) {
            outcome = e.message();
            // A refused filter value leaves the earlier output file intact.
            QCOMPARE(readFileBytes(dir.filePath("out.csv")), QByteArray("earlier export\r\n"));
        }
        QCOMPARE(outcome, QString::fromUtf8(expected));
    }

    // A character the code page cannot hold is written as "?", and the run names the values; a site
    // that chose UTF-8 gets every character, without a byte-order mark.
    void charactersOutsideTheCodePage()
    {
        QUELT_SHARED_DATABASE(tdb, QStringLiteral("QSQLITE"));
        const Rows rows(tdb.db());
        const Sample s = populate(rows);
        // Adds a user name with two characters that windows-1252 cannot hold.
        rows.insert("AccountCodes",
                    {{"DepartmentID", s.first}, {"AccountCode", "300"}, {"UserName", QStringLiteral("日本")}});
        rows.insert("Clicks", {{"DepartmentID", s.first}, {"SerialNumber", "SHORT008"}, {"AccountCode", "300"}});
        QTemporaryDir dir;
        writeFileBytes(dir.filePath("set.qes"),
                       "SELECT AccountCode,UserName\r\nFROM ExportClicks\r\nORDER BY AccountCode ASC\r\n");
        RecordingProgress progress;
        ExportRun run(tdb.db(), progress);

        run.run(dir.filePath("set.qes"), dir.filePath("out.csv"), usOptions());
        QVERIFY(readFileBytes(dir.filePath("out.csv")).endsWith("\"300\",\"??\"\r\n"));
        QCOMPARE(run.unwritable().characters(), 2);
        QCOMPARE(run.unwritable().listed(), QStringList{QStringLiteral("日本")});
        QCOMPARE(run.unwritable().message(),
                 QStringLiteral("2 characters could not be written in the code page windows-1252 and were written as "
                                "\"?\", in these values:\n  日本"));

        // Switches the code page to UTF-8. The scope guard puts the default back even if a check
        // below fails, so later tests still use windows-1252.
        QVERIFY(LegacyCodePage::setCurrent(QStringLiteral("UTF-8")));
        const auto restore
            = qScopeGuard([] { LegacyCodePage::setCurrent(QLatin1String(LegacyCodePage::DefaultName)); });
        run.run(dir.filePath("set.qes"), dir.filePath("out.csv"), usOptions());
        const QByteArray bytes = readFileBytes(dir.filePath("out.csv"));
        // The file starts with the header, so there is no byte-order mark.
        QVERIFY(bytes.startsWith("AccountCode,UserName\r\n"));
        QVERIFY(bytes.endsWith("\"300\",\"\xE6\x97\xA5\xE6\x9C\xAC\"\r\n"));
        QVERIFY(bytes.contains("\"Lef\xC3\xA8vre\""));
        // The lost characters are counted per run, so the UTF-8 run starts empty and stays so.
        QVERIFY(run.unwritable().isEmpty());
    }

    void unwritableValuesNamedTenAtMost()
    {
        UnwritableCharacters lost;
        // 14 distinct values lose one character each, then one repeats, and "ok" loses none.
        for (int i = 0; i < 14; ++i)
            lost.add(QStringLiteral("日%1").arg(i), 1);
        lost.add(QStringLiteral("日0"), 1); // the same value again: counted, not named twice
        lost.add(QStringLiteral("ok"), 0);
        // 15 characters are counted (14 plus the repeat), while "ok" adds 0 and is not listed. Ten
        // names are listed, and the other 4 appear as "and 4 more values".
        QCOMPARE(lost.characters(), 15);
        QCOMPARE(lost.listed().size(), 10);
        QCOMPARE(lost.unlisted(), 4);
        QVERIFY(lost.message().endsWith(QStringLiteral("\n  日9\nand 4 more values")));
    }

    // The run is killed in another process at a row while the file is written, or after it has
    // returned: the output file is the old one or the new one, whole, and nothing is left beside it.
    void aKilledRunLeavesTheOldFileOrTheNew_data()
    {
        QTest::addColumn<QString>("engine");
        // killAt is a progress position: 1, the middle, or the last row, ManyCodes. -1 is never
        // reported, so the child then kills itself after run returns.
        QTest::addColumn<int>("killAt"); // the row; -1: after the run returned
        QTest::addColumn<bool>("replaced");
        for (const auto &[engine, label] : {std::pair{"QSQLITE", "sqlite"}, std::pair{"QPSQL", "postgresql"}}) {
            QTest::addRow("%s first row", label) << engine << 1 << false;
            QTest::addRow("%s half way", label) << engine << ManyCodes / 2 << false;
            QTest::addRow("%s last row", label) << engine << ManyCodes << false;
            QTest::addRow("%s after the run", label) << engine << -1 << true;
        }
    }
    void aKilledRunLeavesTheOldFileOrTheNew()
    {
        QFETCH(QString, engine);
        QFETCH(int, killAt);
        QFETCH(bool, replaced);
        QUELT_SHARED_DATABASE(tdb, engine);
        const int department = populateMany(Rows(tdb.db()), ManyCodes);
        QTemporaryDir dir;
        QTemporaryDir output;
        writeFileBytes(dir.filePath("set.qes"), manySetFile(department));
        RecordingProgress progress;
        // A complete run to a separate file gives the bytes the new output must have when the run
        // finishes.
        ExportRun(tdb.db(), progress).run(dir.filePath("set.qes"), dir.filePath("new.csv"), usOptions());
        const QByteArray whole = readFileBytes(dir.filePath("new.csv"));
        // 2 × 256 × 1024 is 524288 bytes, so the run writes to disk several times before the last
        // row.
        QVERIFY(whole.size() > 2 * 256 * 1024); // more than two of the writer's blocks
        const QString path = output.filePath("out.csv");
        writeFileBytes(path, "earlier export\r\n");

        // The child process opens its own connection and reports progress only to the killer.
        const ChildOutcome outcome = quelt::test::runInChild([&] {
            KillAt killer(killAt);
            ExportRun(tdb.openConnection(QStringLiteral("child")), killer)
                .run(dir.filePath("set.qes"), path, usOptions());
            // Reached only when killAt never matched, that is -1. The child then dies right after
            // run returned.
            std::raise(SIGKILL);
        });
        QCOMPARE(outcome.kind, ChildOutcome::Killed);
        // A kill at any row leaves the earlier export; a kill after the run leaves exactly the
        // whole new file.
        QCOMPARE(readFileBytes(path), replaced ? whole : QByteArray("earlier export\r\n"));
        // Only out.csv remains, so no temporary file is left beside it.
        QCOMPARE(entries(output.path()), QStringList{"out.csv"});
    }

    // A disk that fills during the run: the run fails naming the file, and the old file stays.
    void aFullDiskKeepsTheOldFile_data() { quelt::test::addEngineRows(); }
    void aFullDiskKeepsTheOldFile()
    {
        QFETCH(QString, engine);
        QUELT_SHARED_DATABASE(tdb, engine);
        const int department = populateMany(Rows(tdb.db()), ManyCodes);
        QTemporaryDir dir;
        QTemporaryDir output;
        writeFileBytes(dir.filePath("set.qes"), manySetFile(department));
        const QString path = output.filePath("out.csv");
        writeFileBytes(path, "earlier export\r\n");

        // A 64 KiB file-size limit in the child makes a write fail long before the output of over
        // 512 KiB is complete.
        const ChildOutcome outcome = quelt::test::runWithFileSizeLimit(64 * 1024, [&] {
            RecordingProgress progress;
            ExportRun(tdb.openConnection(QStringLiteral("child")), progress)
                .run(dir.filePath("set.qes"), path, usOptions());
        });
        // The child ends by an exception, not by a crash.
        QCOMPARE(outcome.kind, ChildOutcome::Threw);
        // The message names the output path and the system's reason for the failed write.
        QCOMPARE(outcome.message, path + " could not be written: File too large");
        QCOMPARE(readFileBytes(path), QByteArray("earlier export\r\n"));
        QCOMPARE(entries(output.path()), QStringList{"out.csv"});
    }

    void unwritableOutput()
    {
        QUELT_SHARED_DATABASE(tdb, QStringLiteral("QSQLITE"));
        populate(Rows(tdb.db()));
        QTemporaryDir dir;
        writeFileBytes(dir.filePath("set.qes"), "SELECT SerialNumber\r\nFROM ExportClicks\r\n");
        RecordingProgress progress;
        ExportRun run(tdb.db(), progress);
        // An output path in a folder that does not exist, and a set file that does not exist, each
        // raise ExchangeError.
        QVERIFY_THROWS_EXCEPTION(ExchangeError,
                                 run.run(dir.filePath("set.qes"), dir.filePath("no/such/folder.csv"), usOptions()));
        QVERIFY_THROWS_EXCEPTION(ExchangeError,
                                 run.run(dir.filePath("missing.qes"), dir.filePath("out.csv"), usOptions()));
    }
};

QTEST_GUILESS_MAIN(tst_ExportRun)
#include "tst_exportrun.moc"

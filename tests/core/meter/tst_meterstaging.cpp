// Staging into the real tables, on SQLite and PostgreSQL (and through ODBC to PostgreSQL).

#include "DecoderHarness.h"
#include "MeterFixtures.h"

#include "core/common/NaiveDateTime.h"
#include "core/db/Transaction.h"
#include "core/meter/MeterError.h"
#include "core/meter/SqlStagingWriter.h"
#include "support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace quelt::test::meter;
namespace fx = quelt::test::meter;

namespace {

// Every text field is filled and no counter is set, so tests that compare text columns or rely on
// defaults start from one known row. Only the account code varies, which lets tests tell rows
// apart and steer the update matching. The reading date lies in a daylight-saving gap, so any
// conversion through local time on the way in or out would shift it and break the later
// comparisons with readDateTime.
StagedRow sampleRow(const QString &code = QStringLiteral("00123"))
{
    StagedRow r;
    r.departmentId = 3;
    r.serialNumber = QStringLiteral("SER$1");
    // A wall-clock time inside the spring-forward gap of Europe/Berlin.
    r.readingDate = quelt::naiveDateTime(QDate(2009, 3, 29), QTime(2, 30, 15));
    r.modelName = QStringLiteral("MX-2600N");
    // The non-ASCII character is read back and compared, so each engine has to keep UTF-8 text
    // intact.
    r.deviceName = QString::fromUtf8("Kopierer Süd");
    r.machineCode = QStringLiteral("MC-1");
    r.location = QStringLiteral("Floor 1");
    r.accountCode = code;
    return r;
}

// Every row of a table as column -> value, ordered by key.
QList<QVariantMap> rows(QSqlDatabase db, const QString &table)
{
    QList<QVariantMap> result;
    QSqlQuery q(db);
    // Ordering by InputDataID makes list position follow insertion order in the tests below. A
    // failed query only warns and yields an empty list, so the test fails on its size check rather
    // than crashing.
    if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY InputDataID").arg(table)))
        qWarning("%s", qPrintable(q.lastError().text()));
    while (q.next()) {
        QVariantMap m;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            m.insert(quelt::db::SqlDialect::canonicalName(rec.fieldName(i)), rec.value(i));
        result.append(m);
    }
    return result;
}

// Counts by reading every row, which is enough for the few rows these tests write.
int count(QSqlDatabase db, const QString &table)
{
    return int(rows(db, table).size());
}

} // namespace

class tst_MeterStaging : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every InputData column a row can assign lands in its column; the others keep their default.
    void insertsInputData_data() { quelt::test::addEngineRows(true); }
    void insertsInputData()
    {
        QFETCH(QString, engine);
        QUELT_TEST_DATABASE(tdb, engine);
        StagedRow row = sampleRow();
        // Each assignable counter gets a distinct value 1, 2, 3, … so a value landing in the wrong
        // column shows up. CoverageYellow is left unset to check that its default survives.
        int v = 1;
        for (int i = 0; i < CounterCount; ++i) {
            if (inputDataHas(Counter(i)) && Counter(i) != Counter::CoverageYellow)
                row.set(Counter(i), v++);
        }
        // This overwrites the loop's value with the lowest 32-bit int. It is written as
        // -2147483647 - 1 because the literal 2147483648 does not fit an int.
        row.set(Counter::PrintsBW, -2147483647 - 1);
        {
            // The writer is scoped so its destructor has run before the table is read back.
            SqlStagingWriter writer(tdb.db(), quelt::test::TestRunKey);
            writer.insertInputData(row);
            writer.commit();
        }
        const auto stored = rows(tdb.db(), QStringLiteral("InputData"));
        QCOMPARE(stored.size(), 1);
        const QVariantMap &m = stored.first();
        QCOMPARE(m.value("DepartmentID").toInt(), 3);
        QCOMPARE(m.value("SerialNumber").toString(), QStringLiteral("SER$1"));
        QCOMPARE(quelt::readDateTime(m.value("ReadingDate")), row.readingDate);
        QCOMPARE(m.value("ModelName").toString(), row.modelName);
        QCOMPARE(m.value("DeviceName").toString(), row.deviceName);
        QCOMPARE(m.value("MachineCode").toString(), row.machineCode);
        QCOMPARE(m.value("Location").toString(), row.location);
        QCOMPARE(m.value("AccountCode").toString(), row.accountCode);
        for (int i = 0; i < CounterCount; ++i) {
            const auto c = Counter(i);
            if (!inputDataHas(c))
                continue;
            QVERIFY2(m.contains(QLatin1String(counterColumn(c))), counterColumn(c));
            QCOMPARE(m.value(QLatin1String(counterColumn(c))).toInt(), row.value(c));
        }
        QCOMPARE(m.value("CoverageYellow").toInt(), 0); // not assigned: the default
        // The column spelled TotalPagesBw must carry the TotalPagesBW counter.
        QCOMPARE(m.value("TotalPagesBw").toInt(), row.value(Counter::TotalPagesBW));
    }

    // Device rows with and without OtherPrintsBW; CurrentReading stays at its default.
    void insertsMachineInputData_data() { quelt::test::addEngineRows(); }
    void insertsMachineInputData()
    {
        QFETCH(QString, engine);
        QUELT_TEST_DATABASE(tdb, engine);
        SqlStagingWriter writer(tdb.db(), quelt::test::TestRunKey);
        StagedRow a = sampleRow();
        a.set(Counter::FaxPrint, 7);
        a.set(Counter::IFaxSent, 8);
        a.set(Counter::OtherPrintsBW, 9);
        StagedRow b = sampleRow();
        b.set(Counter::FaxPrint, 17);
        // Both rows share department, serial and account code, so inserts do not merge them. Row b
        // never sets OtherPrintsBW and so must read back 0.
        writer.insertMachineInputData(a);
        writer.insertMachineInputData(b);
        writer.commit();
        const auto stored = rows(tdb.db(), QStringLiteral("MachineInputData"));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0].value("OtherPrintsBW").toInt(), 9);
        QCOMPARE(stored[0].value("IFaxSent").toInt(), 8);
        QCOMPARE(stored[1].value("FaxPrint").toInt(), 17);
        QCOMPARE(stored[1].value("OtherPrintsBW").toInt(), 0);
        QCOMPARE(stored[1].value("CurrentReadingBW").toInt(), 0);
        // Both rows come from sampleRow, so b's date equals a's.
        QCOMPARE(quelt::readDateTime(stored[1].value("ReadingDate")), a.readingDate);
    }

    // The update finds the first row with the same department, serial number and account code,
    // exactly; it keeps the columns it does not assign.
    void updateOrInsert_data() { quelt::test::addEngineRows(true); }
    void updateOrInsert()
    {
        QFETCH(QString, engine);
        QUELT_TEST_DATABASE(tdb, engine);
        SqlStagingWriter writer(tdb.db(), quelt::test::TestRunKey);
        StagedRow first = sampleRow(QStringLiteral("A1"));
        first.set(Counter::FilingPrintsBW, 600);
        first.set(Counter::PrintsBW, 1);
        writer.insertInputData(first);
        StagedRow twin = first;
        twin.set(Counter::PrintsBW, 2);
        writer.insertInputData(twin);

        // Trace: first (PrintsBW 1, FilingPrintsBW 600) and twin (PrintsBW 2) are rows 1 and 2.
        // This update matches row 1 only, setting PrintsBW 100, Location and the date while
        // FilingPrintsBW stays 600.
        StagedRow update = sampleRow(QStringLiteral("A1"));
        update.location = QStringLiteral("moved");
        update.readingDate = quelt::naiveDateTime(QDate(2010, 1, 1), QTime(0, 0, 1));
        update.set(Counter::PrintsBW, 100);
        writer.updateOrInsertInputData(update);

        // "a1" differs from "A1" only in case, yet it must not match, so it is inserted as row 3.
        // The other department and serial become rows 4 and 5.
        StagedRow otherCase = sampleRow(QStringLiteral("a1"));
        otherCase.set(Counter::PrintsBW, 5);
        writer.updateOrInsertInputData(otherCase);
        StagedRow otherDepartment = sampleRow(QStringLiteral("A1"));
        otherDepartment.departmentId = 4;
        writer.updateOrInsertInputData(otherDepartment);
        StagedRow otherSerial = sampleRow(QStringLiteral("A1"));
        otherSerial.serialNumber = QStringLiteral("SER$2");
        writer.updateOrInsertInputData(otherSerial);
        writer.commit();

        const auto stored = rows(tdb.db(), QStringLiteral("InputData"));
        // Two inserts plus three unmatched updates give 5 rows.
        QCOMPARE(stored.size(), 5);
        QCOMPARE(stored[0].value("PrintsBW").toInt(), 100);
        QCOMPARE(stored[0].value("FilingPrintsBW").toInt(), 600);
        QCOMPARE(stored[0].value("Location").toString(), QStringLiteral("moved"));
        QCOMPARE(quelt::readDateTime(stored[0].value("ReadingDate")), update.readingDate);
        QCOMPARE(stored[1].value("PrintsBW").toInt(), 2); // only the first of the two
        QCOMPARE(stored[2].value("AccountCode").toString(), QStringLiteral("a1"));
        QCOMPARE(stored[3].value("DepartmentID").toInt(), 4);
        QCOMPARE(stored[4].value("SerialNumber").toString(), QStringLiteral("SER$2"));
    }

    // A refused row stores nothing of itself; rows before and after it stay.
    void refusedRow_data() { quelt::test::addEngineRows(true); }
    void refusedRow()
    {
        QFETCH(QString, engine);
        QUELT_TEST_DATABASE(tdb, engine);
        {
            SqlStagingWriter writer(tdb.db(), quelt::test::TestRunKey);
            writer.insertInputData(sampleRow(QStringLiteral("1")));
            // A device name this long must be refused and throw MeterError, leaving the writer
            // usable for the rows that follow.
            StagedRow wide = sampleRow(QStringLiteral("2"));
            wide.deviceName = QString(51, QLatin1Char('n'));
            QVERIFY_THROWS_EXCEPTION(MeterError, writer.insertInputData(wide));
            // This update would match row "1". Its refusal must leave that row's Location at
            // "Floor 1", as checked further down.
            StagedRow wideUpdate = sampleRow(QStringLiteral("1"));
            wideUpdate.location = QString(101, QLatin1Char('l'));
            QVERIFY_THROWS_EXCEPTION(MeterError, writer.updateOrInsertInputData(wideUpdate));
            StagedRow noColumn = sampleRow(QStringLiteral("3"));
            // FaxPrint has no InputData column, so setting it makes the row unstorable.
            noColumn.set(Counter::FaxPrint, 1);
            QVERIFY_THROWS_EXCEPTION(MeterError, writer.insertInputData(noColumn));
            StagedRow noDate = sampleRow(QStringLiteral("4"));
            // A null QDateTime for the reading date is also refused.
            noDate.readingDate = QDateTime();
            QVERIFY_THROWS_EXCEPTION(MeterError, writer.insertInputData(noDate));
            writer.insertInputData(sampleRow(QStringLiteral("5")));
            writer.commit();
        }
        // A separate connection sees only committed data, so only rows "1" and "5" can be visible
        // to it.
        QSqlDatabase other = tdb.openConnection(QStringLiteral("reader"));
        const auto stored = rows(other, QStringLiteral("InputData"));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0].value("AccountCode").toString(), QStringLiteral("1"));
        QCOMPARE(stored[0].value("Location").toString(), QStringLiteral("Floor 1"));
        QCOMPARE(stored[1].value("AccountCode").toString(), QStringLiteral("5"));
    }

    // Rows become visible to other connections when committed; inside a caller's transaction the
    // caller decides.
    void commitsAndNests_data() { quelt::test::addEngineRows(); }
    void commitsAndNests()
    {
        QFETCH(QString, engine);
        QUELT_TEST_DATABASE(tdb, engine);
        QSqlDatabase other = tdb.openConnection(QStringLiteral("reader"));
        {
            // With this large third argument, the batch opened moments ago still counts as young,
            // so messageDone leaves it uncommitted.
            SqlStagingWriter writer(tdb.db(), quelt::test::TestRunKey, 3600 * 1000);
            writer.insertMachineInputData(sampleRow());
            writer.messageDone(); // the batch is young: still open
            QCOMPARE(count(other, QStringLiteral("MachineInputData")), 0);
            // The writing connection sees its own uncommitted row while the reader does not.
            QCOMPARE(count(tdb.db(), QStringLiteral("MachineInputData")), 1);
            writer.commit();
            QCOMPARE(count(other, QStringLiteral("MachineInputData")), 1);
            writer.insertMachineInputData(sampleRow());
        } // the destructor commits too
        QCOMPARE(count(other, QStringLiteral("MachineInputData")), 2);
        {
            // With 0 the batch is never young, so messageDone commits at once and the reader
            // reaches 3 rows.
            SqlStagingWriter writer(tdb.db(), quelt::test::TestRunKey, 0);
            writer.insertMachineInputData(sampleRow());
            writer.messageDone();
            QCOMPARE(count(other, QStringLiteral("MachineInputData")), 3);
        }

        {
            // Inside the caller's transaction, the writer's commit does not end it. The outer
            // rollback discards the row, so the count stays at 3.
            quelt::db::Transaction outer(tdb.db());
            SqlStagingWriter writer(tdb.db(), quelt::test::TestRunKey);
            writer.insertMachineInputData(sampleRow());
            writer.commit();
            outer.rollback();
        }
        QCOMPARE(count(tdb.db(), QStringLiteral("MachineInputData")), 3);
    }

    // A whole message decoded into the database.
    void decodesIntoTheDatabase_data() { quelt::test::addEngineRows(); }
    void decodesIntoTheDatabase()
    {
        QFETCH(QString, engine);
        QUELT_TEST_DATABASE(tdb, engine);
        QTemporaryDir dir;
        DirectoryReportFolder folder(dir.path());
        SqlStagingWriter writer(tdb.db(), quelt::test::TestRunKey);
        SerialNumberMatched flag;
        MeterFetchState state(flag);
        // The decoder writes through the same writer, with 9 as the department that every decoded
        // row must carry.
        MeterDecoder decoder(state, writer, folder, 9);
        DeviceDetails details;
        MessageReports reports;
        QSqlDatabase other = tdb.openConnection(QStringLiteral("reader"));

        // Each device kind yields one message with serial "SN" plus the kind's number. The last
        // kind, Newer, is checked below as SN2. Details and reports are cleared so nothing from
        // one message carries into the next.
        for (auto kind : {fx::DeviceKind::BlackAndWhite, fx::DeviceKind::Colour, fx::DeviceKind::Newer}) {
            details.clear();
            reports.clearFileNames();
            reports.clearFlags();
            const fx::MeterMessage m = fx::meterMessage(kind, "SN" + QByteArray::number(int(kind)), 3, 5);
            // Each attachment is written into the temporary folder the decoder reads from. Text
            // attachments fill the device details, files of a known report type are queued, and
            // any other name is ignored.
            for (const auto &[name, bytes] : m.attachments) {
                QFile f(QDir(dir.path()).filePath(name));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(bytes);
                f.close();
                ReportType type;
                if (isTextAttachmentName(name))
                    decoder.readTextAttachment(name, details);
                else if (reportTypeOfFileName(name, &type))
                    reports.add(type, name);
            }
            for (const ReportOutcome &o : decoder.decodeReports(reports, details))
                QCOMPARE(o.kind, ReportOutcome::Kind::Decoded);
        }
        // What the collection does when its fetch is done.
        writer.commit();
        // Three messages give 9 InputData rows and one MachineInputData row each.
        QCOMPARE(count(other, QStringLiteral("InputData")), 9);
        QCOMPARE(count(other, QStringLiteral("MachineInputData")), 3);
        const auto input = rows(other, QStringLiteral("InputData"));
        QCOMPARE(input.last().value("AccountCode").toString(), QStringLiteral("user2@SN2"));
        QCOMPARE(input.last().value("DeviceName").toString(), QStringLiteral("Copier SN2"));
        QCOMPARE(input.last().value("DepartmentID").toInt(), 9);
        QVERIFY(input.last().value("TotalPagesBw").toInt() > 0);
        // The flag passed to the fetch state must have been set while decoding.
        QVERIFY(flag.value());
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_MeterStaging)
#include "tst_meterstaging.moc"

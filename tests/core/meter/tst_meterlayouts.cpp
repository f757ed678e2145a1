// Each report layout decoded and staged field by field.

#include "DecoderHarness.h"
#include "MeterFixtures.h"

#include <QDir>

using namespace quelt::test::meter;
namespace fx = quelt::test::meter;

namespace {

// The date every fixture writes by default, packedDate(9, 3, 7, 14, 5, 9), as the decoder gives
// it: year 09 is 2009, in UTC.
const QDateTime March7 = QDateTime(QDate(2009, 3, 7), QTime(14, 5, 9), Qt::UTC);
// The same date as it appears in copy names.
const QString March7Part = QStringLiteral("2009-03-07-14-05-09");

// Tests below that add no text attachment pass an empty serial, and their reports are still
// decoded and staged.
fx::R01Report r01(const QByteArray &serial = "SER00001")
{
    fx::R01Report r;
    r.header.serial = serial;
    return r;
}

} // namespace

// Each test builds report files with the fixtures, feeds them through a DecoderHarness and checks
// the outcomes, the copies written, the flag and the staged rows.
class tst_MeterLayouts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ".R01": the device row, field by field.
    void r01DeviceRow()
    {
        DecoderHarness h;
        // The text attachment supplies the device name, location and machine code that the machine
        // row carries beside the report's own fields.
        h.addText("dev.R00", fx::textAttachment("Copier 1", "Floor 2", "SER00001", "MC-9"));
        fx::R01Report r = r01();
        r.header.model = "MX-M350";
        r.totalPages = 1000;
        r.faxPrintsSecond = 11;
        r.faxesSent = 12;
        r.copiesBW = 300;
        r.printsBW = 400;
        r.scansBW = 13;
        r.ifaxPrinted = 14;
        r.ifaxSent = 15;
        r.faxPrints = 16;
        h.addReport(ReportType::R01, "dev.R01", r.build());

        const auto outcomes = h.decode();
        const QString copy = "SER00001-" + March7Part + ".R01";
        // For an .R01 the outcome names the .R01 attachment itself; the .R06, .R07 and .R08
        // outcomes below name the text attachment when there is one.
        QCOMPARE(outcomes, QList<ReportOutcome>{decoded(ReportType::R01, "dev.R01", copy)});
        // The copy is the report unchanged.
        QCOMPARE(h.fileBytes(copy), r.build());
        // A matching .R01 sets the flag.
        QVERIFY(h.flag.value());

        QCOMPARE(h.machineRows().size(), 1);
        const StagedRow m = h.machineRows().first();
        QCOMPARE(m.departmentId, TestDepartment);
        QCOMPARE(m.serialNumber, QStringLiteral("SER00001"));
        QCOMPARE(m.modelName, QStringLiteral("MX-M350"));
        QCOMPARE(m.readingDate, March7);
        QCOMPARE(m.deviceName, QStringLiteral("Copier 1"));
        QCOMPARE(m.location, QStringLiteral("Floor 2"));
        QCOMPARE(m.machineCode, QStringLiteral("MC-9"));
        // FaxPrint is the word at 202 since it is above 0, and OtherPrintsBW is total minus prints
        // minus copies: 1000 - 400 - 300 = 300.
        QVERIFY(hasCounters(m,
                            {{Counter::ScanBW, 13},
                             {Counter::FaxPrint, 16},
                             {Counter::IFaxPrint, 14},
                             {Counter::FaxSent, 12},
                             {Counter::IFaxSent, 15},
                             {Counter::PrintsBW, 400},
                             {Counter::CopiesBW, 300},
                             {Counter::OtherPrintsBW, 300}}));
        // An .R01 with no entries stages no input rows.
        QVERIFY(h.inputRows().isEmpty());
    }

    // Which fax counter counts, and when OtherPrintsBW is assigned (32-bit, signed).
    void r01DerivedCounters_data()
    {
        QTest::addColumn<quint32>("faxPrints");
        QTest::addColumn<quint32>("faxPrintsSecond");
        QTest::addColumn<quint32>("total");
        QTest::addColumn<quint32>("prints");
        QTest::addColumn<quint32>("copies");
        QTest::addColumn<qint64>("faxPrint");
        QTest::addColumn<bool>("otherAssigned");
        QTest::addColumn<qint64>("other");
        // FaxPrint takes the word at 202 only when it is above 0 as a signed value, otherwise the
        // word at 82; 0, 80000000 (negative) and all ones (read as 0) all fall back.
        QTest::newRow("fax at 202 is 0") << 0u << 7u << 10u << 4u << 5u << qint64(7) << true << qint64(1);
        QTest::newRow("fax at 202 above 0") << 3u << 7u << 10u << 4u << 5u << qint64(3) << true << qint64(1);
        QTest::newRow("fax at 202 negative") << 0x80000000u << 7u << 10u << 4u << 5u << qint64(7) << true << qint64(1);
        QTest::newRow("fax at 202 all ones") << 0xFFFFFFFFu << 9u << 10u << 4u << 5u << qint64(9) << true << qint64(1);
        // OtherPrintsBW is assigned only when total is strictly larger than prints plus copies; 9
        // against 4 + 5 is not.
        QTest::newRow("total equals sum") << 1u << 0u << 9u << 4u << 5u << qint64(1) << false << qint64(0);
        QTest::newRow("total below sum") << 1u << 0u << 8u << 4u << 5u << qint64(1) << false << qint64(0);
        // Traced in signed 32 bits: 7FFFFFFF + 1 wraps to -2147483648, total 5 is larger, and 5 -
        // (-2147483648) wraps to -2147483643.
        QTest::newRow("sum wraps negative")
            << 1u << 0u << 5u << 0x7FFFFFFFu << 1u << qint64(1) << true << qint64(-2147483643LL);
        // 80000000 as a signed total is negative, below 1 + 1.
        QTest::newRow("total negative") << 1u << 0u << 0x80000000u << 1u << 1u << qint64(1) << false << qint64(0);
        // An all-ones total reads as 0, which is not above 0 + 0.
        QTest::newRow("all ones total") << 1u << 0u << 0xFFFFFFFFu << 0u << 0u << qint64(1) << false << qint64(0);
    }
    void r01DerivedCounters()
    {
        QFETCH(quint32, faxPrints);
        QFETCH(quint32, faxPrintsSecond);
        QFETCH(quint32, total);
        QFETCH(quint32, prints);
        QFETCH(quint32, copies);
        QFETCH(qint64, faxPrint);
        QFETCH(bool, otherAssigned);
        QFETCH(qint64, other);

        DecoderHarness h;
        fx::R01Report r = r01("");
        r.faxPrints = faxPrints;
        r.faxPrintsSecond = faxPrintsSecond;
        r.totalPages = total;
        r.printsBW = prints;
        r.copiesBW = copies;
        h.addReport(ReportType::R01, "a.R01", r.build());
        h.decode();
        QCOMPARE(h.machineRows().size(), 1);
        const StagedRow m = h.machineRows().first();
        QCOMPARE(qint64(m.value(Counter::FaxPrint)), faxPrint);
        QCOMPARE(m.isAssigned(Counter::OtherPrintsBW), otherAssigned);
        // An unassigned counter reads 0.
        QCOMPARE(qint64(m.value(Counter::OtherPrintsBW)), other);
    }

    // ".R01" account entries: which codes are kept and how they are staged.
    void r01Entries_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("staged"); // empty: skipped
        QTest::newRow("digits") << QByteArray("00123") << "00123";
        // Trailing NULs are dropped, while trailing blanks in the next row make the code invalid.
        QTest::newRow("digits and NULs") << QByteArray("123\0\0", 5) << "123";
        QTest::newRow("digits and blanks") << QByteArray("123  ") << "";
        QTest::newRow("five NULs") << QByteArray(5, '\0') << "";
        // -1 is refused like any invalid code.
        QTest::newRow("minus one") << QByteArray("-0001") << "";
        // The code is staged as text, not as its number: leading blanks go, but "$00FF" keeps its
        // mark and zeros.
        QTest::newRow("leading blanks") << QByteArray("  123") << "123";
        QTest::newRow("hex") << QByteArray("$00FF") << "$00FF";
        QTest::newRow("embedded NUL is cut") << QByteArray("1\0"
                                                           "23",
                                                           4)
                                             << "1";
        QTest::newRow("letters") << QByteArray("ABCDE") << "";
        // Bytes of FF are not digits, so the code is refused.
        QTest::newRow("all ones") << QByteArray(5, '\xFF') << "";
    }
    void r01Entries()
    {
        QFETCH(QByteArray, code);
        QFETCH(QString, staged);

        DecoderHarness h;
        fx::R01Report r = r01("");
        // The entry under test sits between two good ones: kept entries follow each other.
        r.entries = {{"00001", 10}, {code, 20}, {"00003", 0xFFFFFFFF}};
        h.addReport(ReportType::R01, "a.R01", r.build());
        h.decode();

        QStringList codes;
        for (const StagedRow &row : h.inputRows()) {
            codes << row.accountCode;
            QCOMPARE(row.departmentId, TestDepartment);
            QCOMPARE(row.readingDate, March7);
            // Each row here gets CurrentReadingColour assigned as 0.
            QVERIFY(row.isAssigned(Counter::CurrentReadingColour));
            QCOMPARE(row.value(Counter::CurrentReadingColour), 0);
        }
        QStringList expected{QStringLiteral("00001")};
        if (!staged.isEmpty())
            expected << staged;
        expected << QStringLiteral("00003");
        QCOMPARE(codes, expected);
        QVERIFY(
            hasCounters(h.inputRows().first(), {{Counter::CurrentReadingBW, 10}, {Counter::CurrentReadingColour, 0}}));
        // An all-ones count reads as 0.
        QCOMPARE(h.inputRows().last().value(Counter::CurrentReadingBW), 0);
    }

    // All 500 entries are examined, also after invalid ones.
    void r01ExaminesEveryEntry()
    {
        DecoderHarness h;
        fx::R01Report r = r01("");
        for (int i = 0; i < 500; ++i)
            r.entries.append({i % 2 ? QByteArray("xxxxx") : QByteArray::number(i), quint32(i)});
        h.addReport(ReportType::R01, "a.R01", r.build());
        h.decode();
        QCOMPARE(h.inputRows().size(), 250);
        QCOMPARE(h.inputRows().last().accountCode, QStringLiteral("498"));
        QCOMPARE(h.inputRows().last().value(Counter::CurrentReadingBW), 498);
    }

    // ".R04" gives the date only; ".R06" of the same message stages with it.
    void r04DateOnly()
    {
        DecoderHarness h;
        fx::R04Report r4;
        r4.date = fx::packedDate(61, 12, 31, 23, 59, 58);
        h.addReport(ReportType::R04, "a.R04", r4.build());
        // An .R04 alone yields no outcome.
        QCOMPARE(h.decode(), QList<ReportOutcome>());
        // The date is kept in the run state for later reports; year 61 is 1961.
        QCOMPARE(h.state.readingDate.dateTime(), QDateTime(QDate(1961, 12, 31), QTime(23, 59, 58), Qt::UTC));
        // Only the attachment itself; an .R04 is not copied.
        QCOMPARE(h.fileCount(), 1); // no copy
        QVERIFY(h.machineRows().isEmpty());
        // The .R04 does not set the flag.
        QVERIFY(!h.flag.value());
    }

    // An .R06 entry staged with all 13 counters, first under a serial that does not match the text
    // attachment, then under one that does.
    void r06Entry()
    {
        DecoderHarness h;
        h.addText("c.R00", fx::textAttachment("Colour 1", "Hall", "COL*1", "M1"));
        fx::R04Report r4;
        // The .R06 has no date of its own; its copy name and row take March 7 from this .R04.
        h.addReport(ReportType::R04, "c.R04", r4.build());
        fx::R06Report r6;
        r6.header.serial = "COL*1";
        r6.header.model = "MX-C311";
        fx::R06Entry e;
        e.code = "12345678";
        // The last word, 80000000, reads as a signed value.
        e.counters = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x80000000};
        r6.entries = {e};
        h.addReport(ReportType::R06, "c.R06", r6.build());

        // The text attachment wrote the "*" as it is: the report's "$" does not match it.
        const auto outcomes = h.decode();
        QVERIFY(outcomes.isEmpty());
        QVERIFY(!h.flag.value());
        // A mismatch also leaves the device details empty and the flag unset.
        QCOMPARE(h.details, DeviceDetails());

        // With the serial number as the decoder keeps it, the entry is staged.
        h.startMimeMessage();
        h.addText("c.R00", fx::textAttachment("Colour 1", "Hall", "COL$1", "M1"));
        // Only the .R06 is listed again; the .R04 is not needed a second time.
        h.reports.add(ReportType::R06, "c.R06");
        const QString copy = "COL$1-" + March7Part + ".R06";
        QCOMPARE(h.decode(), QList<ReportOutcome>{decoded(ReportType::R06, "c.R00", copy)});
        QCOMPARE(h.fileBytes(copy), r6.build());
        QVERIFY(h.flag.value());
        QCOMPARE(h.inputRows().size(), 1);
        const StagedRow row = h.inputRows().first();
        QCOMPARE(row.serialNumber, QStringLiteral("COL$1"));
        QCOMPARE(row.modelName, QStringLiteral("MX-C311"));
        QCOMPARE(row.accountCode, QStringLiteral("12345678"));
        QCOMPARE(row.readingDate, March7);
        QCOMPARE(row.deviceName, QStringLiteral("Colour 1"));
        QCOMPARE(row.location, QStringLiteral("Hall"));
        QCOMPARE(row.machineCode, QStringLiteral("M1"));
        // The current readings are sums: BW is PrintsBW + CopiesBW = 1 + 3, colour is PrintsColour
        // + CopiesColour + CopiesSingleColour = 2 + 5 + 4.
        QVERIFY(hasCounters(row,
                            {{Counter::PrintsBW, 1},
                             {Counter::PrintsColour, 2},
                             {Counter::CopiesBW, 3},
                             {Counter::CopiesSingleColour, 4},
                             {Counter::CopiesColour, 5},
                             {Counter::ScanBW, 6},
                             {Counter::ScanColour, 7},
                             {Counter::IFaxBW, 8},
                             {Counter::IFaxColour, 9},
                             {Counter::SendFaxBW, 10},
                             {Counter::SendFaxColour, 11},
                             {Counter::ReceiveFaxBW, 12},
                             {Counter::ReceiveFaxColour, -2147483648LL},
                             {Counter::CurrentReadingBW, 1 + 3},
                             {Counter::CurrentReadingColour, 2 + 5 + 4}}));
    }

    // Which ".R06" entries become rows.
    void r06Entries_data()
    {
        QTest::addColumn<QList<QByteArray>>("codes"); // "!" marks all-ones prints
        QTest::addColumn<QStringList>("staged");
        QTest::addColumn<bool>("decodedWithoutDate"); // true: no row, so no date is needed
        QTest::newRow("three good") << QList<QByteArray>{"1", "2", "3"} << QStringList{"1", "2", "3"} << false;
        // A code TextToIntOrMinusOne refuses ends the list there, so "4" after "3x" is never
        // staged.
        QTest::newRow("third code invalid") << QList<QByteArray>{"1", "2", "3x", "4"} << QStringList{"1", "2"} << false;
        // A blank code and the code -1 also end the list.
        QTest::newRow("blank code ends the list") << QList<QByteArray>{"1", "", "3"} << QStringList{"1"} << false;
        QTest::newRow("code -1 ends the list") << QList<QByteArray>{"1", "-1", "3"} << QStringList{"1"} << false;
        QTest::newRow("second prints all ones") << QList<QByteArray>{"1", "!2", "3"} << QStringList{"1"} << false;
        QTest::newRow("last valid prints all ones") << QList<QByteArray>{"1", "2", "!3"} << QStringList{} << true;
        QTest::newRow("first prints all ones") << QList<QByteArray>{"!1", "2"} << QStringList{} << true;
        QTest::newRow("no entry") << QList<QByteArray>{} << QStringList{} << true;
        // "12  " ends in blanks, which TextToIntOrMinusOne refuses, so the first entry already
        // ends the list.
        QTest::newRow("trailing blanks in code") << QList<QByteArray>{"12  "} << QStringList{} << true;
        // Leading blanks are trimmed and the text is cut at the NUL, staging "7".
        QTest::newRow("leading blanks, NUL cut") << QList<QByteArray>{QByteArray("  7\0"
                                                                                 "99",
                                                                                 6)}
                                                 << QStringList{"7"} << false;
    }
    void r06Entries()
    {
        QFETCH(QList<QByteArray>, codes);
        QFETCH(QStringList, staged);
        QFETCH(bool, decodedWithoutDate);

        fx::R06Report r6;
        r6.header.serial = "";
        for (QByteArray code : codes) {
            fx::R06Entry e;
            if (code.startsWith('!')) {
                code.remove(0, 1);
                // The all-ones mark goes in counters[0], which is PrintsBW.
                e.counters[0] = 0xFFFFFFFF;
            } else {
                e.counters[0] = 5;
            }
            e.code = code;
            r6.entries.append(e);
        }

        // With a date from earlier in the run.
        DecoderHarness h;
        // The default .R04 supplies the run's date.
        h.addReport(ReportType::R04, "a.R04", fx::R04Report().build());
        h.addReport(ReportType::R06, "a.R06", r6.build());
        const auto outcomes = h.decode();
        // One Decoded outcome for the report, however many rows it stages.
        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.first().kind, ReportOutcome::Kind::Decoded);
        QStringList codesStaged;
        for (const StagedRow &row : h.inputRows())
            codesStaged << row.accountCode;
        QCOMPARE(codesStaged, staged);

        // Without any date in the run: decoded and copied first, then a failure when there is
        // a row to stage.
        DecoderHarness fresh;
        fresh.addReport(ReportType::R06, "a.R06", r6.build());
        const auto first = fresh.decode();
        // With no date and an empty serial the copy name has the blank year and zero fields.
        const QString copy = QStringLiteral("-   0-00-00-00-00-00.R06");
        QCOMPARE(first.first(), decoded(ReportType::R06, QString(), copy));
        QVERIFY(fresh.hasFile(copy));
        // The Failure outcome is added only when at least one row would be staged.
        QCOMPARE(first.size(), decodedWithoutDate ? 1 : 2);
        if (!decodedWithoutDate)
            QCOMPARE(first.last().kind, ReportOutcome::Kind::Failure);
        // After the failure no row at all is staged, even when the report had three good entries.
        QVERIFY(fresh.inputRows().isEmpty());
    }

    // Two ".R06" of one device in one run leave one row per code, with the later values; the
    // columns the report does not list keep what they had.
    void r06UpdatesItsRows()
    {
        DecoderHarness h;
        // An ".R07" row with the same key carries counters an ".R06" does not list.
        fx::R07Report r7;
        r7.header.serial = "";
        fx::R07Record rec;
        rec.name = "42";
        // Index 6 is FilingPrintsBW in R07Record's order, a column the .R06 does not list.
        rec.counters[6] = 600; // FilingPrintsBW
        rec.counters[0] = 1; // PrintsBW
        r7.records = {rec};
        h.addReport(ReportType::R04, "a.R04", fx::R04Report().build());
        h.addReport(ReportType::R07, "a.R07", r7.build());
        // Decoding the .R07 first stages a row for code 42.
        h.decode();

        // Code 43 gets one more print than 42 so the two rows can be told apart.
        auto r6With = [](quint32 prints) {
            fx::R06Report r6;
            r6.header.serial = "";
            fx::R06Entry a;
            a.code = "42";
            a.counters[0] = prints;
            fx::R06Entry b;
            b.code = "43";
            b.counters[0] = prints + 1;
            r6.entries = {a, b};
            return r6.build();
        };
        // Each .R06 comes in its own message of the same run, keeping the .R04's date.
        h.startMimeMessage();
        h.addReport(ReportType::R06, "b.R06", r6With(100));
        h.decode();
        h.startMimeMessage();
        h.addReport(ReportType::R06, "c.R06", r6With(200));
        h.decode();

        const auto rows = h.inputRows();
        // Unlike .R01 and .R07 rows, an .R06 updates the row with its code: 42 is the .R07's row
        // with PrintsBW replaced, and 43 was added by the first .R06 and updated by the second.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].accountCode, QStringLiteral("42"));
        QCOMPARE(rows[0].value(Counter::PrintsBW), 200);
        QCOMPARE(rows[0].value(Counter::FilingPrintsBW), 600);
        QCOMPARE(rows[1].accountCode, QStringLiteral("43"));
        QCOMPARE(rows[1].value(Counter::PrintsBW), 201);
    }

    // An .R08 gives the machine row, each counter word at its own offset from 76 to 168.
    void r08DeviceRow()
    {
        DecoderHarness h;
        h.addText("d.R00", fx::textAttachment("Dev", "Loc", "S8", "MC"));
        fx::R08Report r8;
        r8.header.serial = "S8";
        r8.header.model = "M8";
        r8.date = fx::packedDate(0, 1, 2, 3, 4, 5);
        for (int off = 76; off <= 168; off += 4)
            r8.counters.append({off, quint32(off)});
        // Set again after the loop, 116 and 120 end as 7FFFFFFF and 2; FaxPrint is their sum,
        // 2147483649, which wraps in 32 bits to -2147483647.
        r8.counters.append({116, 0x7FFFFFFF}); // the two fax prints wrap
        r8.counters.append({120, 2});
        // Counters outside the table are not read.
        QByteArray bytes = r8.build();
        // 128 and 132 lie inside 76 to 168 but map to no counter, and 172 lies past the table; the
        // 999s must show in no column, while the copy compared below includes them.
        fx::put32(bytes, 128, 999);
        fx::put32(bytes, 132, 999);
        fx::put32(bytes, 172, 999);
        h.addReport(ReportType::R08, "d.R08", bytes);
        // Cleared first, so the check below shows the .R08 does not set it.
        h.flag.set(false);

        const QString copy = QStringLiteral("S8-2000-01-02-03-04-05.R08");
        QCOMPARE(h.decode(), QList<ReportOutcome>{decoded(ReportType::R08, "d.R00", copy)});
        QCOMPARE(h.fileBytes(copy), bytes);
        // A matching ".R08" leaves the flag as it was.
        QVERIFY(!h.flag.value());
        QCOMPARE(h.machineRows().size(), 1);
        const StagedRow m = h.machineRows().first();
        // The .R08's own date is used: year 00 is 2000.
        QCOMPARE(m.readingDate, QDateTime(QDate(2000, 1, 2), QTime(3, 4, 5), Qt::UTC));
        QCOMPARE(m.modelName, QStringLiteral("M8"));
        QCOMPARE(m.deviceName, QStringLiteral("Dev"));
        // FaxSent is the sum of the words at 160 and 164.
        QVERIFY(hasCounters(m,
                            {{Counter::CopiesBW, 76},
                             {Counter::CopiesTwoColour, 80},
                             {Counter::CopiesSingleColour, 84},
                             {Counter::CopiesColour, 88},
                             {Counter::PrintsBW, 92},
                             {Counter::PrintsColour, 96},
                             {Counter::FilingPrintsBW, 100},
                             {Counter::FilingPrintsTwoColour, 104},
                             {Counter::FilingPrintsSingleColour, 108},
                             {Counter::FilingPrintsColour, 112},
                             {Counter::IFaxPrint, 124},
                             {Counter::OtherPrintsBW, 136},
                             {Counter::OtherPrintsColour, 140},
                             {Counter::ScanBW, 144},
                             {Counter::ScanTwoColour, 148},
                             {Counter::ScanSingleColour, 152},
                             {Counter::ScanColour, 156},
                             {Counter::IFaxSent, 168},
                             {Counter::FaxPrint, -2147483647LL},
                             {Counter::FaxSent, 160 + 164}}));

        // The flag stays true as well.
        h.startMessage();
        h.addText("d.R00", fx::textAttachment("Dev", "Loc", "S8", "MC"));
        h.reports.add(ReportType::R08, "d.R08");
        h.flag.set(true);
        h.decode();
        QVERIFY(h.flag.value());
    }

    // A mismatching ".R08" stages nothing but still sets the run's date.
    void r08Mismatch()
    {
        DecoderHarness h;
        h.addText("d.R00", fx::textAttachment("Dev", "Loc", "OTHER", "MC"));
        fx::R08Report r8;
        r8.header.serial = "S8";
        r8.date = fx::packedDate(10, 10, 10, 10, 10, 10);
        h.addReport(ReportType::R08, "d.R08", r8.build());
        h.flag.set(true);
        QCOMPARE(h.decode(), QList<ReportOutcome>());
        // A mismatching .R08 clears the flag that was set true.
        QVERIFY(!h.flag.value());
        QCOMPARE(h.details, DeviceDetails());
        QVERIFY(h.machineRows().isEmpty());
        // Two files: the text and .R08 attachments, and no copy.
        QCOMPARE(h.fileCount(), 2);
        // The .R08's date still becomes the run's date, with year 10 read as 2010.
        QCOMPARE(h.state.readingDate.dateTime(), QDateTime(QDate(2010, 10, 10), QTime(10, 10, 10), Qt::UTC));
    }

    // The four ".R07" layouts, chosen by the version word (and the word at 712 for version 8).
    void r07Layouts_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("otherVersion");
        QTest::addColumn<int>("size");
        // Each size is what R07Report::build writes for the layout; the decoder must copy that
        // many bytes and no more.
        QTest::newRow("version 8, 361-byte records") << int(fx::R07Layout::Version8Short) << 0 << 181214;
        QTest::newRow("version 8, 377-byte records") << int(fx::R07Layout::Version8Long) << 0 << 189214;
        QTest::newRow("version 20") << int(fx::R07Layout::Version20) << 0 << 190198;
        QTest::newRow("version 0") << int(fx::R07Layout::Other) << 0 << 191018;
        // Any version word but 8 and 20, including 0, FFFF and 9, selects the newest layout.
        QTest::newRow("version FFFF") << int(fx::R07Layout::Other) << 0xFFFF << 191018;
        QTest::newRow("version 9") << int(fx::R07Layout::Other) << 9 << 191018;
    }
    void r07Layouts()
    {
        QFETCH(int, layout);
        QFETCH(int, otherVersion);
        QFETCH(int, size);

        fx::R07Report r7;
        r7.header.serial = "N7";
        r7.header.model = "BP-50";
        r7.layout = fx::R07Layout(layout);
        r7.otherVersion = quint16(otherVersion);
        fx::R07Record a;
        // The blanks around the name are trimmed in the staged code.
        a.name = "  Alice Smith  ";
        for (int c = 0; c < 24; ++c)
            a.counters[std::size_t(c)] = quint32(100 + c);
        // Coverage words follow the SwapWord rule: FFFF reads 0, FFFE stays 65534.
        a.coverage = {0xFFFF, 0xFFFE, 7, 0};
        fx::R07Record blank;
        // A name of blanks only trims to nothing, so this record stages no row.
        blank.name = QByteArray(255, ' ');
        fx::R07Record last;
        // A name of the full 255 bytes is kept whole, and its all-ones PrintsBW reads 0.
        last.name = QByteArray(255, 'Z'); // the whole width
        last.counters[0] = 0xFFFFFFFF;
        fx::R07Record padded;
        // Trimming removes the NULs in front and the cut at the inner NUL drops "old name",
        // leaving "Bob".
        padded.name = QByteArray("\0\0Bob\0old name", 15); // NULs in front, then a NUL inside
        r7.records = {a, blank, last, padded};
        QByteArray bytes = r7.build();
        QCOMPARE(bytes.size(), size);
        // A longer file is read and copied only as far as its layout goes.
        bytes += QByteArray(5000, '\x55');

        DecoderHarness h;
        h.addText("n.R00", fx::textAttachment("Dev7", "L7", "N7", "C7"));
        // R07Report has no date field; this matching .R08 comes first, gives the run March 7 and
        // yields the first of the two outcomes.
        h.addReport(ReportType::R08, "n.R08", [] {
            fx::R08Report r8;
            r8.header.serial = "N7";
            return r8.build();
        }());
        h.addReport(ReportType::R07, "n.R07", bytes);
        const QString copy7 = "N7-" + March7Part + ".R07";
        const auto outcomes = h.decode();
        QCOMPARE(outcomes.size(), 2);
        QCOMPARE(outcomes.last(), decoded(ReportType::R07, "n.R00", copy7));
        // The copy ends where the layout ends; the 5000 extra bytes are left out.
        QCOMPARE(h.fileBytes(copy7), bytes.left(size));

        const auto rows = h.inputRows();
        QCOMPARE(rows.size(), 3); // the blank record leaves no gap
        QCOMPARE(rows[0].accountCode, QStringLiteral("Alice Smith"));
        QCOMPARE(rows[0].readingDate, March7);
        QCOMPARE(rows[0].modelName, QStringLiteral("BP-50"));
        QCOMPARE(rows[0].deviceName, QStringLiteral("Dev7"));
        // CurrentReadingBW is PrintsBW + CopiesBW; CurrentReadingColour adds PrintsColour and the
        // three colour copy counters.
        QVERIFY(hasCounters(rows[0],
                            {{Counter::PrintsBW, 100},
                             {Counter::PrintsColour, 101},
                             {Counter::CopiesBW, 102},
                             {Counter::CopiesTwoColour, 103},
                             {Counter::CopiesSingleColour, 104},
                             {Counter::CopiesColour, 105},
                             {Counter::FilingPrintsBW, 106},
                             {Counter::FilingPrintsTwoColour, 107},
                             {Counter::FilingPrintsSingleColour, 108},
                             {Counter::FilingPrintsColour, 109},
                             {Counter::OtherPrintsBW, 110},
                             {Counter::OtherPrintsColour, 111},
                             {Counter::ScanBW, 112},
                             {Counter::ScanTwoColour, 113},
                             {Counter::ScanSingleColour, 114},
                             {Counter::ScanColour, 115},
                             {Counter::Line1Fax, 116},
                             {Counter::Line2Fax, 117},
                             {Counter::IFaxSend, 118},
                             {Counter::IPFaxSend, 119},
                             {Counter::TotalPagesBW, 120},
                             {Counter::TotalPagesTwoColour, 121},
                             {Counter::TotalPagesSingleColour, 122},
                             {Counter::TotalPagesColour, 123},
                             {Counter::CoverageBlack, 0},
                             {Counter::CoverageCyan, 65534},
                             {Counter::CoverageMagenta, 7},
                             {Counter::CoverageYellow, 0},
                             {Counter::CurrentReadingBW, 100 + 102},
                             {Counter::CurrentReadingColour, 101 + 105 + 104 + 103}}));
        QCOMPARE(rows[1].accountCode, QString(255, QLatin1Char('Z')));
        QCOMPARE(rows[1].value(Counter::PrintsBW), 0);
        QCOMPARE(rows[2].accountCode, QStringLiteral("Bob"));
    }

    // The record count: record 1 is always examined; no more than 500 records exist.
    void r07RecordCount_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("staged");
        QTest::newRow("count 0 still reads record 1") << 3 << 0 << 1;
        QTest::newRow("count below records") << 5 << 2 << 2;
        QTest::newRow("count equals records") << 5 << 5 << 5;
        // FFFF is the all-ones word, read as 0, so it acts like count 0.
        QTest::newRow("count FFFF reads as 0") << 3 << 0xFFFF << 1;
        // A count above 500 is capped at the 500 records a file holds.
        QTest::newRow("count above 500") << 500 << 600 << 500;
        QTest::newRow("count 500") << 500 << 500 << 500;
    }
    void r07RecordCount()
    {
        QFETCH(int, records);
        QFETCH(int, count);
        QFETCH(int, staged);
        fx::R07Report r7;
        r7.header.serial = "";
        r7.count = count;
        for (int i = 0; i < records; ++i) {
            fx::R07Record r;
            r.name = "u" + QByteArray::number(i);
            r7.records.append(r);
        }
        DecoderHarness h;
        h.addReport(ReportType::R04, "a.R04", fx::R04Report().build());
        h.addReport(ReportType::R07, "a.R07", r7.build());
        h.decode();
        QCOMPARE(h.inputRows().size(), staged);
        // Records are staged in file order, so the last row is "u" followed by staged - 1.
        QCOMPARE(h.inputRows().last().accountCode, "u" + QString::number(staged - 1));
    }

    // A name beginning with the byte FF marks an unused record in the newest layout only.
    void r07FFNames_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QStringList>("staged");
        // Layouts that keep the record stage its trimmed name, with FF read as Latin-1.
        const QString ffName = QString(QChar(0xFF)) + QStringLiteral("abc");
        QTest::newRow("newest layout skips") << int(fx::R07Layout::Other) << QStringList{"a", "b"};
        QTest::newRow("version 20 keeps") << int(fx::R07Layout::Version20) << QStringList{"a", ffName, "b"};
        QTest::newRow("version 8 keeps") << int(fx::R07Layout::Version8Short) << QStringList{"a", ffName, "b"};
    }
    void r07FFNames()
    {
        QFETCH(int, layout);
        QFETCH(QStringList, staged);
        fx::R07Report r7;
        r7.header.serial = "";
        r7.layout = fx::R07Layout(layout);
        for (const QByteArray &n : {QByteArray("a"),
                                    QByteArray(" \xFF"
                                               "abc"),
                                    QByteArray("b")}) {
            fx::R07Record r;
            r.name = n;
            r7.records.append(r);
        }
        DecoderHarness h;
        h.addReport(ReportType::R04, "a.R04", fx::R04Report().build());
        h.addReport(ReportType::R07, "a.R07", r7.build());
        h.decode();
        QStringList names;
        for (const StagedRow &row : h.inputRows())
            names << row.accountCode;
        QCOMPARE(names, staged);
    }

    // Two ".R01" or ".R07" reports of a device leave two rows per account code.
    void r01AndR07RowsAccumulate()
    {
        DecoderHarness h;
        fx::R01Report r = r01("");
        r.entries = {{"00001", 1}};
        fx::R07Report r7;
        r7.header.serial = "";
        fx::R07Record rec;
        rec.name = "bob";
        r7.records = {rec};
        for (int i = 0; i < 2; ++i) {
            // Each pass is its own message of the same run.
            h.startMimeMessage();
            h.addReport(ReportType::R01, "a.R01", r.build());
            h.addReport(ReportType::R07, "a.R07", r7.build());
            h.decode();
        }
        // Both report types append: two passes of one row from each type give four rows, in decode
        // order.
        QCOMPARE(h.inputRows().size(), 4);
        QCOMPARE(h.inputRows()[0].accountCode, QStringLiteral("00001"));
        // Row 2 repeats the .R01 code, so the second pass added rows instead of updating the
        // first.
        QCOMPARE(h.inputRows()[2].accountCode, QStringLiteral("00001"));
    }
};

QTEST_GUILESS_MAIN(tst_MeterLayouts)
#include "tst_meterlayouts.moc"

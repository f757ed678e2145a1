// The decoder over whole messages: order and outcomes, failures, serial checks, the text
// attachment, and what a collection run carries from one message to the next.

#include "DecoderHarness.h"
#include "MeterFixtures.h"

#include "core/meter/MeterError.h"
#include "core/meter/TextAttachment.h"

#include <QDir>
#include <QFileInfo>

using namespace quelt::test::meter;
namespace fx = quelt::test::meter;

namespace {

const QString March7Part = QStringLiteral("2009-03-07-14-05-09");

QByteArray r01Bytes(const QByteArray &serial, QList<QPair<QByteArray, std::uint32_t>> entries = {{"00001", 5}},
                    fx::Bytes6 date = fx::packedDate(9, 3, 7, 14, 5, 9))
{
    fx::R01Report r;
    r.header.serial = serial;
    r.entries = entries;
    r.date = date;
    return r.build();
}

QByteArray r06Bytes(const QByteArray &serial)
{
    fx::R06Report r;
    r.header.serial = serial;
    fx::R06Entry e;
    e.code = "100";
    e.counters[0] = 1;
    r.entries = {e};
    return r.build();
}

QByteArray r07Bytes(const QByteArray &serial)
{
    fx::R07Report r;
    r.header.serial = serial;
    fx::R07Record rec;
    rec.name = "user";
    r.records = {rec};
    return r.build();
}

QByteArray r08Bytes(const QByteArray &serial, fx::Bytes6 date = fx::packedDate(9, 3, 7, 14, 5, 9))
{
    fx::R08Report r;
    r.header.serial = serial;
    r.date = date;
    return r.build();
}

QByteArray r04Bytes(fx::Bytes6 date = fx::packedDate(9, 3, 7, 14, 5, 9))
{
    fx::R04Report r;
    r.date = date;
    return r.build();
}

QList<ReportOutcome::Kind> kinds(const QList<ReportOutcome> &outcomes)
{
    QList<ReportOutcome::Kind> k;
    for (const auto &o : outcomes)
        k << o.kind;
    return k;
}

QList<ReportType> types(const QList<ReportOutcome> &outcomes)
{
    QList<ReportType> t;
    for (const auto &o : outcomes)
        t << o.type;
    return t;
}

} // namespace

class tst_MeterRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A whole message: reports in the order R01, R04, R06, R08, R07, whatever the order of flags.
    void decodeOrder()
    {
        DecoderHarness h;
        h.addText("m.R00", fx::textAttachment("D", "L", "S1", "C"));
        h.addReport(ReportType::R07, "m.R07", r07Bytes("S1"));
        h.addReport(ReportType::R08, "m.R08", r08Bytes("S1"));
        h.addReport(ReportType::R06, "m.R06", r06Bytes("S1"));
        h.addReport(ReportType::R04, "m.R04", r04Bytes());
        h.addReport(ReportType::R01, "m.R01", r01Bytes("S1"));
        const auto outcomes = h.decode();
        const QString base = "S1-" + March7Part;
        QCOMPARE(outcomes,
                 (QList<ReportOutcome>{decoded(ReportType::R01, "m.R01", base + ".R01"),
                                       decoded(ReportType::R06, "m.R00", base + ".R06"),
                                       decoded(ReportType::R08, "m.R00", base + ".R08"),
                                       decoded(ReportType::R07, "m.R00", base + ".R07")}));
        QCOMPARE(h.machineRows().size(), 2);
        QCOMPARE(h.inputRows().size(), 3);
        QVERIFY(h.flag.value());
        // The rows are committed when the message is done.
        QVERIFY(h.staging.commits() >= 1);
        for (const char *ext : {".R01", ".R06", ".R07", ".R08"})
            QVERIFY(h.hasFile(base + ext));
        QVERIFY(!h.hasFile(base + ".R04"));
    }

    // A link planted under a copy's name is neither followed nor replaced: the copy takes the next
    // numbered name, and what the link points to stays as it was.
    void aLinkUnderTheCopysNameIsNotFollowed()
    {
        DecoderHarness h;
        QTemporaryDir outside;
        const QString precious = outside.filePath(QStringLiteral("precious"));
        QFile file(precious);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
        file.close();
        const QString copy = "S1-" + March7Part + ".R01";
        QVERIFY(QFile::link(precious, h.dir.filePath(copy)));

        h.addReport(ReportType::R01, "m.R01", r01Bytes("S1"));
        const QString numbered = "S1-" + March7Part + "_2.R01";
        QCOMPARE(h.decode(), QList<ReportOutcome>{decoded(ReportType::R01, "m.R01", numbered)});
        QVERIFY(QFileInfo(h.dir.filePath(copy)).isSymLink());
        QCOMPARE(h.fileBytes(numbered), r01Bytes("S1"));
        QFile kept(precious);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep me"));
    }

    // Reports of one device with one reading date but other counters, in one run: each copy gets
    // a name of its own; a report equal to one saved before is that copy.
    void everyCopyGetsANameOfItsOwn()
    {
        DecoderHarness h;
        const QString base = "S1-" + March7Part;
        const QList<QByteArray> reports{r01Bytes("S1", {{"00001", 5}}), r01Bytes("S1", {{"00001", 9}}),
                                        r01Bytes("S1", {{"00001", 5}})};
        const QStringList expected{base + ".R01", base + "_2.R01", base + ".R01"};
        for (int i = 0; i < reports.size(); ++i) {
            h.startMimeMessage();
            h.addText("t.R00", fx::textAttachment("D", "L", "S1", "C"));
            h.addReport(ReportType::R01, "m.R01", reports[i]);
            QCOMPARE(h.decode(), QList<ReportOutcome>{decoded(ReportType::R01, "m.R01", expected[i])});
        }
        QCOMPARE(h.fileBytes(expected[0]), reports[0]);
        QCOMPARE(h.fileBytes(expected[1]), reports[1]);
        QCOMPARE(h.fileCount(), 4); // the two copies, t.R00 and m.R01
    }

    // A flagged type without a file is missing; the others go on.
    void missingReports()
    {
        DecoderHarness h;
        for (ReportType t : DecodeOrder)
            h.reports[t].found = true;
        h.addReport(ReportType::R04, "m.R04", r04Bytes());
        const auto outcomes = h.decode();
        QCOMPARE(types(outcomes),
                 (QList<ReportType>{ReportType::R01, ReportType::R06, ReportType::R08, ReportType::R07}));
        QCOMPARE(kinds(outcomes), QList<ReportOutcome::Kind>(4, ReportOutcome::Kind::Missing));
        QVERIFY(h.state.readingDate.known);
    }

    // The collection's log line ends with the failure's text.
    void logErrorTexts()
    {
        QCOMPARE(logErrorText(missing(ReportType::R04)), QStringLiteral(", ERROR: R04 missing."));
        QCOMPARE(logErrorText(conversionFailure(ReportType::R08)), QStringLiteral(", ERROR: R08 data."));
        QCOMPARE(logErrorText(decoded(ReportType::R01, "a", "b")), QString());
    }

    // A flag left over from an earlier message yields missing for a message without that file.
    void staleFlagIsMissing()
    {
        DecoderHarness h;
        h.addReport(ReportType::R07, "a.R07", r07Bytes(""));
        h.addReport(ReportType::R04, "a.R04", r04Bytes());
        h.decode();
        h.startMessage(); // not MIME: the flags stay
        QCOMPARE(h.decode(), (QList<ReportOutcome>{missing(ReportType::R04), missing(ReportType::R07)}));
    }

    // Reading dates that are no date end the report with a conversion failure: nothing of it is
    // staged or copied, and the run's date stays. ".R08" checks its date before its serial number.
    void conversionFailures_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("bytes");
        const fx::Bytes6 month13 = {0x09, 0x13, 0x07, 0x14, 0x05, 0x09};
        QTest::newRow("R01 month 13") << int(ReportType::R01) << r01Bytes("S1", {{"00001", 1}}, month13);
        QTest::newRow("R04 month 13") << int(ReportType::R04) << r04Bytes(month13);
        QTest::newRow("R08 month 13, other serial") << int(ReportType::R08) << r08Bytes("OTHER", month13);
        QTest::newRow("R08 31 April") << int(ReportType::R08) << r08Bytes("S1", fx::packedDate(9, 4, 31, 0, 0, 0));
        QTest::newRow("R01 truncated before its date") << int(ReportType::R01) << r01Bytes("S1").left(236);
        QTest::newRow("R04 empty file") << int(ReportType::R04) << QByteArray();
    }
    void conversionFailures()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, bytes);
        DecoderHarness h;
        h.addReport(ReportType::R04, "a.R04", r04Bytes(fx::packedDate(1, 1, 1, 1, 1, 1)));
        h.decode();
        const ReadingDate before = h.state.readingDate;

        h.startMimeMessage();
        h.addText("b.R00", fx::textAttachment("D", "L", "S1", "C"));
        const DeviceDetails details = h.details;
        h.addReport(ReportType(type), "b.bad", bytes);
        QCOMPARE(h.decode(), QList<ReportOutcome>{conversionFailure(ReportType(type))});
        QVERIFY(h.machineRows().isEmpty());
        QVERIFY(h.inputRows().isEmpty());
        QCOMPARE(h.fileCount(), 3); // a.R04, b.R00, b.bad: no copy
        QCOMPARE(h.state.readingDate, before);
        QCOMPARE(h.details, details);
        QVERIFY(!h.flag.value());
    }

    // A report file that cannot be read fails with the system's text; the next report follows.
    // ".R01" and ".R04" are named by their own file, the others by the text attachment.
    void unreadableReports()
    {
        DecoderHarness h;
        h.addText("t.R00", fx::textAttachment("D", "L", "S1", "C"));
        h.reports.add(ReportType::R01, "gone.R01");
        h.reports.add(ReportType::R06, "gone.R06");
        h.addReport(ReportType::R08, "m.R08", r08Bytes("S1"));
        const auto outcomes = h.decode();
        QCOMPARE(kinds(outcomes),
                 (QList<ReportOutcome::Kind>{ReportOutcome::Kind::Failure, ReportOutcome::Kind::Failure,
                                             ReportOutcome::Kind::Decoded}));
        QCOMPARE(outcomes[0].attachmentName, QStringLiteral("gone.R01"));
        QCOMPARE(outcomes[1].attachmentName, QStringLiteral("t.R00"));
        QVERIFY(!outcomes[0].errorText.isEmpty());
        QCOMPARE(h.machineRows().size(), 1);
    }

    // Outside names never choose a path: not the attachment's, not the serial number's.
    void namesStayInTheFolder()
    {
        QTemporaryDir outer;
        const QString inner = outer.filePath("temp");
        QVERIFY(QDir().mkpath(inner));
        QFile secret(outer.filePath("x.R01"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write(r01Bytes(""));
        secret.close();

        MemoryStagingWriter staging;
        DirectoryReportFolder folder(inner);
        SerialNumberMatched flag;
        MeterFetchState state(flag);
        MeterDecoder decoder(state, staging, folder, 1);
        DeviceDetails details;
        MessageReports reports;
        reports.add(ReportType::R01, "../x.R01");
        auto outcomes = decoder.decodeReports(reports, details);
        QCOMPARE(kinds(outcomes), QList<ReportOutcome::Kind>{ReportOutcome::Kind::Failure});
        QVERIFY(staging.machineInputData().isEmpty());

        // A serial number made of separators and dots gives a plain copy name in the folder;
        // the database keeps the serial number as the report has it.
        QFile report(QDir(inner).filePath("r.R01"));
        QVERIFY(report.open(QIODevice::WriteOnly));
        report.write(r01Bytes("..\\../..\\x/CON"));
        report.close();
        reports.clearFlags();
        reports.add(ReportType::R01, "r.R01");
        details.serialNumber = QStringLiteral("..\\../..\\x/CON");
        outcomes = decoder.decodeReports(reports, details);
        QCOMPARE(outcomes.size(), 1);
        const QString copy = outcomes.first().copyName;
        QCOMPARE(copy, "______x_CON-" + March7Part + ".R01");
        QVERIFY(QFile::exists(QDir(inner).filePath(copy)));
        QCOMPARE(QDir(inner).entryList(QDir::Files).size(), 2);
        QCOMPARE(QDir(outer.path()).entryList(QDir::Files), QStringList{"x.R01"});
        QCOMPARE(staging.machineInputData().first().row.serialNumber, QStringLiteral("..\\../..\\x/CON"));
        QVERIFY(flag.value());
    }

    // A copy that cannot be written is reported after the decoded outcome; the report goes on.
    void copyFailures_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("inputRows");
        QTest::addColumn<int>("machineRows");
        QTest::newRow("R01") << int(ReportType::R01) << 1 << 1;
        QTest::newRow("R06") << int(ReportType::R06) << 1 << 0;
        QTest::newRow("R07") << int(ReportType::R07) << 1 << 0;
        QTest::newRow("R08") << int(ReportType::R08) << 0 << 1;
    }
    void copyFailures()
    {
        QFETCH(int, type);
        QFETCH(int, inputRows);
        QFETCH(int, machineRows);
        const auto t = ReportType(type);
        QByteArray bytes;
        switch (t) {
        case ReportType::R01:
            bytes = r01Bytes("S1");
            break;
        case ReportType::R06:
            bytes = r06Bytes("S1");
            break;
        case ReportType::R07:
            bytes = r07Bytes("S1");
            break;
        case ReportType::R08:
            bytes = r08Bytes("S1");
            break;
        case ReportType::R04:
            break;
        }
        DecoderHarness h;
        h.addText("t.R00", fx::textAttachment("D", "L", "S1", "C"));
        h.addReport(ReportType::R04, "m.R04", r04Bytes());
        h.addReport(t, "m" + reportExtension(t), bytes);
        const QString copy = "S1-" + March7Part + reportExtension(t);
        h.folder.copiesFail = true;

        QList<int> commitsAtOutcome;
        QList<ReportOutcome> outcomes;
        h.decoder.decodeReports(h.reports, h.details, [&](const ReportOutcome &o) {
            outcomes << o;
            commitsAtOutcome << h.staging.commits();
        });
        QCOMPARE(kinds(outcomes),
                 (QList<ReportOutcome::Kind>{ReportOutcome::Kind::Decoded, ReportOutcome::Kind::CopyFailed}));
        QCOMPARE(outcomes[1].copyName, copy);
        QVERIFY(!outcomes[1].errorText.isEmpty());
        QCOMPARE(h.inputRows().size(), inputRows);
        QCOMPARE(h.machineRows().size(), machineRows);
        QCOMPARE(h.flag.value(), t != ReportType::R08); // a matching ".R08" writes no flag
        // What was staged before a failure is committed before the caller hears of it.
        QVERIFY(commitsAtOutcome[1] > commitsAtOutcome[0]);
    }

    // A row the staging refuses ends its report; rows before it stay and the next report follows.
    void stagingFailure()
    {
        DecoderHarness h;
        h.addText("t.R00", fx::textAttachment("D", "L", "S1", "C"));
        h.addReport(ReportType::R01, "m.R01", r01Bytes("S1", {{"1", 1}, {"2", 2}, {"3", 3}}));
        h.addReport(ReportType::R08, "m.R08", r08Bytes("S1"));
        h.staging.failWriteNumber(3); // machine row, account 1, then account 2 fails
        const auto outcomes = h.decode();
        QCOMPARE(kinds(outcomes),
                 (QList<ReportOutcome::Kind>{ReportOutcome::Kind::Decoded, ReportOutcome::Kind::Failure,
                                             ReportOutcome::Kind::Decoded}));
        QCOMPARE(outcomes[1].type, ReportType::R01);
        QCOMPARE(outcomes[1].attachmentName, QStringLiteral("m.R01"));
        QCOMPARE(outcomes[1].errorText, QStringLiteral("write 3 refused"));
        QCOMPARE(h.inputRows().size(), 1);
        QCOMPARE(h.machineRows().size(), 2);

        // A device name wider than its column is refused the same way.
        DecoderHarness wide;
        wide.addText("t.R00", fx::textAttachment(QByteArray(51, 'n'), "L", "S1", "C"));
        wide.addReport(ReportType::R08, "m.R08", r08Bytes("S1"));
        const auto refused = wide.decode();
        QCOMPARE(kinds(refused), QList<ReportOutcome::Kind>{ReportOutcome::Kind::Failure});
        QCOMPARE(refused.first().attachmentName, QStringLiteral("t.R00"));
    }

    // An exception from the caller's handler ends the message and reaches the caller, with the
    // rows staged so far committed.
    void handlerExceptionReachesTheCaller()
    {
        DecoderHarness h;
        h.addReport(ReportType::R01, "m.R01", r01Bytes(""));
        h.addReport(ReportType::R08, "m.R08", r08Bytes(""));
        bool thrown = false;
        try {
            h.decoder.decodeReports(h.reports, h.details,
                                    [](const ReportOutcome &) { throw std::runtime_error("log file not writable"); });
        } catch (const std::runtime_error &e) {
            thrown = QByteArray(e.what()) == "log file not writable";
        }
        QVERIFY(thrown);
        QCOMPARE(h.machineRows().size(), 1); // the R01 device row, staged before its outcome
        QVERIFY(h.inputRows().isEmpty());
        QVERIFY(h.staging.commits() >= 1);
    }

    // Serial checks when the message names no device, or another one.
    void serialChecks_data()
    {
        QTest::addColumn<QByteArray>("textSerial"); // "-": no text attachment
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("reportSerial");
        QTest::addColumn<bool>("staged");
        QTest::addColumn<bool>("flagBefore");
        QTest::addColumn<bool>("flagAfter");
        QTest::newRow("R06 without text")
            << QByteArray("-") << int(ReportType::R06) << QByteArray("S1") << false << true << false;
        QTest::newRow("R07 without text")
            << QByteArray("-") << int(ReportType::R07) << QByteArray("S1") << false << true << false;
        QTest::newRow("R08 without text")
            << QByteArray("-") << int(ReportType::R08) << QByteArray("S1") << false << true << false;
        QTest::newRow("R01 without text")
            << QByteArray("-") << int(ReportType::R01) << QByteArray("S1") << true << true << false;
        QTest::newRow("R06 both empty") << QByteArray("-") << int(ReportType::R06) << QByteArray("") << true << false
                                        << true;
        QTest::newRow("R07 both empty") << QByteArray("-") << int(ReportType::R07) << QByteArray("") << true << false
                                        << true;
        QTest::newRow("R08 both empty keeps false")
            << QByteArray("-") << int(ReportType::R08) << QByteArray("") << true << false << false;
        QTest::newRow("R08 match keeps true")
            << QByteArray("S1") << int(ReportType::R08) << QByteArray("S1") << true << true << true;
        QTest::newRow("R06 case differs")
            << QByteArray("s1") << int(ReportType::R06) << QByteArray("S1") << false << true << false;
        QTest::newRow("R07 match") << QByteArray("S1") << int(ReportType::R07) << QByteArray("S1") << true << false
                                   << true;
    }
    void serialChecks()
    {
        QFETCH(QByteArray, textSerial);
        QFETCH(int, type);
        QFETCH(QByteArray, reportSerial);
        QFETCH(bool, staged);
        QFETCH(bool, flagBefore);
        QFETCH(bool, flagAfter);
        const auto t = ReportType(type);
        DecoderHarness h;
        h.addReport(ReportType::R04, "m.R04", r04Bytes());
        if (textSerial != "-")
            h.addText("t.R00", fx::textAttachment("D", "L", textSerial, "C"));
        QByteArray bytes;
        switch (t) {
        case ReportType::R01:
            bytes = r01Bytes(reportSerial);
            break;
        case ReportType::R06:
            bytes = r06Bytes(reportSerial);
            break;
        case ReportType::R07:
            bytes = r07Bytes(reportSerial);
            break;
        case ReportType::R08:
            bytes = r08Bytes(reportSerial);
            break;
        case ReportType::R04:
            break;
        }
        h.addReport(t, "m" + reportExtension(t), bytes);
        h.flag.set(flagBefore);
        const auto outcomes = h.decode();
        QCOMPARE(outcomes.isEmpty(), !staged);
        QCOMPARE(h.inputRows().size() + h.machineRows().size() > 0, staged);
        QCOMPARE(h.flag.value(), flagAfter);
        if (!staged)
            QCOMPARE(h.details, DeviceDetails());
    }

    // An ".R01" of another device: its device row keeps the details, its copy is saved, its
    // account rows go in with empty details, and later reports compare with an empty serial.
    void r01Mismatch()
    {
        DecoderHarness h;
        h.addText("t.R00", fx::textAttachment("Dev", "Loc", "S1", "MC"));
        h.addReport(ReportType::R01, "m.R01", r01Bytes("S2", {{"1", 1}, {"2", 2}}));
        h.addReport(ReportType::R06, "m.R06", r06Bytes("S1"));
        h.flag.set(true);
        const auto outcomes = h.decode();
        QCOMPARE(outcomes, QList<ReportOutcome>{decoded(ReportType::R01, "m.R01", "S2-" + March7Part + ".R01")});
        QVERIFY(h.hasFile("S2-" + March7Part + ".R01"));
        QVERIFY(!h.flag.value());
        QCOMPARE(h.machineRows().first().deviceName, QStringLiteral("Dev"));
        QCOMPARE(h.inputRows().size(), 2);
        for (const StagedRow &row : h.inputRows()) {
            QCOMPARE(row.serialNumber, QStringLiteral("S2"));
            QVERIFY(row.deviceName.isEmpty() && row.location.isEmpty() && row.machineCode.isEmpty());
        }
        QCOMPARE(h.details, DeviceDetails());
    }

    // The flag is written by every check and never reset: the last writer wins.
    void flagFollowsTheLastCheck()
    {
        DecoderHarness h;
        h.addText("t.R00", fx::textAttachment("D", "L", "S1", "C"));
        h.addReport(ReportType::R01, "m.R01", r01Bytes("S1"));
        h.decode();
        QVERIFY(h.flag.value());
        h.startMimeMessage();
        h.addReport(ReportType::R06, "m.R06", r06Bytes("S1")); // no text attachment: mismatch
        h.decode();
        QVERIFY(!h.flag.value());
        h.startMimeMessage();
        h.addText("t.R00", fx::textAttachment("D", "L", "S1", "C"));
        h.addReport(ReportType::R08, "m.R08", r08Bytes("S1")); // a match that writes nothing
        h.decode();
        QVERIFY(!h.flag.value());
        h.startMimeMessage();
        h.decode(); // nothing to decode
        QVERIFY(!h.flag.value());
    }

    // What one collection run carries from message to message: the reading date and the name
    // of the text attachment read last.
    void carriedState()
    {
        DecoderHarness h;
        const auto d1 = fx::packedDate(9, 1, 1, 1, 1, 1);
        const auto d2 = fx::packedDate(9, 2, 2, 2, 2, 2);
        const auto d3 = fx::packedDate(9, 3, 3, 3, 3, 3);
        const auto d4 = fx::packedDate(9, 4, 4, 4, 4, 4);
        auto at = [](int m) { return QDateTime(QDate(2009, m, m), QTime(m, m, m), Qt::UTC); };

        // 1: a device with its text attachment and an ".R01".
        h.startMimeMessage();
        h.addText("one.R00", fx::textAttachment("D", "L", "S1", "C"));
        h.addReport(ReportType::R01, "one.R01", r01Bytes("S1", {{"1", 1}}, d1));
        h.decode();

        // 2: no text attachment, an ".R06" without a serial number: the date and the name of
        // message 1.
        h.startMimeMessage();
        h.addReport(ReportType::R06, "two.R06", r06Bytes(""));
        QCOMPARE(h.decode(), QList<ReportOutcome>{decoded(ReportType::R06, "one.R00", "-2009-01-01-01-01-01.R06")});
        QCOMPARE(h.inputRows().last().readingDate, at(1));

        // 3: an ".R08" is decoded after the ".R06" of its message, so the ".R06" keeps the older date.
        h.startMimeMessage();
        h.addText("three.R00", fx::textAttachment("D", "L", "", "C"));
        h.addReport(ReportType::R04, "three.R04", r04Bytes(d2));
        h.addReport(ReportType::R08, "three.R08", r08Bytes("", d3));
        h.addReport(ReportType::R06, "three.R06", r06Bytes(""));
        auto outcomes = h.decode();
        QCOMPARE(outcomes[0], decoded(ReportType::R06, "three.R00", "-2009-02-02-02-02-02.R06"));
        QCOMPARE(outcomes[1], decoded(ReportType::R08, "three.R00", "-2009-03-03-03-03-03.R08"));
        QCOMPARE(h.inputRows().last().readingDate, at(2));

        // 4: an ".R07" takes the date of its message's ".R08", even one of another device.
        h.startMimeMessage();
        h.addText("four.R00", fx::textAttachment("D", "L", "S9", "C"));
        h.addReport(ReportType::R08, "four.R08", r08Bytes("S8", d4));
        h.addReport(ReportType::R07, "four.R07", r07Bytes("")); // compares with the cleared serial
        outcomes = h.decode();
        QCOMPARE(outcomes, QList<ReportOutcome>{decoded(ReportType::R07, "four.R00", "-2009-04-04-04-04-04.R07")});
        QCOMPARE(h.inputRows().last().readingDate, at(4));
        QCOMPARE(h.inputRows().last().accountCode, QStringLiteral("user"));
    }

    void textAttachmentLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("deviceName");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("machineCode");
        QTest::newRow("plain") << fx::textAttachment("Copier", "Hall 2", "AB12", "MC1") << "Copier"
                               << "Hall 2"
                               << "AB12"
                               << "MC1";
        QTest::newRow("any case, value as written")
            << QByteArray("serial number:   ab12 \t\r\nDevice name:x\r\n") << "x"
            << ""
            << "ab12"
            << "";
        QTest::newRow("key after two blanks") << QByteArray("  DEVICE NAME: Printer\n") << "E: Printer"
                                              << ""
                                              << ""
                                              << "";
        QTest::newRow("key inside the line") << QByteArray("MY LOCATION: X\n") << ""
                                             << "ON: X"
                                             << ""
                                             << "";
        QTest::newRow("later line wins") << QByteArray("Location: A\nLocation: B\n") << ""
                                         << "B"
                                         << ""
                                         << "";
        QTest::newRow("later empty value wins") << QByteArray("Location: A\nLocation:\n") << ""
                                                << ""
                                                << ""
                                                << "";
        QTest::newRow("two keys in a line") << QByteArray("SERIAL NUMBER: S LOCATION: L\n") << ""
                                            << "MBER: S LOCATION: L"
                                            << "S LOCATION: L"
                                            << "";
        QTest::newRow("CR line ends") << QByteArray("Location: A\rMachine Code: M\r") << ""
                                      << "A"
                                      << ""
                                      << "M";
        QTest::newRow("no final line end") << QByteArray("Machine Code: M") << ""
                                           << ""
                                           << ""
                                           << "M";
        QTest::newRow("8-bit code page") << QByteArray("Location: K\xF6ln\r\n") << "" << QString::fromUtf8("Köln") << ""
                                         << "";
        QTest::newRow("8-bit typographic bytes") << QByteArray("Device Name: \x93Hall\x94 \x96 \x80\r\n")
                                                 << QString::fromUtf8("\u201CHall\u201D \u2013 \u20AC") << ""
                                                 << ""
                                                 << "";
        QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBFLocation: K\xC3\xB6ln\r\n") << ""
                                        << QString::fromUtf8("Köln") << ""
                                        << "";
        QTest::newRow("non-ASCII not upper-cased")
            << QByteArray("Location: \xE9t\xE9\n") << "" << QString::fromUtf8("été") << ""
            << "";
        QTest::newRow("star kept") << QByteArray("Serial Number: A*1\n") << ""
                                   << ""
                                   << "A*1"
                                   << "";
        QTest::newRow("empty") << QByteArray() << ""
                               << ""
                               << ""
                               << "";
    }
    void textAttachmentLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, deviceName);
        QFETCH(QString, location);
        QFETCH(QString, serial);
        QFETCH(QString, machineCode);
        DeviceDetails d;
        parseTextAttachment(text, d);
        QCOMPARE(d.deviceName, deviceName);
        QCOMPARE(d.location, location);
        QCOMPARE(d.serialNumber, serial);
        QCOMPARE(d.machineCode, machineCode);
    }

    // Reading through the decoder names the run's text attachment, also when the file is gone;
    // values read before stay.
    void textAttachmentFiles()
    {
        DecoderHarness h;
        h.addText("a.R00", fx::textAttachment("Dev", "Loc", "S1", "MC"));
        h.addText("b.RC0", QByteArray("Location: Other\n"));
        QCOMPARE(h.details.location, QStringLiteral("Other"));
        QCOMPARE(h.details.deviceName, QStringLiteral("Dev"));
        QVERIFY_THROWS_EXCEPTION(MeterError, h.decoder.readTextAttachment("gone.RC1", h.details));
        QCOMPARE(h.state.textAttachmentName, QStringLiteral("gone.RC1"));
        QCOMPARE(h.details.serialNumber, QStringLiteral("S1"));
    }
};

QTEST_GUILESS_MAIN(tst_MeterRun)
#include "tst_meterrun.moc"

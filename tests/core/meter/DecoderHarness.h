/*
 * Drives a MeterDecoder in tests the way the collection does. Attachment bytes are written into a
 * temporary directory, and that directory also serves as the report folder. Binary reports are
 * registered for a later decodeReports call, while text attachments are read into the device
 * details at once. Decoded rows land in an in-memory staging writer. Calls go startMessage or
 * startMimeMessage, then addReport or addText, then decode. Helpers then read back saved files and
 * staged rows, build expected outcomes and check counter assignments, and the QTest toString lets
 * QCOMPARE print outcomes.
 */
#pragma once

// One collection run of the decoder over a temporary folder, staging into memory.

#include "core/meter/MemoryStagingWriter.h"
#include "core/meter/MeterError.h"
#include "core/meter/MeterDecoder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <initializer_list>
#include <utility>

namespace quelt::test::meter {

using namespace quelt::meter;

inline constexpr int TestDepartment = 7;

// The temporary folder on disk, whose copies can be made to fail as on a full disk.
struct HarnessFolder : DirectoryReportFolder
{
    using DirectoryReportFolder::DirectoryReportFolder;
    // While copiesFail is set, this throws before anything is written, so tests can take the
    // decoder down its copy-failure path. Otherwise it saves through the directory folder.
    QString saveCopy(const QString &fileName, const QByteArray &bytes) override
    {
        if (copiesFail)
            throw MeterError(QStringLiteral("No space left on device"));
        return DirectoryReportFolder::saveCopy(fileName, bytes);
    }
    bool copiesFail = false;
};

struct DecoderHarness
{
    // Members are built in declaration order. The directory must exist before the folder takes its
    // path, and flag, state, staging and folder must exist before the decoder that is handed them.
    QTemporaryDir dir;
    HarnessFolder folder{dir.path()};
    MemoryStagingWriter staging;
    SerialNumberMatched flag;
    MeterFetchState state{flag};
    MeterDecoder decoder{state, staging, folder, TestDepartment};
    DeviceDetails details;
    MessageReports reports;

    // What the collection does when a message starts.
    void startMessage()
    {
        details.clear();
        reports.clearFileNames();
    }
    // The same for a MIME message whose attachments are examined.
    void startMimeMessage()
    {
        startMessage();
        reports.clearFlags();
    }

    // Writes under the temporary folder. The checks record a failed open or a short write in the
    // running test.
    void putFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    // Only registers the file for the next decode(), whereas addText has the decoder read its text
    // into details immediately.
    void addReport(ReportType type, const QString &name, const QByteArray &bytes)
    {
        putFile(name, bytes);
        reports.add(type, name);
    }
    void addText(const QString &name, const QByteArray &bytes)
    {
        putFile(name, bytes);
        decoder.readTextAttachment(name, details);
    }
    QList<ReportOutcome> decode() { return decoder.decodeReports(reports, details); }

    // A file that cannot be opened gives an empty array, the same as an empty file.
    QByteArray fileBytes(const QString &name) const
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool hasFile(const QString &name) const { return QFile::exists(dir.filePath(name)); }
    // Counts regular files only, so written attachments and saved copies both count.
    int fileCount() const { return int(QDir(dir.path()).entryList(QDir::Files).size()); }

    // Strips the staging records down to their rows, so tests compare rows alone.
    QList<StagedRow> inputRows() const
    {
        QList<StagedRow> rows;
        for (const auto &s : staging.inputData())
            rows.append(s.row);
        return rows;
    }
    QList<StagedRow> machineRows() const
    {
        QList<StagedRow> rows;
        for (const auto &s : staging.machineInputData())
            rows.append(s.row);
        return rows;
    }
};

// Expected outcomes for comparison, with the fields not passed left empty.
inline ReportOutcome decoded(ReportType t, const QString &attachment, const QString &copy)
{
    return {ReportOutcome::Kind::Decoded, t, attachment, copy, {}};
}
inline ReportOutcome missing(ReportType t)
{
    return {ReportOutcome::Kind::Missing, t, {}, {}, {}};
}
inline ReportOutcome conversionFailure(ReportType t)
{
    return {ReportOutcome::Kind::ConversionFailure, t, {}, {}, {}};
}

using CounterValues = std::initializer_list<std::pair<Counter, qint64>>;

// The row assigns exactly these counters, with these values.
inline bool hasCounters(const StagedRow &row, CounterValues expected)
{
    // Checks every expected pair first, then every counter the row assigns, warning on each
    // mismatch before returning. Expected values are narrowed to 32 bits before comparing.
    // Example: expecting {A, 5} against a row assigning A=5 and B=1 warns that B is unexpected and
    // returns false.
    std::bitset<CounterCount> listed;
    bool ok = true;
    for (const auto &[c, v] : expected) {
        listed.set(std::size_t(c));
        if (!row.isAssigned(c) || row.value(c) != std::int32_t(v)) {
            qWarning("%s: assigned %d value %d, expected %lld", counterColumn(c), int(row.isAssigned(c)),
                     int(row.value(c)), v);
            ok = false;
        }
    }
    for (int i = 0; i < CounterCount; ++i) {
        if (row.isAssigned(Counter(i)) && !listed.test(std::size_t(i))) {
            qWarning("%s assigned but not expected", counterColumn(Counter(i)));
            ok = false;
        }
    }
    return ok;
}

} // namespace quelt::test::meter

namespace QTest {
template<>
inline char *toString(const quelt::meter::ReportOutcome &o)
{
    // Indexed by the kind's integer value, so these names must follow the order of
    // ReportOutcome::Kind's enumerators.
    static const char *kinds[] = {"Decoded", "CopyFailed", "Missing", "ConversionFailure", "Failure"};
    return qstrdup(QStringLiteral("%1 %2 [%3] [%4] [%5]")
                       .arg(QLatin1String(kinds[int(o.kind)]), quelt::meter::reportTypeName(o.type), o.attachmentName,
                            o.copyName, o.errorText)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

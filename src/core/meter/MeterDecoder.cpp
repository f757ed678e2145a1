#include "MeterDecoder.h"

#include "MeterError.h"
#include "QueltCommon.h"
#include "ReportLayouts.h"
#include "TextAttachment.h"

#include "core/common/ExceptionText.h"
#include "core/common/SafeFileName.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <vector>

namespace quelt::meter {

namespace {

// Counters are 32-bit and their sums wrap as 32-bit sums do.
std::int32_t add32(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t sub32(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// The reading totals of an account row: black-and-white prints and copies, and colour prints and
// copies of every colour kind (an ".R06" has no two-colour copies: theirs count 0 there).
void setCurrentReadings(StagedRow &row)
{
    row.set(Counter::CurrentReadingBW, add32(row.value(Counter::PrintsBW), row.value(Counter::CopiesBW)));
    row.set(Counter::CurrentReadingColour,
            add32(add32(row.value(Counter::PrintsColour), row.value(Counter::CopiesColour)),
                  add32(row.value(Counter::CopiesSingleColour), row.value(Counter::CopiesTwoColour))));
}

// The bytes of one report as far as the file held them; a field beyond the end reads as zero
// bytes (a short file has no date, no entries and zero counters), a field the end cuts reads as
// if zero bytes followed.
class ReportBytes
{
public:
    explicit ReportBytes(const QByteArray &read)
        : m_bytes(read)
    {
    }

    // The field's bytes up to the end of the file: for text fields and codes, which end at their
    // first NUL, the same as the field filled up with zero bytes.
    QByteArrayView view(qsizetype offset, qsizetype length) const
    {
        const qsizetype available = std::clamp<qsizetype>(m_bytes.size() - offset, 0, length);
        return QByteArrayView(m_bytes.constData() + std::min(offset, m_bytes.size()), available);
    }
    std::int32_t counter(qsizetype offset) const { return SwapLong(padded<4>(offset).data()); }
    std::uint16_t word(qsizetype offset) const { return SwapWord(padded<2>(offset).data()); }
    ReadingDate readingDate(qsizetype offset) const { return ReadingDate::fromPackedBytes(padded<6>(offset).data()); }
    QString modelName() const { return FixedText(view(layout::ModelNameAt, 16)); }
    QString serialNumber() const { return StarToDollar(FixedText(view(layout::SerialNumberAt, 16))); }

private:
    template<std::size_t N>
    std::array<std::uint8_t, N> padded(qsizetype offset) const
    {
        std::array<std::uint8_t, N> field{};
        const QByteArrayView v = view(offset, qsizetype(N));
        if (!v.isEmpty())
            std::memcpy(field.data(), v.data(), std::size_t(v.size()));
        return field;
    }

    QByteArray m_bytes;
};

// A report file as read, with the device it names.
struct Report
{
    QByteArray read; // the bytes read, which the copy holds
    ReportBytes bytes;
    QString serial;
    QString model;
};

Report readReport(ReportFolder &folder, const QString &fileName, qsizetype size)
{
    const QByteArray read = folder.read(fileName, size);
    const ReportBytes bytes(read);
    return {read, bytes, bytes.serialNumber(), bytes.modelName()};
}

// An exception thrown by the caller's outcome handler: it passes every report's own handling.
struct HandlerException
{
    std::exception_ptr error;
};

struct R01Entry
{
    QString code;
    std::int32_t count;
};

struct R06Entry
{
    int slot; // the entry's number: entries with all-ones prints leave gaps
    QString code;
    std::int32_t values[layout::R06CounterCount] = {};
};

struct R07Record
{
    QString name;
    std::int32_t counters[layout::R07CounterCount];
    std::uint16_t coverage[layout::R07CoverageCount];
};

} // namespace

// The decoding of one message's reports.
class MeterDecoder::Run
{
public:
    Run(MeterDecoder &d, DeviceDetails &details, const ReportOutcomeHandler &handler)
        : m_d(d)
        , m_details(details)
        , m_handler(handler)
    {
    }

    void decode(ReportType type, const QString &fileName);

private:
    void decodeR01(const QString &fileName);
    void decodeR04(const QString &fileName);
    void decodeR06(const QString &fileName);
    void decodeR07(const QString &fileName);
    void decodeR08(const QString &fileName);

    void deliver(ReportOutcome outcome);
    // Saves the report's copy, then reports it decoded under the given attachment name (and the
    // copy failed when it could not be saved).
    void deliverDecoded(ReportType type, const QString &attachmentName, const QString &serial, const QByteArray &bytes);
    bool serialCheck(const QString &reportSerial);
    StagedRow deviceRow(const QString &serial, const QString &model) const;
    StagedRow rowWithFetchDate(const QString &serial, const QString &model) const;
    QString copyName(const QString &serial, ReportType type) const
    {
        return MeterDecoder::copyName(serial, m_d.m_state.readingDate, type);
    }

    MeterDecoder &m_d;
    DeviceDetails &m_details;
    const ReportOutcomeHandler &m_handler;
    ReportType m_type = ReportType::R01;
};

MeterDecoder::MeterDecoder(MeterFetchState &state, StagingWriter &staging, ReportFolder &folder, int departmentId)
    : m_state(state)
    , m_staging(staging)
    , m_folder(folder)
    , m_departmentId(departmentId)
{
}

void MeterDecoder::readTextAttachment(const QString &fileName, DeviceDetails &details)
{
    m_state.textAttachmentName = fileName;
    const QByteArray bytes = m_folder.read(fileName, -1);
    parseTextAttachment(bytes, details);
}

QString MeterDecoder::copyName(const QString &serialNumber, const ReadingDate &date, ReportType type)
{
    return safeFileName(serialNumber + QLatin1Char('-') + date.copyNamePart() + reportExtension(type));
}

void MeterDecoder::decodeReports(const MessageReports &reports, DeviceDetails &details,
                                 const ReportOutcomeHandler &onOutcome)
{
    Run run(*this, details, onOutcome);
    try {
        for (ReportType type : DecodeOrder) {
            if (reports[type].found)
                run.decode(type, reports[type].fileName);
        }
    } catch (const HandlerException &h) {
        // The caller gave up inside its handler: what was staged stays.
        try {
            m_staging.commit();
        } catch (...) {
        }
        std::rethrow_exception(h.error);
    }
    m_staging.messageDone();
}

QList<ReportOutcome> MeterDecoder::decodeReports(const MessageReports &reports, DeviceDetails &details)
{
    QList<ReportOutcome> outcomes;
    decodeReports(reports, details, [&](const ReportOutcome &o) { outcomes.append(o); });
    return outcomes;
}

void MeterDecoder::Run::deliver(ReportOutcome outcome)
{
    outcome.type = m_type;
    // The caller may now wait for the user; what is staged must not wait with it.
    if (outcome.kind == ReportOutcome::Kind::Failure || outcome.kind == ReportOutcome::Kind::CopyFailed)
        m_d.m_staging.commit();
    try {
        m_handler(outcome);
    } catch (...) {
        throw HandlerException{std::current_exception()};
    }
}

void MeterDecoder::Run::decode(ReportType type, const QString &fileName)
{
    m_type = type;
    if (fileName.isEmpty()) {
        deliver({ReportOutcome::Kind::Missing, type, {}, {}, {}});
        return;
    }
    // ".R01" and ".R04" are shown by their own name, the others by the text attachment's.
    const QString shownName
        = (type == ReportType::R01 || type == ReportType::R04) ? fileName : m_d.m_state.textAttachmentName;

    ReportOutcome failure{ReportOutcome::Kind::Failure, type, shownName, {}, {}};
    try {
        switch (type) {
        case ReportType::R01:
            decodeR01(fileName);
            break;
        case ReportType::R04:
            decodeR04(fileName);
            break;
        case ReportType::R06:
            decodeR06(fileName);
            break;
        case ReportType::R07:
            decodeR07(fileName);
            break;
        case ReportType::R08:
            decodeR08(fileName);
            break;
        }
        return;
    } catch (const HandlerException &) {
        throw;
    } catch (const ReadingDateError &) {
        failure = {ReportOutcome::Kind::ConversionFailure, type, {}, {}, {}};
    } catch (const std::exception &e) {
        failure.errorText = exceptionText(e);
    }
    deliver(failure);
}

void MeterDecoder::Run::deliverDecoded(ReportType type, const QString &attachmentName, const QString &serial,
                                       const QByteArray &bytes)
{
    // Saved first, so that the outcome names the copy as it was saved.
    const QString wanted = copyName(serial, type);
    QString copy = wanted;
    QString failure;
    try {
        copy = m_d.m_folder.saveCopy(wanted, bytes);
    } catch (const MeterError &e) {
        failure = e.message();
    }
    deliver({ReportOutcome::Kind::Decoded, type, attachmentName, copy, {}});
    if (!failure.isEmpty())
        deliver({ReportOutcome::Kind::CopyFailed, m_type, {}, wanted, failure});
}

bool MeterDecoder::Run::serialCheck(const QString &reportSerial)
{
    SerialNumberMatched &flag = *m_d.m_state.serialNumberMatched;
    flag.set(true);
    if (m_details.serialNumber != reportSerial) {
        flag.set(false);
        m_details.clear();
        return false;
    }
    return true;
}

StagedRow MeterDecoder::Run::deviceRow(const QString &serial, const QString &model) const
{
    StagedRow r;
    r.departmentId = m_d.m_departmentId;
    r.serialNumber = serial;
    r.readingDate = m_d.m_state.readingDate.dateTime();
    r.modelName = model;
    r.deviceName = m_details.deviceName;
    r.machineCode = m_details.machineCode;
    r.location = m_details.location;
    return r;
}

// ".R06" and ".R07" carry no date of their own: they take the run's, which must exist by now.
StagedRow MeterDecoder::Run::rowWithFetchDate(const QString &serial, const QString &model) const
{
    if (!m_d.m_state.readingDate.known)
        throw MeterError(QStringLiteral("No reading date is known for this report: no .R01, .R04 or "
                                        ".R08 report has been decoded before it"));
    return deviceRow(serial, model);
}

void MeterDecoder::Run::decodeR01(const QString &fileName)
{
    using namespace layout::r01;
    const Report report = readReport(m_d.m_folder, fileName, Size);
    const ReportBytes &b = report.bytes;
    const QString &serial = report.serial;
    const QString &model = report.model;
    m_d.m_state.readingDate = b.readingDate(ReadingDateAt);

    // The device row takes the details as they are before the serial check.
    StagedRow device = deviceRow(serial, model);
    device.set(Counter::ScanBW, b.counter(ScanBWAt));
    const std::int32_t faxPrints = b.counter(FaxPrintAt);
    device.set(Counter::FaxPrint, faxPrints > 0 ? faxPrints : b.counter(FaxPrintSecondAt));
    device.set(Counter::IFaxPrint, b.counter(IFaxPrintAt));
    device.set(Counter::FaxSent, b.counter(FaxSentAt));
    device.set(Counter::IFaxSent, b.counter(IFaxSentAt));
    const std::int32_t prints = b.counter(PrintsBWAt);
    const std::int32_t copies = b.counter(CopiesBWAt);
    device.set(Counter::PrintsBW, prints);
    device.set(Counter::CopiesBW, copies);
    const std::int32_t total = b.counter(TotalPagesAt);
    const std::int32_t printsAndCopies = add32(prints, copies);
    if (total > printsAndCopies)
        device.set(Counter::OtherPrintsBW, sub32(total, printsAndCopies));
    m_d.m_staging.insertMachineInputData(device);

    // Entries whose code is no number are skipped; the kept ones follow each other.
    std::vector<R01Entry> entries;
    for (int i = 0; i < EntryCount; ++i) {
        const qsizetype at = EntriesAt + qsizetype(i) * EntrySize;
        const QByteArrayView code = b.view(at, CodeSize);
        if (TextToIntOrMinusOne(code) != -1)
            entries.push_back({FixedText(code), b.counter(at + CodeSize)});
    }

    deliverDecoded(ReportType::R01, fileName, serial, report.read);

    // The account rows are staged whatever the check finds, with the details it leaves.
    serialCheck(serial);
    for (const R01Entry &e : entries) {
        StagedRow row = deviceRow(serial, model);
        row.accountCode = e.code;
        row.set(Counter::CurrentReadingBW, e.count);
        row.set(Counter::CurrentReadingColour, 0);
        m_d.m_staging.insertInputData(row);
    }
}

void MeterDecoder::Run::decodeR04(const QString &fileName)
{
    using namespace layout::r04;
    const ReportBytes b(m_d.m_folder.read(fileName, Size));
    m_d.m_state.readingDate = b.readingDate(ReadingDateAt);
}

void MeterDecoder::Run::decodeR06(const QString &fileName)
{
    using namespace layout::r06;
    const Report report = readReport(m_d.m_folder, fileName, Size);
    const ReportBytes &b = report.bytes;
    const QString &serial = report.serial;
    const QString &model = report.model;
    if (!serialCheck(serial))
        return;

    // The first entry whose code is no number ends the list. An entry whose prints counter is
    // all ones leaves its slot empty, and the rows end at the first empty slot; whether there
    // is anything to stage is what the last entry examined says.
    std::vector<R06Entry> entries;
    bool hasData = false;
    for (int i = 0; i < EntryCount; ++i) {
        const qsizetype at = EntriesAt + qsizetype(i) * EntrySize;
        const QByteArrayView code = b.view(at, CodeSize);
        if (TextToIntOrMinusOne(code) == -1)
            break;
        if (b.view(at + PrintsBWAt, 4) == QByteArrayView("\xFF\xFF\xFF\xFF", 4)) {
            hasData = false;
            continue;
        }
        hasData = true;
        R06Entry &entry = entries.emplace_back();
        entry.slot = i;
        entry.code = FixedText(code);
        for (int c = 0; c < R06CounterCount; ++c)
            entry.values[c] = b.counter(at + CounterAt[c]);
    }

    deliverDecoded(ReportType::R06, m_d.m_state.textAttachmentName, serial, report.read);

    if (!hasData)
        return;
    for (std::size_t i = 0; i < entries.size() && entries[i].slot == int(i); ++i) {
        const R06Entry &entry = entries[i];
        StagedRow row = rowWithFetchDate(serial, model);
        row.accountCode = entry.code;
        for (int c = 0; c < R06CounterCount; ++c)
            row.set(CounterColumns[c], entry.values[c]);
        setCurrentReadings(row);
        m_d.m_staging.updateOrInsertInputData(row);
    }
}

void MeterDecoder::Run::decodeR08(const QString &fileName)
{
    using namespace layout::r08;
    const Report report = readReport(m_d.m_folder, fileName, Size);
    const ReportBytes &b = report.bytes;
    const QString &serial = report.serial;
    const QString &model = report.model;
    // The date counts for later reports whatever the serial comparison finds.
    m_d.m_state.readingDate = b.readingDate(ReadingDateAt);

    // A matching ".R08" leaves SerialNumberMatched as it is.
    if (m_details.serialNumber != serial) {
        m_d.m_state.serialNumberMatched->set(false);
        m_details.clear();
        return;
    }

    StagedRow device = deviceRow(serial, model);
    for (const SingleCounter &c : SingleCounters)
        device.set(c.column, b.counter(c.offset));
    device.set(Counter::FaxPrint, add32(b.counter(FaxPrintFirstAt), b.counter(FaxPrintSecondAt)));
    device.set(Counter::FaxSent, add32(b.counter(FaxSentFirstAt), b.counter(FaxSentSecondAt)));
    m_d.m_staging.insertMachineInputData(device);

    deliverDecoded(ReportType::R08, m_d.m_state.textAttachmentName, serial, report.read);
}

void MeterDecoder::Run::decodeR07(const QString &fileName)
{
    using namespace layout::r07;
    // One read of the largest layout serves every layout: the first read's bytes are its start.
    const Report report = readReport(m_d.m_folder, fileName, LargestSize);
    const ReportBytes &b = report.bytes;
    const QString &serial = report.serial;
    const QString &model = report.model;
    if (!serialCheck(serial))
        return;

    const Layout &l = chooseLayout(b.word(VersionAt), b.word(Version8RecordSizeAt));
    const QByteArray read = report.read.size() > l.size ? report.read.left(l.size) : report.read;

    // Record 1 is examined even when the count is 0; no file of a layout holds more than 500.
    const int count = std::clamp(int(b.word(l.countAt)), 1, RecordCount);
    std::vector<R07Record> records;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = l.firstRecordAt + qsizetype(i) * l.recordSize;
        R07Record record;
        record.name = TrimmedText(b.view(at, NameSize));
        if (record.name.isEmpty())
            continue;
        if (l.skipsFFNames && record.name.at(0).unicode() == 0xFF)
            continue;
        for (int c = 0; c < R07CounterCount; ++c)
            record.counters[c] = b.counter(at + CountersAt + 4 * c);
        for (int c = 0; c < R07CoverageCount; ++c)
            record.coverage[c] = b.word(at + CoverageAt + 2 * c);
        records.push_back(std::move(record));
    }

    deliverDecoded(ReportType::R07, m_d.m_state.textAttachmentName, serial, read);

    for (const R07Record &record : records) {
        StagedRow row = rowWithFetchDate(serial, model);
        row.accountCode = record.name;
        for (int c = 0; c < R07CounterCount; ++c)
            row.set(CounterColumns[c], record.counters[c]);
        for (int c = 0; c < R07CoverageCount; ++c)
            row.set(CoverageColumns[c], record.coverage[c]);
        setCurrentReadings(row);
        m_d.m_staging.insertInputData(row);
    }
}

} // namespace quelt::meter

#include "MeterFuzzInput.h"

#include "core/meter/MemoryStagingWriter.h"
#include "core/meter/MeterDecoder.h"
#include "core/meter/QueltCommon.h"
#include "core/meter/TextAttachment.h"

#include "core/common/SafeFileName.h"

#include <QList>

#include <cstdlib>

namespace quelt::meter {

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Whatever the text, the safe name is one plain name inside the folder.
void checkFileName(const QString &name)
{
    const QString clean = safeFileName(name);
    require(!clean.isEmpty());
    require(!clean.contains(QLatin1Char('/')) && !clean.contains(QLatin1Char('\\')));
    require(!clean.contains(QLatin1String("..")) && !clean.startsWith(QLatin1Char('.')));
    require(safeFileName(clean) == clean);
    require(!joinInsideFolder(QStringLiteral("/tmp/quelt-fuzz"), clean).isEmpty());
}

} // namespace

void runMeterFuzzInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return;
    const std::uint8_t control = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    // The helpers on their own.
    TextToIntOrMinusOne(QByteArrayView(bytes));
    // Names too short to be shortened to 255 bytes (80 bytes give at most 240 bytes of UTF-8):
    // the decoder's copy names have at most 40 characters.
    checkFileName(QString::fromLatin1(bytes.left(80)));
    checkFileName(QString::fromUtf8(bytes.left(80)));

    MemoryReportFolder folder;
    MemoryStagingWriter staging;
    SerialNumberMatched flag;
    MeterFetchState state(flag);
    MeterDecoder decoder(state, staging, folder, 1);
    DeviceDetails details;
    MessageReports reports;

    if (control & 0x08) {
        state.readingDate.known = true;
        state.readingDate.year = 2009;
        state.readingDate.month = 3;
        state.readingDate.day = 7;
    }
    if ((control & 0x10) && bytes.size() >= 50)
        details.serialNumber
            = StarToDollar(FixedText16(reinterpret_cast<const std::uint8_t *>(bytes.constData()) + 34));
    if (control & 0x40)
        staging.failWriteNumber(2);

    const int selector = control & 0x07;
    const bool all = selector >= 6;
    if (selector == 5 || all) {
        folder.files.insert(QStringLiteral("fuzz.R00"), bytes);
        decoder.readTextAttachment(QStringLiteral("fuzz.R00"), details);
    }
    for (ReportType t : DecodeOrder) {
        if (all || int(t) == selector) {
            const QString name = QStringLiteral("fuzz") + reportExtension(t);
            folder.files.insert(name, bytes);
            reports.add(t, name);
        }
    }
    if (control & 0x20)
        folder.readOnly = true;

    const QList<ReportOutcome> outcomes = decoder.decodeReports(reports, details);

    // Outcomes come in the decoding order, only for the reports flagged.
    int last = -1;
    for (const ReportOutcome &o : outcomes) {
        int position = 0;
        while (DecodeOrder[std::size_t(position)] != o.type)
            ++position;
        require(position >= last);
        last = position;
        require(reports[o.type].found);
        if (o.kind == ReportOutcome::Kind::Decoded) {
            checkFileName(o.copyName);
            require(safeFileName(o.copyName) == o.copyName);
        }
    }
    // Staged rows never carry more than their columns hold.
    for (const auto &s : staging.inputData())
        require(s.row.serialNumber.size() <= 16 && s.row.accountCode.size() <= 255 && s.row.readingDate.isValid());
    for (const auto &s : staging.machineInputData())
        require(s.row.modelName.size() <= 16 && s.row.readingDate.isValid());

    // The text attachment parser on its own.
    DeviceDetails text;
    parseTextAttachment(bytes, text);
}

} // namespace quelt::meter

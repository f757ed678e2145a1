#pragma once

// Meter-report files written byte by byte from the documented layouts, for the decoder's tests,
// the fuzz seeds, the benchmark and the mail tests. The offsets here are written out on their
// own, not taken from the decoder, so a wrong offset in either shows.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <cstdint>

namespace quelt::test::meter {

using Bytes6 = std::array<std::uint8_t, 6>;

// The six packed-decimal bytes of a reading date; yy is the two-digit year.
Bytes6 packedDate(int yy, int month, int day, int hour, int minute, int second);

// A 16-byte text field: the text, then NUL bytes.
QByteArray field16(const QByteArray &text);

// Fields common to the report types that name their device.
struct ReportHeader
{
    QByteArray model = "MX-2600N";
    QByteArray serial = "SER00001";
};

struct R01Report
{
    ReportHeader header;
    Bytes6 date = packedDate(9, 3, 7, 14, 5, 9);
    std::uint32_t totalPages = 0; // 50
    std::uint32_t faxPrintsSecond = 0; // 82
    std::uint32_t faxesSent = 0; // 92
    std::uint32_t copiesBW = 0; // 150
    std::uint32_t printsBW = 0; // 154
    std::uint32_t scansBW = 0; // 170
    std::uint32_t ifaxPrinted = 0; // 186
    std::uint32_t ifaxSent = 0; // 194
    std::uint32_t faxPrints = 0; // 202
    // Up to 500 entries in file order: the 5 code bytes as they stand, and the count.
    QList<QPair<QByteArray, std::uint32_t>> entries;
    QByteArray build() const; // 4740 bytes
};

struct R04Report
{
    Bytes6 date = packedDate(9, 3, 7, 14, 5, 9);
    QByteArray build() const; // 292 bytes
};

struct R06Entry
{
    QByteArray code; // up to 8 bytes as they stand
    // In the order of the entry table: PrintsBW (8), PrintsColour (16), CopiesBW (24),
    // CopiesSingleColour (32), CopiesColour (40), ScanBW (48), ScanColour (56), IFaxBW (64),
    // IFaxColour (68), SendFaxBW (72), SendFaxColour (80), ReceiveFaxBW (94), ReceiveFaxColour (98).
    std::array<std::uint32_t, 13> counters{};
};

struct R06Report
{
    ReportHeader header;
    QList<R06Entry> entries; // up to 500; the rest of the file is NUL bytes
    QByteArray build() const; // 86052 bytes
};

struct R08Report
{
    ReportHeader header;
    Bytes6 date = packedDate(9, 3, 7, 14, 5, 9);
    // Counter values by file offset (76 .. 168).
    QList<QPair<int, std::uint32_t>> counters;
    QByteArray build() const; // 300 bytes
};

struct R07Record
{
    QByteArray name; // up to 255 bytes as they stand
    // PrintsBW, PrintsColour, CopiesBW, CopiesTwoColour, CopiesSingleColour, CopiesColour,
    // FilingPrintsBW, FilingPrintsTwoColour, FilingPrintsSingleColour, FilingPrintsColour,
    // OtherPrintsBW, OtherPrintsColour, ScanBW, ScanTwoColour, ScanSingleColour, ScanColour,
    // Line1Fax, Line2Fax, IFaxSend, IPFaxSend, TotalPagesBW, TotalPagesTwoColour,
    // TotalPagesSingleColour, TotalPagesColour.
    std::array<std::uint32_t, 24> counters{};
    // CoverageBlack, CoverageCyan, CoverageMagenta, CoverageYellow.
    std::array<std::uint16_t, 4> coverage{};
};

// The four layouts, named by what selects them.
enum class R07Layout {
    Version8Short,
    Version8Long,
    Version20,
    Other
};

struct R07Report
{
    ReportHeader header;
    R07Layout layout = R07Layout::Other;
    // The version word written at 50 for R07Layout::Other (anything but 8 and 20).
    std::uint16_t otherVersion = 0;
    // The record count word; -1 writes the number of records.
    int count = -1;
    QList<R07Record> records; // up to 500
    QByteArray build() const; // the layout's size
};

// Size, count-word offset, first-record offset and record size of a layout.
struct R07Geometry
{
    int size;
    int countAt;
    int firstAt;
    int recordSize;
};
R07Geometry r07Geometry(R07Layout layout);

// Text attachment lines joined with CR LF.
QByteArray textAttachment(const QList<QByteArray> &lines);
QByteArray textAttachment(const QByteArray &deviceName, const QByteArray &location, const QByteArray &serial,
                          const QByteArray &machineCode);

// Writes a big-endian 32- or 16-bit value into the bytes.
void put32(QByteArray &bytes, int offset, std::uint32_t value);
void put16(QByteArray &bytes, int offset, std::uint16_t value);

// The attachments of one whole meter e-mail of a device, as file name and content: a
// black-and-white device (".R00", ".R01", ".R04"), a colour device (".R00", ".R04", ".R06",
// ".R08") or a newer device (".R00", ".R07" of the newest layout, ".R08"), with `accounts`
// account entries whose counts grow with `seed`.
enum class DeviceKind {
    BlackAndWhite,
    Colour,
    Newer
};
struct MeterMessage
{
    QList<QPair<QString, QByteArray>> attachments;
};
MeterMessage meterMessage(DeviceKind kind, const QByteArray &serial, int accounts, int seed);

} // namespace quelt::test::meter

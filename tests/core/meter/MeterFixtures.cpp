/*
 * Builds binary report attachments in memory for tests. Each build() zero-fills a buffer of its
 * report's fixed size, then writes header text, BCD-packed dates and big-endian counters at fixed
 * offsets. r07Geometry picks the buffer size and record placement for each R07 layout.
 * textAttachment produces CR LF text bodies. meterMessage assembles a full attachment set for one
 * device kind, deriving every date and counter from the seed so that runs are repeatable.
 */
#include "MeterFixtures.h"

namespace quelt::test::meter {

namespace {

// Packs a two-digit value with the tens in the high nibble, so 25 becomes 0x25. Only 0 to 99 fit.
std::uint8_t bcd(int v)
{
    return std::uint8_t(((v / 10) << 4) | (v % 10));
}

// Fills exactly width bytes, padding with zero bytes and cutting off longer values. For example,
// "AB" at width 5 gives A, B, 0, 0, 0.
void putBytes(QByteArray &bytes, int offset, const QByteArray &value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[offset + i] = i < value.size() ? value[i] : '\0';
}

void putDate(QByteArray &bytes, int offset, const Bytes6 &date)
{
    for (int i = 0; i < 6; ++i)
        bytes[offset + i] = char(date[std::size_t(i)]);
}

// Reports whose build calls this share one header layout: a 16-byte model at 18 and a 16-byte
// serial at 34.
void putHeader(QByteArray &bytes, const ReportHeader &h)
{
    putBytes(bytes, 18, h.model, 16);
    putBytes(bytes, 34, h.serial, 16);
}

} // namespace

Bytes6 packedDate(int yy, int month, int day, int hour, int minute, int second)
{
    return {bcd(yy), bcd(month), bcd(day), bcd(hour), bcd(minute), bcd(second)};
}

QByteArray field16(const QByteArray &text)
{
    QByteArray f(16, '\0');
    putBytes(f, 0, text, 16);
    return f;
}

// Writes big-endian, so 0x01020304 lands as 01 02 03 04. Bytes offset to offset+3 must already
// exist in the buffer.
void put32(QByteArray &bytes, int offset, std::uint32_t value)
{
    bytes[offset] = char(value >> 24);
    bytes[offset + 1] = char(value >> 16);
    bytes[offset + 2] = char(value >> 8);
    bytes[offset + 3] = char(value);
}

void put16(QByteArray &bytes, int offset, std::uint16_t value)
{
    bytes[offset] = char(value >> 8);
    bytes[offset + 1] = char(value);
}

QByteArray R01Report::build() const
{
    // The size holds up to 500 entries. Entry i starts at 240 + 9i with five name bytes followed
    // by its count, so entry 499 ends at byte 4739. Entries beyond 500 are dropped.
    QByteArray b(4740, '\0');
    putHeader(b, header);
    put32(b, 50, totalPages);
    put32(b, 82, faxPrintsSecond);
    put32(b, 92, faxesSent);
    put32(b, 150, copiesBW);
    put32(b, 154, printsBW);
    put32(b, 170, scansBW);
    put32(b, 186, ifaxPrinted);
    put32(b, 194, ifaxSent);
    put32(b, 202, faxPrints);
    putDate(b, 234, date);
    for (int i = 0; i < entries.size() && i < 500; ++i) {
        const int at = 240 + 9 * i;
        putBytes(b, at, entries[i].first, 5);
        put32(b, at + 5, entries[i].second);
    }
    return b;
}

QByteArray R04Report::build() const
{
    QByteArray b(292, '\0');
    putDate(b, 50, date);
    return b;
}

QByteArray R06Report::build() const
{
    // Counter positions within each 172-byte entry, after the 8-byte code. The last one, at 98,
    // ends at 102.
    static const int offsets[13] = {8, 16, 24, 32, 40, 48, 56, 64, 68, 72, 80, 94, 98};
    QByteArray b(86052, '\0');
    putHeader(b, header);
    for (int i = 0; i < entries.size() && i < 500; ++i) {
        // Entry 499 starts at 85880 and its last counter ends at 85982, inside the 86052 bytes.
        const int at = 52 + 172 * i;
        putBytes(b, at, entries[i].code, 8);
        for (int c = 0; c < 13; ++c)
            put32(b, at + offsets[c], entries[i].counters[std::size_t(c)]);
    }
    return b;
}

QByteArray R08Report::build() const
{
    QByteArray b(300, '\0');
    putHeader(b, header);
    putDate(b, 50, date);
    // Each pair is (offset, value), written as given without a check against the 300-byte size.
    for (const auto &c : counters)
        put32(b, c.first, c.second);
    return b;
}

// Other, and any value outside the enum, leaves the switch and gets the geometry returned after
// it.
R07Geometry r07Geometry(R07Layout layout)
{
    switch (layout) {
    case R07Layout::Version8Short:
        return {181214, 710, 714, 361};
    case R07Layout::Version8Long:
        return {189214, 710, 714, 377};
    case R07Layout::Version20:
        return {190198, 1694, 1698, 377};
    case R07Layout::Other:
        break;
    }
    return {191018, 2514, 2518, 377};
}

QByteArray R07Report::build() const
{
    const R07Geometry g = r07Geometry(layout);
    QByteArray b(g.size, '\0');
    putHeader(b, header);
    // Writes the version at 50: 8 or 20 for the fixed layouts, otherVersion for Other. The two
    // version-8 layouts also put 361 or 377 at 712.
    switch (layout) {
    case R07Layout::Version8Short:
        put16(b, 50, 8);
        put16(b, 712, 361);
        break;
    case R07Layout::Version8Long:
        put16(b, 50, 8);
        put16(b, 712, 377);
        break;
    case R07Layout::Version20:
        put16(b, 50, 20);
        break;
    case R07Layout::Other:
        put16(b, 50, otherVersion);
        break;
    }
    // A negative count writes the real number of records. Any other count is written as is, so
    // tests can make the stored count disagree with the records.
    put16(b, g.countAt, std::uint16_t(count < 0 ? records.size() : count));
    for (int i = 0; i < records.size() && i < 500; ++i) {
        const int at = g.firstAt + g.recordSize * i;
        // Each record holds a 255-byte name, then 24 counters 4 bytes apart from +257, then 4
        // coverage values 2 bytes apart from +353.
        putBytes(b, at, records[i].name, 255);
        for (int c = 0; c < 24; ++c)
            put32(b, at + 257 + 4 * c, records[i].counters[std::size_t(c)]);
        for (int c = 0; c < 4; ++c)
            put16(b, at + 353 + 2 * c, records[i].coverage[std::size_t(c)]);
    }
    return b;
}

// Ends every line with CR LF, the last one included. An empty list gives an empty array.
QByteArray textAttachment(const QList<QByteArray> &lines)
{
    QByteArray t;
    for (const QByteArray &l : lines)
        t += l + "\r\n";
    return t;
}

QByteArray textAttachment(const QByteArray &deviceName, const QByteArray &location, const QByteArray &serial,
                          const QByteArray &machineCode)
{
    return textAttachment({"Meter report", "Device Name: " + deviceName, "Location: " + location,
                           "Serial Number: " + serial, "Machine Code: " + machineCode});
}

namespace {

// An ".R08" whose counters grow with the base.
QByteArray deviceCounters(const ReportHeader &header, const Bytes6 &date, std::uint32_t base)
{
    R08Report r8;
    r8.header = header;
    r8.date = date;
    // Writes 24 counters at offsets 76 to 168, each valued base plus its offset, so a base of 500
    // puts 576 at 76.
    for (int off = 76; off <= 168; off += 4)
        r8.counters.append({off, base + std::uint32_t(off)});
    return r8.build();
}

} // namespace

MeterMessage meterMessage(DeviceKind kind, const QByteArray &serial, int accounts, int seed)
{
    MeterMessage m;
    const QString base = QString::fromLatin1(serial);
    // Every field stays within bcd's two-digit range. Seed 5 gives year 14, month 6, day 6,
    // 05:05:00.
    const Bytes6 date = packedDate(9 + seed % 40, 1 + seed % 12, 1 + seed % 28, seed % 24, seed % 60, (seed / 60) % 60);
    const ReportHeader header{"MODEL-" + QByteArray::number(int(kind)), serial};
    // The .R00 text part always comes first, followed by the kind's binary reports, all named
    // after the serial.
    m.attachments.append({base + QStringLiteral(".R00"),
                          textAttachment("Copier " + serial, "Floor " + QByteArray::number(seed % 9), serial,
                                         "MC" + QByteArray::number(seed))});
    // Seed 5 gives s = 500, so printsBW is 501 and totalPages is 1510.
    const std::uint32_t s = std::uint32_t(seed) * 100;
    switch (kind) {
    case DeviceKind::BlackAndWhite: {
        R01Report r;
        r.header = header;
        r.date = date;
        r.printsBW = s + 1;
        r.copiesBW = s + 2;
        r.totalPages = 3 * s + 10;
        r.scansBW = s + 3;
        r.faxPrints = s + 4;
        for (int a = 0; a < accounts; ++a)
            r.entries.append({QByteArray::number(10000 + a), s + std::uint32_t(a)});
        R04Report r4;
        r4.date = date;
        m.attachments.append({base + QStringLiteral(".R01"), r.build()});
        m.attachments.append({base + QStringLiteral(".R04"), r4.build()});
        break;
    }
    case DeviceKind::Colour: {
        R04Report r4;
        r4.date = date;
        R06Report r6;
        r6.header = header;
        for (int a = 0; a < accounts; ++a) {
            R06Entry e;
            e.code = QByteArray::number(20000000 + a);
            for (int c = 0; c < 13; ++c)
                e.counters[std::size_t(c)] = s + std::uint32_t(a * 13 + c);
            r6.entries.append(e);
        }
        m.attachments.append({base + QStringLiteral(".R04"), r4.build()});
        m.attachments.append({base + QStringLiteral(".R06"), r6.build()});
        m.attachments.append({base + QStringLiteral(".R08"), deviceCounters(header, date, s)});
        break;
    }
    case DeviceKind::Newer: {
        R07Report r7;
        r7.header = header;
        // Version 30 is written at 50, and because the layout is Other, the fallback geometry
        // sizes the buffer.
        r7.layout = R07Layout::Other;
        r7.otherVersion = 30;
        for (int a = 0; a < accounts; ++a) {
            R07Record rec;
            rec.name = "user" + QByteArray::number(a) + "@" + serial;
            for (int c = 0; c < 24; ++c)
                rec.counters[std::size_t(c)] = s + std::uint32_t(a * 24 + c);
            rec.coverage = {std::uint16_t(a), 2, 3, 4};
            r7.records.append(rec);
        }
        m.attachments.append({base + QStringLiteral(".R07"), r7.build()});
        m.attachments.append({base + QStringLiteral(".R08"), deviceCounters(header, date, s)});
        break;
    }
    }
    return m;
}

} // namespace quelt::test::meter

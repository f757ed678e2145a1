// Writes the fuzz seed corpus: one small input per report layout, in the fuzz input's form (a
// control byte, then the file). Files may be cut short: the decoder reads a short file as if the
// rest were zero. Usage: make_meter_seeds <folder>

#include "MeterFixtures.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace fx = quelt::test::meter;

namespace {

// Control bits of the fuzz input (src/core/meter/fuzz/MeterFuzzInput.h).
enum : char {
    // The report values 0 to 6 fit below the flag bits 0x08 and 0x10, so one control byte carries
    // both: R06 | DateKnown | SerialMatches is 2 + 8 + 16 = 0x1A.
    R01 = 0,
    R04 = 1,
    R06 = 2,
    R07 = 3,
    R08 = 4,
    Text = 5,
    All = 6,
    DateKnown = 0x08,
    SerialMatches = 0x10
};

// True only if the file opened and all file.size() + 1 bytes, the control byte included, were
// written.
bool write(const QString &folder, const QString &name, char control, const QByteArray &file)
{
    QFile f(QDir(folder).filePath(name));
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray(1, control) + file) == file.size() + 1;
}

// Two records: the first has every counter set, its last one all ones, and an all-ones cyan
// coverage word; the second's name starts with the byte FF, which marks an unused record in the
// R07Layout::Other layout only.
fx::R07Report r07(fx::R07Layout layout)
{
    fx::R07Report r;
    r.header.serial = "N*7";
    r.layout = layout;
    // Read only by R07Layout::Other, whose version word must be neither 8 nor 20.
    r.otherVersion = 3;
    fx::R07Record a;
    a.name = "Alice";
    a.counters = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 0xFFFFFFFF};
    a.coverage = {1, 0xFFFF, 3, 4};
    fx::R07Record b;
    b.name = "\xFF"
             "unused";
    r.records = {a, b};
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_meter_seeds <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    bool ok = true;

    ok &= write(folder, "text", Text, fx::textAttachment("Copier", "Hall", "SER*1", "MC-1"));

    fx::R01Report r1;
    r1.header.serial = "SER*1";
    r1.totalPages = 900;
    r1.printsBW = 300;
    r1.copiesBW = 200;
    r1.faxPrints = 0;
    r1.faxPrintsSecond = 4;
    // One code of each kind the entry tests tell apart: plain digits, digits then NULs, the
    // refused -1, and a hex code.
    r1.entries = {{"00123", 5}, {QByteArray("12\0\0\0", 5), 6}, {"-0001", 7}, {"$1F", 8}};
    ok &= write(folder, "r01", R01 | SerialMatches, r1.build());
    ok &= write(folder, "r01-all", All | SerialMatches, r1.build());

    ok &= write(folder, "r04", R04, fx::R04Report().build());

    fx::R06Report r6;
    r6.header.serial = "SER*1";
    fx::R06Entry e1;
    e1.code = "1001";
    e1.counters = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    fx::R06Entry e2 = e1;
    e2.code = "1002";
    e2.counters[0] = 0xFFFFFFFF;
    fx::R06Entry e3 = e1;
    e3.code = "x";
    r6.entries = {e1, e2, e3};
    // An .R06 is a 52-byte head and 500 entries of 172 bytes (52 + 500 * 172 = 86052); this keeps
    // the head and the three written entries.
    ok &= write(folder, "r06", R06 | DateKnown | SerialMatches, r6.build().left(52 + 172 * 3));

    for (auto [name, layout] :
         {std::pair{"r07-v8-361", fx::R07Layout::Version8Short}, std::pair{"r07-v8-377", fx::R07Layout::Version8Long},
          std::pair{"r07-v20", fx::R07Layout::Version20}, std::pair{"r07-other", fx::R07Layout::Other}}) {
        const fx::R07Geometry g = fx::r07Geometry(layout);
        // Keeps everything up to the end of the second record, wherever the layout puts it.
        ok &= write(folder, name, R07 | DateKnown | SerialMatches,
                    r07(layout).build().left(g.firstAt + 2 * g.recordSize));
    }

    fx::R08Report r8;
    r8.header.serial = "SER*1";
    // Each of the 24 counter words from 76 to 168 holds its own offset, so a misread offset shows
    // as a wrong value.
    for (int off = 76; off <= 168; off += 4)
        r8.counters.append({off, std::uint32_t(off)});
    ok &= write(folder, "r08", R08 | SerialMatches, r8.build());

    // Every write above runs even after one fails, since &= still calls write; any failure gives
    // exit code 1.
    if (!ok) {
        std::fprintf(stderr, "make_meter_seeds: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}

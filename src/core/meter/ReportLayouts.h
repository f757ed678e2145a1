/*
 * Gives the byte offsets, sizes and counter-to-column tables of the meter-report layouts, one
 * namespace per report type, and the choice among four ".R07" layouts. Each size follows from a
 * fixed head plus a fixed count of fixed-size entries or records. The ".R06" tables pair offsets
 * and columns by index, so both arrays must keep the same length and order; ".R08" keeps each pair
 * in one struct.
 */
#pragma once

#include "StagedRow.h"

#include <cstdint>

// Byte offsets of the meter-report layouts, counted from 0 at the start of the file. Fields not
// named here are not read.
namespace quelt::meter::layout {

// The 16-byte model name ends at 34, where the serial number starts; that field ends at 50, the
// first offset of several types below.
inline constexpr int ModelNameAt = 18; // 16 bytes, every type but ".R04"
inline constexpr int SerialNumberAt = 34; // 16 bytes, every type but ".R04"

namespace r01 {
// 240 bytes of head plus 500 entries of 9 bytes: 240 + 4500 = 4740.
inline constexpr int Size = 4740;
inline constexpr int TotalPagesAt = 50;
inline constexpr int FaxPrintSecondAt = 82;
inline constexpr int FaxSentAt = 92;
inline constexpr int CopiesBWAt = 150;
inline constexpr int PrintsBWAt = 154;
inline constexpr int ScanBWAt = 170;
inline constexpr int IFaxPrintAt = 186;
inline constexpr int IFaxSentAt = 194;
inline constexpr int FaxPrintAt = 202;
// Six packed-decimal bytes, 234..239, ending where the entries begin.
inline constexpr int ReadingDateAt = 234;
inline constexpr int EntriesAt = 240;
inline constexpr int EntryCount = 500;
// CodeSize 5 plus a 4-byte count.
inline constexpr int EntrySize = 9; // 5-byte code, 4-byte count
inline constexpr int CodeSize = 5;
} // namespace r01

namespace r04 {
inline constexpr int Size = 292;
inline constexpr int ReadingDateAt = 50;
} // namespace r04

namespace r06 {
// 52 bytes of head plus 500 entries of 172 bytes: 52 + 86000 = 86052.
inline constexpr int Size = 86052;
inline constexpr int EntriesAt = 52;
inline constexpr int EntryCount = 500;
inline constexpr int EntrySize = 172;
inline constexpr int CodeSize = 8;
// The first counter sits right after the 8-byte code, at CounterAt[0].
inline constexpr int PrintsBWAt = 8;
inline constexpr int R06CounterCount = 13;
// Offsets within one entry; CounterAt[i] is written to CounterColumns[i].
inline constexpr int CounterAt[R06CounterCount] = {8, 16, 24, 32, 40, 48, 56, 64, 68, 72, 80, 94, 98};
inline constexpr Counter CounterColumns[R06CounterCount]
    = {Counter::PrintsBW,        Counter::PrintsColour, Counter::CopiesBW,      Counter::CopiesSingleColour,
       Counter::CopiesColour,    Counter::ScanBW,       Counter::ScanColour,    Counter::IFaxBW,
       Counter::IFaxColour,      Counter::SendFaxBW,    Counter::SendFaxColour, Counter::ReceiveFaxBW,
       Counter::ReceiveFaxColour};
} // namespace r06
using r06::R06CounterCount;

namespace r08 {
inline constexpr int Size = 300;
// Same offset as the ".R04" date, after the model name and serial number.
inline constexpr int ReadingDateAt = 50;
struct SingleCounter
{
    int offset;
    Counter column;
};
inline constexpr SingleCounter SingleCounters[] = {
    {76, Counter::CopiesBW},
    {80, Counter::CopiesTwoColour},
    {84, Counter::CopiesSingleColour},
    {88, Counter::CopiesColour},
    {92, Counter::PrintsBW},
    {96, Counter::PrintsColour},
    {100, Counter::FilingPrintsBW},
    {104, Counter::FilingPrintsTwoColour},
    {108, Counter::FilingPrintsSingleColour},
    {112, Counter::FilingPrintsColour},
    {124, Counter::IFaxPrint},
    {136, Counter::OtherPrintsBW},
    {140, Counter::OtherPrintsColour},
    {144, Counter::ScanBW},
    {148, Counter::ScanTwoColour},
    {152, Counter::ScanSingleColour},
    {156, Counter::ScanColour},
    {168, Counter::IFaxSent},
};
inline constexpr int FaxPrintFirstAt = 116;
inline constexpr int FaxPrintSecondAt = 120;
inline constexpr int FaxSentFirstAt = 160;
inline constexpr int FaxSentSecondAt = 164;
} // namespace r08

namespace r07 {
inline constexpr int VersionAt = 50;
inline constexpr int Version8RecordSizeAt = 712;
inline constexpr int RecordCount = 500;
inline constexpr int NameSize = 255;
// 257 is NameSize + 2. The 96 bytes up to CoverageAt make four for each of the 24 counters.
inline constexpr int CountersAt = 257;
inline constexpr int CoverageAt = 353;
inline constexpr int R07CounterCount = 24;
inline constexpr int R07CoverageCount = 4;
// Written in this order, one column for each counter read from CountersAt on.
inline constexpr Counter CounterColumns[R07CounterCount] = {Counter::PrintsBW,
                                                            Counter::PrintsColour,
                                                            Counter::CopiesBW,
                                                            Counter::CopiesTwoColour,
                                                            Counter::CopiesSingleColour,
                                                            Counter::CopiesColour,
                                                            Counter::FilingPrintsBW,
                                                            Counter::FilingPrintsTwoColour,
                                                            Counter::FilingPrintsSingleColour,
                                                            Counter::FilingPrintsColour,
                                                            Counter::OtherPrintsBW,
                                                            Counter::OtherPrintsColour,
                                                            Counter::ScanBW,
                                                            Counter::ScanTwoColour,
                                                            Counter::ScanSingleColour,
                                                            Counter::ScanColour,
                                                            Counter::Line1Fax,
                                                            Counter::Line2Fax,
                                                            Counter::IFaxSend,
                                                            Counter::IPFaxSend,
                                                            Counter::TotalPagesBW,
                                                            Counter::TotalPagesTwoColour,
                                                            Counter::TotalPagesSingleColour,
                                                            Counter::TotalPagesColour};
inline constexpr Counter CoverageColumns[R07CoverageCount]
    = {Counter::CoverageBlack, Counter::CoverageCyan, Counter::CoverageMagenta, Counter::CoverageYellow};

// Each size is firstRecordAt + 500 * recordSize. Example: Version8 is 714 + 500 * 377 = 189214.
// The record-count word sits 4 bytes before the first record.
struct Layout
{
    int size; // bytes read
    int countAt; // record-count word
    int firstRecordAt;
    int recordSize;
    // Only Newest sets this.
    bool skipsFFNames; // the newest layout marks unused records with a leading 0xFF
};
inline constexpr Layout Version8Short{181214, 710, 714, 361, false};
inline constexpr Layout Version8{189214, 710, 714, 377, false};
inline constexpr Layout Version20{190198, 1694, 1698, 377, false};
inline constexpr Layout Newest{191018, 2514, 2518, 377, true};
// The largest of the four sizes, so reading this many bytes covers every layout.
inline constexpr int LargestSize = Newest.size;

// By the version word at 50 and, for version 8, the word at 712.
inline const Layout &chooseLayout(std::uint16_t version, std::uint16_t version8RecordSize)
{
    // Only version 8 looks at the second word; any version other than 8 or 20, unknown ones
    // included, gets Newest.
    if (version == 8)
        return version8RecordSize == 361 ? Version8Short : Version8;
    if (version == 20)
        return Version20;
    return Newest;
}
} // namespace r07
using r07::R07CounterCount;
using r07::R07CoverageCount;

} // namespace quelt::meter::layout

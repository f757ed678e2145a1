/*
 * Builds the two fixed layouts of the totals steps from one table of meter names. Each entry
 * carries flags for the per-account step (Clicks) and the per-device step (MachineClicks), and its
 * Last and Cumulative column names are built once from the staged name. metersOf filters that
 * table in order and pairs entry i with names 2i and 2i + 1. makeClicks and makeMachineClicks add
 * the tables, derived columns and noted column, and clicks() and machineClicks() each keep one
 * built layout. totalColumns() fixes the positions that totalColumnIndex and the billed indexes
 * rely on.
 */
#include "TotalsLayout.h"

namespace quelt {

namespace {

// Only string literals are passed, so the QLatin1String always points at storage that lives as
// long as the program.
constexpr QLatin1String L(const char *s)
{
    return QLatin1String(s);
}

// Meter X has the columns Last + X and Cumulative + X, except the two reading totals.
struct MeterName
{
    // The staged column name, and the base of the Last and Cumulative names built in
    // totalColumnNames().
    const char *staged;
    // Kept by metersOf(true), the Clicks step: 36 entries are set.
    bool perAccount;
    // Kept by metersOf(false), the MachineClicks step: 22 entries are set.
    bool perDevice;
};

// Every meter of either step, in the order the steps handle them.
constexpr MeterName AllMeters[] = {
    {"CurrentReadingBW", true, true},
    {"CurrentReadingColour", true, true},
    {"PrintsBW", true, true},
    {"PrintsColour", true, true},
    {"CopiesBW", true, true},
    {"CopiesColour", true, true},
    {"CopiesSingleColour", true, true},
    {"CopiesTwoColour", true, true},
    {"ScanBW", true, true},
    {"ScanColour", true, true},
    {"IFaxBW", true, false},
    {"IFaxColour", true, false},
    {"SendFaxBW", true, false},
    {"SendFaxColour", true, false},
    {"ReceiveFaxBW", true, false},
    {"ReceiveFaxColour", true, false},
    {"FilingPrintsBW", true, true},
    {"FilingPrintsColour", true, true},
    {"FilingPrintsTwoColour", true, true},
    {"FilingPrintsSingleColour", true, true},
    {"OtherPrintsBW", true, true},
    {"OtherPrintsColour", true, true},
    {"ScanTwoColour", true, true},
    {"ScanSingleColour", true, true},
    {"Line1Fax", true, false},
    {"Line2Fax", true, false},
    {"IFaxSend", true, false},
    {"IPFaxSend", true, false},
    {"TotalPagesBw", true, false},
    {"TotalPagesTwoColour", true, false},
    {"TotalPagesSingleColour", true, false},
    {"TotalPagesColour", true, false},
    {"CoverageBlack", true, false},
    {"CoverageCyan", true, false},
    {"CoverageMagenta", true, false},
    {"CoverageYellow", true, false},
    {"FaxPrint", false, true},
    {"IFaxPrint", false, true},
    {"FaxSent", false, true},
    {"IFaxSent", false, true},
};

// Last and cumulative column names of every meter, built once and kept for the program's life.
const std::vector<QByteArray> &totalColumnNames()
{
    // Built on first use; the meters' QLatin1Strings point into these QByteArrays, so the const
    // vector must never change once built.
    static const std::vector<QByteArray> names = [] {
        std::vector<QByteArray> n;
        for (const MeterName &m : AllMeters) {
            const QByteArray x(m.staged);
            // The two reading meters break the naming rule: "CurrentReadingBW" gives LastReadingBW
            // and CumulativeTotalBW, while "PrintsBW" gives LastPrintsBW and CumulativePrintsBW.
            if (x == "CurrentReadingBW")
                n.insert(n.end(), {"LastReadingBW", "CumulativeTotalBW"});
            else if (x == "CurrentReadingColour")
                n.insert(n.end(), {"LastReadingColour", "CumulativeTotalColour"});
            else
                n.insert(n.end(), {"Last" + x, "Cumulative" + x});
        }
        return n;
    }();
    return names;
}

std::vector<Meter> metersOf(bool perAccount)
{
    // names covers every entry of AllMeters, so entry i always owns names 2i and 2i + 1 whichever
    // meters are kept; FaxPrint at i = 36 takes names 72 and 73.
    const std::vector<QByteArray> &names = totalColumnNames();
    std::vector<Meter> meters;
    for (size_t i = 0; i < std::size(AllMeters); ++i) {
        const MeterName &m = AllMeters[i];
        // The filter keeps the table's order, which becomes the order of the meters and of
        // totalColumns().
        if (perAccount ? m.perAccount : m.perDevice)
            meters.push_back({L(m.staged), QLatin1String(names[2 * i]), QLatin1String(names[2 * i + 1])});
    }
    return meters;
}

TotalsLayout makeClicks()
{
    TotalsLayout layout;
    layout.operation = QStringLiteral("UpdateTotals");
    layout.stagedTable = QStringLiteral("InputData");
    layout.totalsTable = QStringLiteral("Clicks");
    // Total rows of Clicks are found by serial number and account code, so staged and total reads
    // select AccountCode.
    layout.perAccountCode = true;
    layout.meters = metersOf(true);
    // Every term names a column of totalColumns(); the billing amounts subtract the billed totals,
    // so a CumulativeTotalBW of 1200 with TotalBilledForBW 1000 gives BillingAmountBW 200.
    layout.derived = {
        {L("CumulativeTotal"), {{L("CumulativeTotalColour"), +1}, {L("CumulativeTotalBW"), +1}}},
        {L("BillingAmountBW"), {{L("CumulativeTotalBW"), +1}, {L("TotalBilledForBW"), -1}}},
        {L("BillingAmountColour"), {{L("CumulativeTotalColour"), +1}, {L("TotalBilledForColour"), -1}}},
    };
    // Reported as the noted column of a failure once the step reaches the total row's columns.
    layout.notedWhileWritingTotals = L("LastCopiesTwoColour");
    return layout;
}

TotalsLayout makeMachineClicks()
{
    TotalsLayout layout;
    layout.operation = QStringLiteral("UpdateMachineTotals");
    layout.stagedTable = QStringLiteral("MachineInputData");
    layout.totalsTable = QStringLiteral("MachineClicks");
    layout.perAccountCode = false;
    layout.meters = metersOf(false);
    // No billing amounts here, and every term is added.
    layout.derived = {
        {L("CumulativeTotal"), {{L("CumulativeTotalColour"), +1}, {L("CumulativeTotalBW"), +1}}},
        {L("TotalCopies"),
         {{L("CumulativeCopiesBW"), +1},
          {L("CumulativeCopiesColour"), +1},
          {L("CumulativeCopiesSingleColour"), +1},
          {L("CumulativeCopiesTwoColour"), +1}}},
        {L("TotalPrints"),
         {{L("CumulativePrintsBW"), +1},
          {L("CumulativePrintsColour"), +1},
          {L("CumulativeOtherPrintsColour"), +1},
          {L("CumulativeOtherPrintsBW"), +1},
          {L("CumulativeFilingPrintsBW"), +1},
          {L("CumulativeFilingPrintsColour"), +1},
          {L("CumulativeFilingPrintsTwoColour"), +1},
          {L("CumulativeFilingPrintsSingleColour"), +1}}},
        {L("TotalScans"),
         {{L("CumulativeScanBW"), +1},
          {L("CumulativeScanColour"), +1},
          {L("CumulativeScanSingleColour"), +1},
          {L("CumulativeScanTwoColour"), +1}}},
        // The sent-fax meters are not counted.
        {L("TotalFaxes"), {{L("CumulativeFaxPrint"), +1}, {L("CumulativeIFaxPrint"), +1}}},
    };
    return layout;
}

} // namespace

std::vector<QLatin1String> TotalsLayout::totalColumns() const
{
    std::vector<QLatin1String> columns;
    // Two columns per meter plus the two billed totals.
    columns.reserve(meters.size() * 2 + 2);
    for (const Meter &m : meters) {
        columns.push_back(m.last);
        columns.push_back(m.cumulative);
    }
    // Appended after the meters, so with Clicks' 36 meters they sit at 72 and 73, as
    // billedBWIndex() and billedColourIndex() compute.
    columns.push_back(L("TotalBilledForBW"));
    columns.push_back(L("TotalBilledForColour"));
    return columns;
}

int TotalsLayout::totalColumnIndex(QLatin1String column) const
{
    // Rebuilds and scans the whole list on each call; the run calls it once per derived term when
    // it starts.
    const std::vector<QLatin1String> columns = totalColumns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i] == column)
            return int(i);
    return -1;
}

const TotalsLayout &TotalsLayout::clicks()
{
    // Built on the first call; the returned reference stays valid, which TotalsStatements relies
    // on as it keeps the layout by reference.
    static const TotalsLayout layout = makeClicks();
    return layout;
}

const TotalsLayout &TotalsLayout::machineClicks()
{
    static const TotalsLayout layout = makeMachineClicks();
    return layout;
}

} // namespace quelt

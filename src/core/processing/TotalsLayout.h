#pragma once

#include <QLatin1String>
#include <QString>

#include <vector>

namespace quelt {

// One meter of a totals table: the staged reading, the last reading and the cumulative total.
struct Meter
{
    QLatin1String staged;
    QLatin1String last;
    QLatin1String cumulative;
};

// A column computed from other columns of the same total row after the counter rule: the sum
// of its terms, each added or subtracted.
struct DerivedColumn
{
    struct Term
    {
        QLatin1String column;
        int sign; // +1 or -1
    };
    QLatin1String column;
    std::vector<Term> terms;
};

// What tells the two totals steps apart: the staging table they read, the totals table they
// write, the meters in the order they are handled, the derived columns, and what the failure
// text notes. Everything else they share (TotalsUpdate).
struct TotalsLayout
{
    QString operation; // "UpdateTotals" / "UpdateMachineTotals"
    QString stagedTable; // "InputData" / "MachineInputData"
    QString totalsTable; // "Clicks" / "MachineClicks"
    bool perAccountCode; // total rows keyed by the account code too
    std::vector<Meter> meters;
    std::vector<DerivedColumn> derived;
    // Noted just before the total row's columns are written; empty when the step notes none there.
    QLatin1String notedWhileWritingTotals;

    // The integer columns read from a total row, in this order: Last and Cumulative of each
    // meter (2i, 2i + 1), then TotalBilledForBW and TotalBilledForColour.
    std::vector<QLatin1String> totalColumns() const;
    // Position of a column in totalColumns(); -1 when it is not there.
    int totalColumnIndex(QLatin1String column) const;
    int billedBWIndex() const { return int(meters.size()) * 2; }
    int billedColourIndex() const { return int(meters.size()) * 2 + 1; }

    // UpdateTotals: InputData into Clicks, 36 meters.
    static const TotalsLayout &clicks();
    // UpdateMachineTotals: MachineInputData into MachineClicks, 22 meters.
    static const TotalsLayout &machineClicks();
};

} // namespace quelt

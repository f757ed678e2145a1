#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

namespace quelt::meter {

// Every integer column the decoder stages into InputData or MachineInputData.
enum class Counter : std::uint8_t {
    CurrentReadingBW,
    CurrentReadingColour,
    PrintsBW,
    PrintsColour,
    CopiesBW,
    CopiesColour,
    CopiesSingleColour,
    CopiesTwoColour,
    ScanBW,
    ScanColour,
    ScanTwoColour,
    ScanSingleColour,
    IFaxBW,
    IFaxColour,
    SendFaxBW,
    SendFaxColour,
    ReceiveFaxBW,
    ReceiveFaxColour,
    FilingPrintsBW,
    FilingPrintsColour,
    FilingPrintsTwoColour,
    FilingPrintsSingleColour,
    OtherPrintsBW,
    OtherPrintsColour,
    Line1Fax,
    Line2Fax,
    IFaxSend,
    IPFaxSend,
    TotalPagesBW,
    TotalPagesTwoColour,
    TotalPagesSingleColour,
    TotalPagesColour,
    CoverageBlack,
    CoverageCyan,
    CoverageMagenta,
    CoverageYellow,
    FaxPrint,
    IFaxPrint,
    FaxSent,
    IFaxSent,
};

inline constexpr int CounterCount = int(Counter::IFaxSent) + 1;

// The column's name as the schema spells it (TotalPagesBW is the column TotalPagesBw).
const char *counterColumn(Counter c);

// Whether the table has the column.
bool inputDataHas(Counter c);
bool machineInputDataHas(Counter c);

// One staged row. The text columns and the date are always assigned; a counter only when set(),
// and an unassigned counter keeps the table's default (0, or the stored value when a row is
// updated). MachineInputData has no AccountCode.
struct StagedRow
{
    int departmentId = 0;
    QString serialNumber;
    QDateTime readingDate; // naive wall-clock value
    QString modelName;
    QString deviceName;
    QString machineCode;
    QString location;
    QString accountCode;

    void set(Counter c, std::int32_t value)
    {
        m_values[std::size_t(c)] = value;
        m_assigned.set(std::size_t(c));
    }
    bool isAssigned(Counter c) const { return m_assigned.test(std::size_t(c)); }
    // The value as the table would hold it: 0 when not assigned.
    std::int32_t value(Counter c) const { return m_values[std::size_t(c)]; }
    const std::bitset<CounterCount> &assigned() const { return m_assigned; }

    bool operator==(const StagedRow &) const = default;

private:
    std::array<std::int32_t, CounterCount> m_values{};
    std::bitset<CounterCount> m_assigned;
};

} // namespace quelt::meter

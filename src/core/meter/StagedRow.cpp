/*
 * Maps each staged counter to the column that holds it and tells which of the two staging tables
 * has that column. The writer uses counterColumn for the name it binds and the two predicates to
 * skip counters a table lacks. Only the four fax counters FaxPrint, IFaxPrint, FaxSent and
 * IFaxSent are missing from InputData; MachineInputData holds 22 counters, so a counter can sit in
 * one table, the other, or both.
 */
#include "StagedRow.h"

namespace quelt::meter {

// Every enumerator has its own case, so a new Counter needs a case here too or it reaches the end
// of the switch.
const char *counterColumn(Counter c)
{
    switch (c) {
    case Counter::CurrentReadingBW:
        return "CurrentReadingBW";
    case Counter::CurrentReadingColour:
        return "CurrentReadingColour";
    case Counter::PrintsBW:
        return "PrintsBW";
    case Counter::PrintsColour:
        return "PrintsColour";
    case Counter::CopiesBW:
        return "CopiesBW";
    case Counter::CopiesColour:
        return "CopiesColour";
    case Counter::CopiesSingleColour:
        return "CopiesSingleColour";
    case Counter::CopiesTwoColour:
        return "CopiesTwoColour";
    case Counter::ScanBW:
        return "ScanBW";
    case Counter::ScanColour:
        return "ScanColour";
    case Counter::ScanTwoColour:
        return "ScanTwoColour";
    case Counter::ScanSingleColour:
        return "ScanSingleColour";
    case Counter::IFaxBW:
        return "IFaxBW";
    case Counter::IFaxColour:
        return "IFaxColour";
    case Counter::SendFaxBW:
        return "SendFaxBW";
    case Counter::SendFaxColour:
        return "SendFaxColour";
    case Counter::ReceiveFaxBW:
        return "ReceiveFaxBW";
    case Counter::ReceiveFaxColour:
        return "ReceiveFaxColour";
    case Counter::FilingPrintsBW:
        return "FilingPrintsBW";
    case Counter::FilingPrintsColour:
        return "FilingPrintsColour";
    case Counter::FilingPrintsTwoColour:
        return "FilingPrintsTwoColour";
    case Counter::FilingPrintsSingleColour:
        return "FilingPrintsSingleColour";
    case Counter::OtherPrintsBW:
        return "OtherPrintsBW";
    case Counter::OtherPrintsColour:
        return "OtherPrintsColour";
    case Counter::Line1Fax:
        return "Line1Fax";
    case Counter::Line2Fax:
        return "Line2Fax";
    case Counter::IFaxSend:
        return "IFaxSend";
    case Counter::IPFaxSend:
        return "IPFaxSend";
    case Counter::TotalPagesBW:
        // This name breaks the pattern of the others: it is spelled as the schema spells the
        // column, not as the enumerator.
        return "TotalPagesBw";
    case Counter::TotalPagesTwoColour:
        return "TotalPagesTwoColour";
    case Counter::TotalPagesSingleColour:
        return "TotalPagesSingleColour";
    case Counter::TotalPagesColour:
        return "TotalPagesColour";
    case Counter::CoverageBlack:
        return "CoverageBlack";
    case Counter::CoverageCyan:
        return "CoverageCyan";
    case Counter::CoverageMagenta:
        return "CoverageMagenta";
    case Counter::CoverageYellow:
        return "CoverageYellow";
    case Counter::FaxPrint:
        return "FaxPrint";
    case Counter::IFaxPrint:
        return "IFaxPrint";
    case Counter::FaxSent:
        return "FaxSent";
    case Counter::IFaxSent:
        return "IFaxSent";
    }
    // Reached only by a value that names no enumerator, since every enumerator returns above.
    return "";
}

// Listed by exclusion: a counter added to the enumeration later counts as an InputData column
// until it is added to the false cases.
bool inputDataHas(Counter c)
{
    switch (c) {
    case Counter::FaxPrint:
    case Counter::IFaxPrint:
    case Counter::FaxSent:
    case Counter::IFaxSent:
        return false;
    default:
        return true;
    }
}

// Listed by inclusion, the opposite of inputDataHas: a new counter is not a MachineInputData
// column until it is added here. IFax, SendFax, ReceiveFax, Line, TotalPages and Coverage counters
// fall to the default.
bool machineInputDataHas(Counter c)
{
    switch (c) {
    case Counter::CurrentReadingBW:
    case Counter::CurrentReadingColour:
    case Counter::PrintsBW:
    case Counter::PrintsColour:
    case Counter::CopiesBW:
    case Counter::CopiesColour:
    case Counter::CopiesSingleColour:
    case Counter::CopiesTwoColour:
    case Counter::ScanBW:
    case Counter::ScanColour:
    case Counter::FilingPrintsBW:
    case Counter::FilingPrintsColour:
    case Counter::FilingPrintsTwoColour:
    case Counter::FilingPrintsSingleColour:
    case Counter::OtherPrintsBW:
    case Counter::OtherPrintsColour:
    case Counter::ScanTwoColour:
    case Counter::ScanSingleColour:
    case Counter::FaxPrint:
    case Counter::IFaxPrint:
    case Counter::FaxSent:
    case Counter::IFaxSent:
        return true;
    default:
        return false;
    }
}

} // namespace quelt::meter

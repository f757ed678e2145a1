/*
 * Lists, for each report, the variables its template fills, pairing each variable name with a
 * number. account gives one list shared by the three account reports, and only two of its entries
 * depend on the type; device gives a fixed list for the device-totals report.
 */
#include "ReportVariableTexts.h"

namespace quelt::reports {

QList<ReportVariableTexts::Variable> ReportVariableTexts::account(AccountReportType type)
{
    // The title and the outer totals' label differ between the three reports.
    const int title = type == AccountReportType::Machine ? 224 : 225;
    // The "GroupTotals" variable takes 368 only for Group and 221 for the other two types, while
    // ReportTitle is 224 for Machine and 225 for AccountCode and Group.
    const int outerTotals = type == AccountReportType::Group ? 368 : 221;
    return {
        {"ReportTitle", title},
        {"AccountCode", 93},
        {"UserName", 94},
        {"TotalClicks", 95},
        {"BW", 370},
        {"Colour", 236},
        {"TotalCost", 96},
        {"ClickCharge", 89},
        {"ClickAmount", 97},
        {"CurrentBilling", 91},
        {"DateLastBilled", 98},
        {"LastCollected", 21},
        {"MachineTotals", 99},
        {"AccountTotals", 101},
        {"GroupTotals", outerTotals},
        {"Printed", 100},
        {"DeviceName", 60},
        {"SerialNumber", 30},
        {"ModelName", 87},
        {"StandAlone", 90},
        {"GroupName", 367},
        {"AlreadyBilledFor", 92},
        {"ClickToViewDetails", 372},
        {"Of", 377},
    };
}

// Unlike account, this list has no parameter and is the same on every call.
QList<ReportVariableTexts::Variable> ReportVariableTexts::device()
{
    return {
        {"ReportTitle", 322}, {"ModelName", 56},   {"SerialNumber", 55}, {"DeviceName", 60}, {"ClickAmount", 97},
        {"Copies", 354},      {"Prints", 353},     {"Scans", 378},       {"Faxes", 379},     {"Printed", 100},
        {"DeviceTotal", 352}, {"TotalClicks", 95}, {"BW", 370},          {"Colour", 236},    {"SingleColour", 308},
        {"TwoColour", 309},   {"Of", 377},
    };
}

} // namespace quelt::reports

#pragma once

#include "SqlLines.h"

namespace quelt::db {

// The statements of the four report queries of the data module, line by line as they are designed.
// Before each preview three lines of an account report query (the filter, department and order
// lines) or two of the device-totals query (department and order) are replaced by number; the
// numbers below say which.
struct ReportQueryLines
{
    // aqryRptMultiAccountCode and aqryRptMultiMachine: 21 lines.
    static SqlLines accountCode();
    static SqlLines machine();
    // aqryRptMultiGroup: 26 lines.
    static SqlLines group();
    // qryRptDevicetotals: 10 lines.
    static SqlLines deviceTotals();

    static constexpr int AccountFilterLine = 18;
    static constexpr int AccountDepartmentLine = 19;
    static constexpr int AccountOrderLine = 20;
    static constexpr int GroupFilterLine = 23;
    static constexpr int GroupDepartmentLine = 24;
    static constexpr int GroupOrderLine = 25;
    static constexpr int DeviceDepartmentLine = 8;
    static constexpr int DeviceOrderLine = 9;
};

} // namespace quelt::db

#pragma once

#include "core/db/SqlLines.h"

#include <QVariant>
#include <QVariantMap>

namespace quelt::reports {

// The orders of the device-totals report; those by a total put the largest count first.
enum class DeviceReportOrdering {
    ModelName,
    SerialNumber,
    TotalCopies,
    TotalPrints,
    TotalScans,
    TotalFaxes
};

// How the device report's choices rewrite the department and order lines of its query. Both lines
// are rewritten every time.
class DeviceReportQuery
{
public:
    static QString departmentText(bool allDepartments);
    static QString orderText(DeviceReportOrdering ordering);

    // Replaces both lines and returns the values of the parameters the statement now names.
    static QVariantMap replaceLines(db::SqlLines &statement, bool allDepartments, DeviceReportOrdering ordering,
                                    const QVariant &currentDepartmentId);
};

} // namespace quelt::reports

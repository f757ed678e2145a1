/*
 * Builds the department and order texts of the device-totals statement and writes them into its
 * two fixed lines, returning DepartmentID only when the department text names it. No state is
 * kept, so each call stands on its own.
 */
#include "DeviceReportQuery.h"

#include "core/db/ReportQueryLines.h"

namespace quelt::reports {

QString DeviceReportQuery::departmentText(bool allDepartments)
{
    // The text is empty when all departments are shown, so the statement then names no
    // ":DepartmentID".
    return allDepartments ? QString() : QStringLiteral("AND ( D.DepartmentID = :DepartmentID )");
}

QString DeviceReportQuery::orderText(DeviceReportOrdering ordering)
{
    // Each order starts with C.DepartmentID so that rows stay grouped by department; the doubled
    // blanks in some texts make no difference to SQL.
    switch (ordering) {
    case DeviceReportOrdering::ModelName:
        return QStringLiteral("ORDER BY C.DepartmentID, M.ModelName");
    case DeviceReportOrdering::SerialNumber:
        return QStringLiteral("ORDER BY C.DepartmentID,  C.SerialNumber");
    case DeviceReportOrdering::TotalCopies:
        return QStringLiteral("ORDER BY C.DepartmentID,  C.TotalCopies DESC");
    case DeviceReportOrdering::TotalPrints:
        return QStringLiteral("ORDER BY C.DepartmentID, C.TotalPrints DESC");
    case DeviceReportOrdering::TotalScans:
        return QStringLiteral("ORDER BY C.DepartmentID,  C.TotalScans DESC");
    case DeviceReportOrdering::TotalFaxes:
        return QStringLiteral("ORDER BY C.DepartmentID, C.TotalFaxes DESC");
    }
    return QString();
}

QVariantMap DeviceReportQuery::replaceLines(db::SqlLines &statement, bool allDepartments, DeviceReportOrdering ordering,
                                            const QVariant &currentDepartmentId)
{
    statement.setLine(db::ReportQueryLines::DeviceDepartmentLine, departmentText(allDepartments));
    statement.setLine(db::ReportQueryLines::DeviceOrderLine, orderText(ordering));
    // The department line is empty here and names no parameter, so no value is bound.
    if (allDepartments)
        return {};
    return {{QStringLiteral("DepartmentID"), currentDepartmentId}};
}

} // namespace quelt::reports

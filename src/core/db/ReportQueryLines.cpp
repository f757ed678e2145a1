#include "ReportQueryLines.h"

namespace quelt::db {

namespace {

// The columns every account report reads, up to the device's charges and name (lines 0 to 8); line
// 7 differs between the queries. The department's key ends line 0, so the lines keep their numbers:
// the templates break on it (two departments may hold codes and groups of the same name).
QStringList accountColumns(const QString &machineLine)
{
    return {
        QStringLiteral("SELECT A.AccountCode, A.UserName, D.Name, C.DepartmentID,"),
        QStringLiteral("C.CumulativeTotal, C.TotalBilledFor,"),
        QStringLiteral("C.CumulativeTotalBW, C.TotalBilledForBW,"),
        QStringLiteral("C.CumulativeTotalColour, C.TotalBilledForColour,"),
        QStringLiteral("C.BillingAmountBW, C.BillingAmountColour, C.BillingAmountDate,"),
        QStringLiteral("C.CumulativePrintsBW, C.CumulativePrintsColour, C.CumulativeCopiesBW,"),
        QStringLiteral("C.CumulativeCopiesColour, C.CumulativeCopiesSingleColour,"),
        machineLine,
        QStringLiteral("M.ClickChargeBW, M.ClickChargeColour, M.DeviceName,"),
    };
}

// BillingCost: pages not yet billed; TotalCost: every page; BilledCost: pages already billed.
const QStringList CostColumns = {
    QStringLiteral(
        "( ( C.BillingAmountBW   * M.ClickChargeBW ) + ( C.BillingAmountColour   * M.ClickChargeColour ) ) AS BillingCost,"),
    QStringLiteral(
        "( ( C.CumulativeTotalBW * M.ClickChargeBW ) + ( C.CumulativeTotalColour * M.ClickChargeColour ) ) AS TotalCost,"),
    QStringLiteral(
        "( ( C.TotalBilledForBW  * M.ClickChargeBW ) + ( C.TotalBilledForColour  * M.ClickChargeColour ) ) AS BilledCost"),
};

// The joins of account code, totals, device and department; the last one ends as given.
QStringList accountJoins(const QString &lastJoinEnd)
{
    return {
        QStringLiteral("WHERE ( A.AccountCode  = C.AccountCode  ) AND"),
        QStringLiteral("( M.SerialNumber = C.SerialNumber ) AND"),
        QStringLiteral("( A.DepartmentID = D.DepartmentID ) AND"),
        QStringLiteral("( C.DepartmentID = D.DepartmentID ) AND"),
        QStringLiteral("( M.DepartmentID = D.DepartmentID )") + lastJoinEnd,
    };
}

const QString DepartmentLine = QStringLiteral("AND ( D.DepartmentID = :DepartmentID  )");

// The statement of the account code and the machine report: they differ in the device's columns,
// the filter's comment and the order.
SqlLines accountStatement(const QString &machineLine, const QString &filterComment, const QString &order)
{
    return SqlLines(accountColumns(machineLine) + CostColumns
                    + QStringList{QStringLiteral("FROM AccountCodes A, Clicks C, Machines M, Departments D")}
                    + accountJoins(QString()) + QStringList{filterComment, DepartmentLine, order});
}

} // namespace

SqlLines ReportQueryLines::accountCode()
{
    return accountStatement(QStringLiteral("M.SerialNumber, M.ModelName, M.DateLastCollected,"),
                            QStringLiteral("-- account filter here"),
                            QStringLiteral("ORDER BY C.DepartmentID, C.AccountCode, C.SerialNumber"));
}

SqlLines ReportQueryLines::machine()
{
    return accountStatement(QStringLiteral("M.SerialNumber, M.ModelName, M.DateLastCollected, M.StandAlone,"),
                            QStringLiteral("-- machine filter goes here"),
                            QStringLiteral("ORDER BY C.DepartmentID, C.SerialNumber, C.AccountCode"));
}

SqlLines ReportQueryLines::group()
{
    // An account code in two groups yields its rows once per group.
    return SqlLines(accountColumns(QStringLiteral("M.SerialNumber, M.ModelName, M.DateLastCollected,"))
                    + QStringList{QStringLiteral("G.Name As GroupName, G.GroupID,")} + CostColumns
                    + QStringList{QStringLiteral(
                        "FROM AccountCodes A, Clicks C, Machines M, Departments D, Groups G, GroupMembers GM")}
                    + accountJoins(QStringLiteral(" AND"))
                    + QStringList{QStringLiteral("( G.DepartmentID = D.DepartmentID ) AND"),
                                  QStringLiteral("( GM.AccountCodeDepartMent = D.DepartmentID ) AND"),
                                  QStringLiteral("( GM.AccountCode = A.AccountCode)  AND"),
                                  QStringLiteral("( G.GroupID = GM.GroupID)"), QStringLiteral("--   Group filter here"),
                                  DepartmentLine,
                                  QStringLiteral("ORDER BY C.DepartmentID,G.Name, C.AccountCode, C.SerialNumber")});
}

SqlLines ReportQueryLines::deviceTotals()
{
    return SqlLines({
        QStringLiteral(
            "SELECT C.DepartmentID, M.SerialNumber, M.ModelName, M.DeviceName, C.TotalCopies, C.TotalPrints, "
            "C.TotalScans, C.TotalFaxes,"),
        QStringLiteral(
            "C.CumulativePrintsBW, C.CumulativePrintsColour, C.CumulativeCopiesBW, C.CumulativeCopiesColour,"),
        QStringLiteral(
            "C.CumulativeCopiesTwoColour, C.CumulativeCopiesSingleColour,  C.CumulativeFilingPrintsBW, "
            "C.CumulativeFilingPrintsColour, C.CumulativeFilingPrintsTwoColour, C.CumulativeFilingPrintsSingleColour,"),
        QStringLiteral(
            "C.CumulativeOtherPrintsBW, C.CumulativeOtherPrintsColour, C.CumulativeFaxPrint, C.CumulativeIFaxPrint , "
            "C.SerialNumber"),
        QStringLiteral("FROM  MachineClicks C, Machines M, Departments D"),
        QStringLiteral("WHERE   M.SerialNumber = C.SerialNumber"),
        QStringLiteral("AND C.DepartmentID = D.DepartmentID"),
        QStringLiteral("AND    M.DepartmentID = D.DepartmentID"),
        QStringLiteral("AND   D.DepartmentID = :DepartmentID"),
        QStringLiteral("ORDER BY C.DepartmentID, C.SerialNumber"),
    });
}

} // namespace quelt::db

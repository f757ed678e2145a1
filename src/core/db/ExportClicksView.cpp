/*
 * Builds the CREATE VIEW text for ExportClicks from fixed column expressions. The SqlDialect is
 * asked only for month and year extraction and for which engine decides whether costs are cast.
 */
#include "ExportClicksView.h"

#include <QStringList>

namespace quelt::db {

QString createExportClicksStatement(const SqlDialect &dialect)
{
    // Costs are counts times DECIMAL(19,4) charges; the servers keep them exact as DECIMAL(19,4).
    const auto money = [&](const QString &expression) {
        // SQLite gets the bare expression. Other engines get it cast, e.g.
        // CAST(C.CumulativeTotalBW * M.ClickChargeBW AS DECIMAL(19,4)) followed by AS TotalCostBW.
        return dialect.engine() == DbEngine::Sqlite ? expression
                                                    : QStringLiteral("CAST(%1 AS DECIMAL(19,4))").arg(expression);
    };
    // Each cost is a count column of Clicks times the device's charge for that colour. The three
    // pairs use the cumulative, the billing and the billed counts.
    const QString bw = QStringLiteral("C.CumulativeTotalBW * M.ClickChargeBW");
    const QString billingBw = QStringLiteral("C.BillingAmountBW * M.ClickChargeBW");
    const QString billedBw = QStringLiteral("C.TotalBilledForBW * M.ClickChargeBW");
    const QString colour = QStringLiteral("C.CumulativeTotalColour * M.ClickChargeColour");
    const QString billingColour = QStringLiteral("C.BillingAmountColour * M.ClickChargeColour");
    const QString billedColour = QStringLiteral("C.TotalBilledForColour * M.ClickChargeColour");
    // The three total columns cast the whole BW-plus-colour sum once rather than each part.
    // BillingAmountMonthName carries the date itself under that name.
    const QStringList columns = {
        QStringLiteral("C.*"),
        QStringLiteral("A.UserName"),
        dialect.month(QStringLiteral("C.BillingAmountDate")) + QStringLiteral(" AS BillingAmountMonth"),
        QStringLiteral("C.BillingAmountDate AS BillingAmountMonthName"),
        dialect.year(QStringLiteral("C.BillingAmountDate")) + QStringLiteral(" AS BillingAmountYear"),
        QStringLiteral("M.ClickChargeBW"),
        QStringLiteral("M.ClickChargeColour"),
        QStringLiteral("M.DeviceName"),
        QStringLiteral("M.ModelName"),
        money(bw) + QStringLiteral(" AS TotalCostBW"),
        money(billingBw) + QStringLiteral(" AS BillingTotalCostBW"),
        money(billedBw) + QStringLiteral(" AS BilledTotalCostBW"),
        money(colour) + QStringLiteral(" AS TotalCostColour"),
        money(billingColour) + QStringLiteral(" AS BillingTotalCostColour"),
        money(billedColour) + QStringLiteral(" AS BilledTotalCostColour"),
        money(bw + QStringLiteral(" + ") + colour) + QStringLiteral(" AS TotalCost"),
        money(billingBw + QStringLiteral(" + ") + billingColour) + QStringLiteral(" AS BillingCost"),
        money(billedBw + QStringLiteral(" + ") + billedColour) + QStringLiteral(" AS BilledCost"),
    };
    // Columns are joined with a line break and an indent that line them up under SELECT. The inner
    // joins leave out Clicks rows that have no matching account code or device in the same
    // department.
    return QStringLiteral("CREATE VIEW ExportClicks AS\nSELECT ") + columns.join(QLatin1String(",\n       "))
        + QStringLiteral(
               "\nFROM AccountCodes A\n"
               "INNER JOIN Clicks C ON C.DepartmentID = A.DepartmentID AND C.AccountCode = A.AccountCode\n"
               "INNER JOIN Machines M ON C.DepartmentID = M.DepartmentID AND C.SerialNumber = M.SerialNumber");
}

} // namespace quelt::db

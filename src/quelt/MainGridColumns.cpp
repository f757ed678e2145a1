/*
 * Builds the column lists of the main window's grids, as a fresh QList on each call. The two
 * detail grids share counters() behind one name column each, so a change to counters() changes
 * both detail grids at once, in the same place.
 */
#include "MainGridColumns.h"
#include "core/db/Schema.h"

namespace quelt::MainGridColumns {

namespace column = db::schema::column;

// The machine key and its last collection date, with the field names given as literals rather than
// schema constants.
QList<GridColumn> machinesMaster()
{
    return {
        {QStringLiteral("Machine"), 20, 180, {}},
        {QStringLiteral("DateLastCollected"), 21, 110, {}},
    };
}

QList<GridColumn> accountsMaster()
{
    return {{column::Name, 28, 271, {}}};
}

QList<GridColumn> counters()
{
    using namespace GridColours;
    // The order here is the on-screen order after the name column in both detail grids. Only the
    // first three entries give a width; the rest carry 0.
    return {
        {QStringLiteral("CumulativeTotal"), 22, 126, Silver},
        {QStringLiteral("TotalBilledFor"), 23, 120, MoneyGreen},
        {QStringLiteral("BillingAmountDate"), 24, 110, MoneyGreen},
        {QStringLiteral("CumulativeTotalBW"), 242, 0, Totals},
        {QStringLiteral("CumulativeTotalColour"), 243, 0, Totals},
        {QStringLiteral("CumulativeCopiesBW"), 233, 0, Meters},
        {QStringLiteral("CumulativeCopiesColour"), 234, 0, Meters},
        {QStringLiteral("CumulativeCopiesSingleColour"), 235, 0, Meters},
        {QStringLiteral("CumulativeCopiesTwoColour"), 285, 0, Meters},
        {QStringLiteral("CumulativePrintsBW"), 231, 0, Meters},
        {QStringLiteral("CumulativePrintsColour"), 232, 0, Meters},
        {QStringLiteral("CumulativeScanBW"), 323, 0, {}},
        {QStringLiteral("CumulativeScanColour"), 324, 0, {}},
        {QStringLiteral("CumulativeScanSingleColour"), 325, 0, {}},
        {QStringLiteral("CumulativeScanTwoColour"), 326, 0, {}},
        {QStringLiteral("CumulativeLine1Fax"), 327, 0, {}},
        {QStringLiteral("CumulativeIFaxSend"), 329, 0, {}},
    };
}

QList<GridColumn> accountsDetail()
{
    // operator+ joins the lists: 1 name column + 17 counters = 18 columns, with the name first.
    // The name is 220 wide here against 271 in the master grid.
    return QList<GridColumn>{{column::Name, 28, 220, {}}} + counters();
}

QList<GridColumn> machinesDetail()
{
    // The same 18-column shape as accountsDetail, with the Machine field as the name column.
    return QList<GridColumn>{{QStringLiteral("Machine"), 20, 220, {}}} + counters();
}

QList<GridColumn> billingHistory()
{
    using namespace GridColours;
    // The serial number first, then the three billed amounts in money green and the billing date.
    return {
        {column::SerialNumber, 86, 96, {}},
        {QStringLiteral("AmountBilledForBW"), 301, 83, MoneyGreen},
        {QStringLiteral("AmountBilledForColour"), 302, 92, MoneyGreen},
        {QStringLiteral("AmountBilledForTotal"), 303, 90, MoneyGreen},
        {QStringLiteral("BillingDate"), 304, 85, SkyBlue},
    };
}

} // namespace quelt::MainGridColumns

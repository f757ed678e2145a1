#pragma once

#include "GridColumn.h"

namespace quelt {

// The columns of the main window's five grids, left to right.
namespace MainGridColumns {

QList<GridColumn> machinesMaster();
QList<GridColumn> accountsMaster();
QList<GridColumn> accountsDetail();
QList<GridColumn> machinesDetail();
QList<GridColumn> billingHistory();
// The 17 counter columns that both detail grids show after their name column.
QList<GridColumn> counters();

} // namespace MainGridColumns

} // namespace quelt

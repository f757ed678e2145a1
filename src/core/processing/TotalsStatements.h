#pragma once

#include "TotalsLayout.h"

#include "core/db/BatchUpdate.h"
#include "core/db/SqlDialect.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quelt {

// The statements of the totals fold, for one layout: the staged rows it reads, the device rows
// and total rows they name, and the columns it writes back. Every engine runs the same text; the
// values are named parameters (":RunKey", ":DepartmentID", ":StagedDepartment").
class TotalsStatements
{
public:
    // A table the fold writes back: the columns it sets and the keys that find each row, in the
    // order a BatchUpdate takes their values.
    struct Written
    {
        QString table;
        std::vector<db::BatchUpdate::Column> columns;
        std::vector<db::BatchUpdate::Column> keys;
    };

    TotalsStatements(const TotalsLayout &layout, const db::SqlDialect &dialect);

    // The columns of a device row copied from a staged row while SerialNumberMatched is set, in
    // this order.
    static const QStringList &deviceDetails();

    // ---- the staging table: the run's rows ----
    // :RunKey
    QString stagedCount() const;
    // InputDataID, DepartmentID, SerialNumber, AccountCode (NULL without account codes),
    // ReadingDate, the device details, then the staged meters in the layout's order. :RunKey
    QString staged() const;

    // ---- Machines ----
    // SerialNumber of the department's devices. :DepartmentID
    QString devices() const;
    // DateLastCollected, and with details the device details.
    Written devicesWritten(bool withDetails) const;

    // ---- the totals table ----
    // :DepartmentID
    QString departmentTotals() const;
    // SerialNumber, AccountCode (NULL without account codes), DateLastCollected, then
    // TotalsLayout::totalColumns(). The whole department's rows (:DepartmentID), or only those
    // that the run's staged rows of the department name (:DepartmentID, :StagedDepartment, :RunKey).
    QString totals(bool wholeDepartment) const;
    // The meters' Last and Cumulative, DateLastCollected, the derived columns; found by the
    // department, the serial number and, with account codes, the account code.
    Written totalsWritten() const;

private:
    const TotalsLayout &m_layout;
    db::SqlDialect m_dialect;
};

} // namespace quelt

/*
 * Builds the SQL text of the totals fold for one layout. Table and column names come from the
 * layout and are spliced in with arg(); values stay named parameters. The SELECTs fix the column
 * positions that the readers use, and each Written lists columns and then keys in the order the
 * fold sets values on a BatchUpdate.
 */
#include "TotalsStatements.h"

namespace quelt {

namespace {

using Type = db::BatchUpdate::Type;

} // namespace

// The layout is kept by reference, so it must outlive this object; the layouts from
// TotalsLayout::clicks() and machineClicks() live for the whole program.
TotalsStatements::TotalsStatements(const TotalsLayout &layout, const db::SqlDialect &dialect)
    : m_layout(layout)
    , m_dialect(dialect)
{
}

const QStringList &TotalsStatements::deviceDetails()
{
    // This order is the staged SELECT's positions 5 to 7 and the order in which device details are
    // written.
    static const QStringList columns{QStringLiteral("DeviceName"), QStringLiteral("MachineCode"),
                                     QStringLiteral("Location")};
    return columns;
}

QString TotalsStatements::stagedCount() const
{
    return QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RunKey = :RunKey").arg(m_layout.stagedTable);
}

QString TotalsStatements::staged() const
{
    QStringList meterColumns;
    for (const Meter &m : m_layout.meters)
        meterColumns << QString(m.staged);
    // A NULL in place of AccountCode keeps every later position the same in both layouts: the
    // details are at 5 to 7 and the meters start at 8.
    return QStringLiteral("SELECT InputDataID, DepartmentID, SerialNumber, %1, ReadingDate, DeviceName, "
                          "MachineCode, Location, %2 FROM %3 WHERE RunKey = :RunKey")
        .arg(m_layout.perAccountCode ? QStringLiteral("AccountCode") : QStringLiteral("NULL"),
             meterColumns.join(QLatin1String(", ")), m_layout.stagedTable);
}

QString TotalsStatements::devices() const
{
    return QStringLiteral("SELECT SerialNumber FROM Machines WHERE DepartmentID = :DepartmentID");
}

TotalsStatements::Written TotalsStatements::devicesWritten(bool withDetails) const
{
    // The columns to set come first and the keys after them, so a device row's values go date,
    // then details, then department and serial number.
    Written written{QStringLiteral("Machines"),
                    {{QStringLiteral("DateLastCollected"), Type::DateTime}},
                    {{QStringLiteral("DepartmentID"), Type::Integer}, {QStringLiteral("SerialNumber"), Type::Text}}};
    // The details follow DateLastCollected, before the keys.
    if (withDetails)
        for (const QString &c : deviceDetails())
            written.columns.push_back({c, Type::Text});
    return written;
}

QString TotalsStatements::departmentTotals() const
{
    return QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DepartmentID = :DepartmentID").arg(m_layout.totalsTable);
}

QString TotalsStatements::totals(bool wholeDepartment) const
{
    QStringList columns;
    for (QLatin1String c : m_layout.totalColumns())
        columns << QStringLiteral("T.") + QString(c);
    // Positions: 0 serial number, 1 account code or NULL, 2 DateLastCollected, and the total
    // columns from 3 on.
    const QString select
        = QStringLiteral("SELECT T.SerialNumber, %1, T.DateLastCollected, %2 FROM %3 ")
              .arg(m_layout.perAccountCode ? QStringLiteral("T.AccountCode") : QStringLiteral("NULL"),
                   columns.join(QLatin1String(", ")), m_dialect.lockedTable(m_layout.totalsTable, QStringLiteral("T")));
    // No other writer changes the rows until the step commits: a billing on another workstation
    // waits rather than being undone by the billing amounts written here. SQL Server locks the
    // rows read (lockedTable), SQLite the database, and PostgreSQL the department (the fold takes
    // its lock): a lock on every row read would cost as much again as reading it.
    if (wholeDepartment)
        return select + QStringLiteral(" WHERE T.DepartmentID = :DepartmentID");
    // DISTINCT keys in the join keep each total row once, even when several staged rows name it.
    const QString stagedKeys
        = m_layout.perAccountCode ? QStringLiteral("SerialNumber, AccountCode") : QStringLiteral("SerialNumber");
    const QString join = m_layout.perAccountCode
        ? QStringLiteral("S.SerialNumber = T.SerialNumber AND S.AccountCode = T.AccountCode")
        : QStringLiteral("S.SerialNumber = T.SerialNumber");
    // Two department parameters are used; TotalsStore::totals binds both to the same department.
    return select
        + QStringLiteral(" INNER JOIN (SELECT DISTINCT %1 FROM %2 WHERE DepartmentID = :StagedDepartment "
                         "AND RunKey = :RunKey) S "
                         "ON %3 WHERE T.DepartmentID = :DepartmentID")
              .arg(stagedKeys, m_layout.stagedTable, join);
}

TotalsStatements::Written TotalsStatements::totalsWritten() const
{
    // The billed totals are read but never written: only each meter's Last and Cumulative, the
    // date and the derived columns are set.
    Written written{m_layout.totalsTable,
                    {},
                    {{QStringLiteral("DepartmentID"), Type::Integer}, {QStringLiteral("SerialNumber"), Type::Text}}};
    for (const Meter &m : m_layout.meters) {
        written.columns.push_back({QString(m.last), Type::Integer});
        written.columns.push_back({QString(m.cumulative), Type::Integer});
    }
    written.columns.push_back({QStringLiteral("DateLastCollected"), Type::DateTime});
    for (const DerivedColumn &d : m_layout.derived)
        written.columns.push_back({QString(d.column), Type::Integer});
    // AccountCode comes last among the keys, after DepartmentID and SerialNumber.
    if (m_layout.perAccountCode)
        written.keys.push_back({QStringLiteral("AccountCode"), Type::Text});
    return written;
}

} // namespace quelt

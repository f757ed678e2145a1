/*
 * Builds the SQL of the maintenance commands as lists of lines with named parameters. The delete
 * builders pair a table with a WHERE clause. The reset builders set each non-key total column to 0
 * or NULL from the schema's column list. Each list puts Clicks, GroupMembers and similar tables
 * before AccountCodes, Machines, Groups or Departments, so the rows that refer to a department,
 * account, device or group come first.
 */
#include "MaintenanceStatements.h"

#include "core/db/Schema.h"

namespace quelt::tool::MaintenanceStatements {

namespace schema = db::schema;

namespace {

const QString ByDepartment = QStringLiteral("WHERE DepartmentID = :DepartmentID");
const QString ByAccount = QStringLiteral("WHERE AccountCode = :AccountCode AND DepartmentID = :DepartmentID");
const QString BySerial = QStringLiteral("WHERE SerialNumber = :SerialNumber AND DepartmentID = :DepartmentID");

Statement deleteFrom(const QString &table, const QString &condition)
{
    return Statement{{QStringLiteral("DELETE FROM ") + table, condition}};
}

Statement resetStatement(const QString &table, const QString &condition)
{
    // DateLastCollected is set here and skipped by resetList, so it appears once in the SET
    // clause.
    QStringList lines{QStringLiteral("UPDATE ") + table, QStringLiteral("SET DateLastCollected = NULL, ")};
    lines += resetList(table);
    lines.append(condition);
    return Statement{lines};
}

} // namespace

QStringList resetList(const QString &table)
{
    // The device totals have always been written without the blank before "=".
    const QString assign = table == schema::MachineClicks ? QStringLiteral("= ") : QStringLiteral(" = ");
    QStringList lines;
    for (const schema::Column &column : schema::table(table).columns) {
        // Key columns keep their values, so the reset row still belongs to its department and
        // device or account.
        if (column.key || column.name == QLatin1String("DateLastCollected"))
            continue;
        const QString value
            = column.kind == schema::ColumnKind::DateTime ? QStringLiteral("NULL") : QStringLiteral("0");
        lines.append(column.name + assign + value + QLatin1Char(','));
    }
    if (!lines.isEmpty())
        lines.last().back() = QLatin1Char(' ');
    return lines;
}

QList<Statement> deleteAccount()
{
    return {deleteFrom(schema::Clicks, ByAccount), deleteFrom(schema::AccountCodes, ByAccount)};
}

QList<Statement> deleteAllAccounts()
{
    return {deleteFrom(schema::Clicks, ByDepartment), deleteFrom(schema::AccountCodes, ByDepartment)};
}

// Clears the department's Clicks, AccountCodes, MachineClicks and Machines rows before its
// Departments row.
QList<Statement> deleteDepartment()
{
    return {deleteFrom(schema::Clicks, ByDepartment), deleteFrom(schema::AccountCodes, ByDepartment),
            deleteFrom(schema::MachineClicks, ByDepartment), deleteFrom(schema::Machines, ByDepartment),
            deleteFrom(schema::Departments, ByDepartment)};
}

QList<Statement> deleteMachine()
{
    return {deleteFrom(schema::Clicks, BySerial), deleteFrom(schema::MachineClicks, BySerial),
            deleteFrom(schema::Machines, BySerial)};
}

QList<Statement> deleteAllMachines()
{
    return {deleteFrom(schema::Clicks, ByDepartment), deleteFrom(schema::Machines, ByDepartment)};
}

// The same UPDATE runs on Clicks, Machines and MachineClicks, each limited to the department and
// :OldSerialNumber; serialNumberInUse is the matching check for the new number.
QList<Statement> renameSerialNumber()
{
    QList<Statement> statements;
    for (const QString &table : {schema::Clicks, schema::Machines, schema::MachineClicks})
        statements.append(
            Statement{{QStringLiteral("UPDATE ") + table, QStringLiteral("SET SerialNumber = :NewSerialNumber"),
                       QStringLiteral("WHERE DepartmentID = :DepartmentID AND SerialNumber = :OldSerialNumber")}});
    return statements;
}

QList<Statement> resetAccount()
{
    return {resetStatement(schema::Clicks,
                           QStringLiteral("WHERE DepartmentID = :DepartmentID AND AccountCode = :AccountCode"))};
}

QList<Statement> resetMachine()
{
    const QString condition = QStringLiteral("WHERE DepartmentID = :DepartmentID AND SerialNumber = :SerialNumber");
    // Machines gets no reset list: only its DateLastCollected is cleared, under the same
    // condition.
    return {resetStatement(schema::Clicks, condition), resetStatement(schema::MachineClicks, condition),
            Statement{{QStringLiteral("UPDATE Machines"), QStringLiteral("SET DateLastCollected = NULL"), condition}}};
}

QList<Statement> deleteGroup()
{
    // In GroupMembers the department is held in AccountCodeDepartment, so :DepartmentID is matched
    // against that column.
    return {deleteFrom(schema::GroupMembers,
                       QStringLiteral("WHERE GroupID = :GroupID AND AccountCodeDepartment = :DepartmentID")),
            deleteFrom(schema::Groups, QStringLiteral("WHERE GroupID = :GroupID AND DepartmentID = :DepartmentID"))};
}

QList<Statement> deleteAllGroups()
{
    return {deleteFrom(schema::GroupMembers, QStringLiteral("WHERE AccountCodeDepartment = :DepartmentID")),
            deleteFrom(schema::Groups, ByDepartment)};
}

// UNION ALL keeps every matching row of the three tables, so any returned row means the new number
// already exists in the department.
Statement serialNumberInUse()
{
    const QString condition = QStringLiteral("WHERE DepartmentID = :DepartmentID AND SerialNumber = :NewSerialNumber");
    return Statement{{QStringLiteral("SELECT SerialNumber FROM Machines ") + condition,
                      QStringLiteral("UNION ALL SELECT SerialNumber FROM MachineClicks ") + condition,
                      QStringLiteral("UNION ALL SELECT SerialNumber FROM Clicks ") + condition}};
}

} // namespace quelt::tool::MaintenanceStatements

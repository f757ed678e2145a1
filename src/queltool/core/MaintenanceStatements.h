#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quelt::tool {

// The statements of the administrator tool's maintenance operations, each as its lines. Every
// value is a named parameter: ":DepartmentID", ":SerialNumber", ":AccountCode", ":GroupID",
// ":NewSerialNumber", ":OldSerialNumber".
struct Statement
{
    QStringList lines;
    QString text() const { return lines.join(QLatin1Char('\n')); }
};

namespace MaintenanceStatements {

QList<Statement> deleteAccount();
QList<Statement> deleteAllAccounts();
QList<Statement> deleteDepartment();
QList<Statement> deleteMachine();
QList<Statement> deleteAllMachines();
// Moves the device's Clicks, MachineClicks and Machines rows to the new serial number.
QList<Statement> renameSerialNumber();
QList<Statement> resetAccount();
QList<Statement> resetMachine();
QList<Statement> deleteGroup();
QList<Statement> deleteAllGroups();

// Rows of the department that already carry the new serial number (Machines, MachineClicks or
// Clicks), for the check before a rename. Parameters :DepartmentID and :NewSerialNumber.
Statement serialNumberInUse();

// The middle lines of a reset statement: every column of the totals table except its keys and
// DateLastCollected, in table order, set to 0 (date-times to NULL). Taken from the schema's list.
QStringList resetList(const QString &table);

} // namespace MaintenanceStatements

} // namespace quelt::tool

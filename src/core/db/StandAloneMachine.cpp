#include "StandAloneMachine.h"

#include "DbError.h"
#include "PendingRow.h"
#include "RecordWriter.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "TdmADOQuelt.h"
#include "Transaction.h"

#include <QSqlField>
#include <QSqlQuery>

namespace quelt::db {

namespace {

const QString SerialNumber = QStringLiteral("SerialNumber");
const QString DepartmentID = QStringLiteral("DepartmentID");

void underSavepoint(QSqlDatabase db, const std::function<void()> &write)
{
    if (!Transaction::isOpen(db)) {
        write();
        return;
    }
    Savepoint savepoint(db);
    try {
        write();
    } catch (...) {
        savepoint.rollback();
        throw;
    }
    savepoint.release();
}

} // namespace

bool StandAloneMachine::hasTotalsRow(TdmADOQuelt &dm, int departmentId, const QString &serialNumber)
{
    QSqlQuery query(dm.database());
    query.setForwardOnly(true);
    prepare(query, QStringLiteral("SELECT COUNT(*) FROM MachineClicks WHERE DepartmentID = :d AND SerialNumber = :s"));
    query.bindValue(QStringLiteral(":d"), departmentId);
    query.bindValue(QStringLiteral(":s"), serialNumber);
    exec(query);
    const bool found = query.next() && query.value(0).toInt() > 0;
    query.finish();
    return found;
}

void StandAloneMachine::store(TdmADOQuelt &dm, PendingRow &machine)
{
    QSqlDatabase db = dm.database();
    if (machine.isPending()) {
        machine.setValue(QStringLiteral("StandAlone"), true);
        underSavepoint(db, [&] { machine.post(); });
    }
    const int departmentId = machine.value(DepartmentID).toInt();
    const QString serialNumber = machine.value(SerialNumber).toString();
    if (hasTotalsRow(dm, departmentId, serialNumber))
        return;
    QSqlRecord totals;
    totals.append(QSqlField(DepartmentID));
    totals.append(QSqlField(SerialNumber));
    totals.setValue(DepartmentID, departmentId);
    totals.setValue(SerialNumber, serialNumber);
    underSavepoint(db, [&] { RecordWriter::insert(db, schema::MachineClicks, totals); });
}

} // namespace quelt::db

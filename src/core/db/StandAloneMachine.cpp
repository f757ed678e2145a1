/*
 * Stores a device typed in by hand. store marks the pending Machines row stand-alone and
 * normalises its serial number with typedKey. It then posts the row and, if hasTotalsRow finds no
 * MachineClicks row for that department and serial number, inserts one that holds only those two
 * keys. Both writes share one Transaction. If the commit is not reached, a scope guard puts the
 * captured record back into the PendingRow.
 */
#include "StandAloneMachine.h"

#include "DbError.h"
#include "PendingRow.h"
#include "RecordWriter.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "TdmADOQuelt.h"
#include "Transaction.h"

#include "core/common/TypedKey.h"

#include <QScopeGuard>
#include <QSqlField>
#include <QSqlQuery>

namespace quelt::db {

namespace {

using schema::column::DepartmentID;
using schema::column::SerialNumber;

} // namespace

bool StandAloneMachine::hasTotalsRow(TdmADOQuelt &dm, int departmentId, const QString &serialNumber)
{
    QSqlQuery query(dm.database());
    query.setForwardOnly(true);
    prepare(query, QStringLiteral("SELECT COUNT(*) FROM MachineClicks WHERE DepartmentID = :d AND SerialNumber = :s"));
    query.bindValue(QStringLiteral(":d"), departmentId);
    query.bindValue(QStringLiteral(":s"), serialNumber);
    exec(query);
    // A query that yields no row counts as not found, the same as a count of 0.
    const bool found = query.next() && query.value(0).toInt() > 0;
    query.finish();
    return found;
}

void StandAloneMachine::store(TdmADOQuelt &dm, PendingRow &machine)
{
    if (!machine.isPending())
        return;
    QSqlDatabase db = dm.database();
    machine.setValue(schema::column::StandAlone, true);
    // The key is normalised before the snapshot is taken, so a retry posts the same serial number
    // that MachineClicks is keyed by.
    machine.setValue(SerialNumber, typedKey(machine.value(SerialNumber).toString()));
    // This snapshot is what the guard reinserts if posting cleared the pending state but a later
    // step threw.
    const QSqlRecord typed = machine.record();
    // Both rows or neither: a failure leaves the row pending for the next OK.
    auto stillPending = qScopeGuard([&] {
        if (!machine.isPending())
            machine.insert(typed);
    });
    Transaction transaction(db, Transaction::Intent::Writes);
    machine.post();
    // The keys are read back after post, so the totals row matches what the Machines row now
    // holds.
    const int departmentId = machine.value(DepartmentID).toInt();
    const QString serialNumber = machine.value(SerialNumber).toString();
    if (!hasTotalsRow(dm, departmentId, serialNumber)) {
        QSqlRecord totals;
        totals.append(QSqlField(DepartmentID));
        totals.append(QSqlField(SerialNumber));
        totals.setValue(DepartmentID, departmentId);
        totals.setValue(SerialNumber, serialNumber);
        RecordWriter::insert(db, schema::MachineClicks, totals);
    }
    transaction.commit();
    stillPending.dismiss();
}

} // namespace quelt::db

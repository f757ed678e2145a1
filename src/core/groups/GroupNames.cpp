/*
 * Adds groups to the current department by name. check tests a typed name against the atblGroups
 * rows already loaded. add goes through addTo, which repeats the test against rows read under the
 * department's lock inside a write transaction, inserts only when the name is still free, and then
 * refreshes atblGroups.
 */
#include "GroupNames.h"

#include "core/db/DataSet.h"
#include "core/db/DbError.h"
#include "core/db/DepartmentLock.h"
#include "core/db/RecordWriter.h"
#include "core/db/Schema.h"
#include "core/db/SqlDialect.h"
#include "core/db/TdmADOQuelt.h"
#include "core/db/Transaction.h"

#include <QSqlField>
#include <QSqlQuery>

namespace quelt::groups {

namespace {

using db::schema::column::Name;
using db::schema::column::DepartmentID;

} // namespace

GroupNames::GroupNames(db::TdmADOQuelt &dm)
    : m_dm(dm)
{
}

GroupNames::Check GroupNames::check(const QString &name) const
{
    if (name.isEmpty())
        return Check::Empty;
    const db::DataSet &groups = *m_dm.atblGroups;
    const int department = m_dm.currentDepartmentId();
    for (int row = 0; row < groups.count(); ++row) {
        const QSqlRecord group = groups.recordAt(row);
        // The department and the exact name must both match, so Sales and sales count as two
        // groups.
        if (group.value(DepartmentID).toInt() == department && group.value(Name).toString() == name)
            return Check::Exists;
    }
    return Check::Ok;
}

GroupNames::Check GroupNames::add(const QString &name)
{
    // The refresh runs on Exists too, so that the group another workstation added shows in the
    // lists.
    const Check result = addTo(m_dm.database(), m_dm.currentDepartmentId(), name);
    m_dm.atblGroups->refresh();
    return result;
}

GroupNames::Check GroupNames::addTo(QSqlDatabase db, int departmentId, const QString &name,
                                    const std::function<void()> &beforeInsert)
{
    // An empty name is refused before any transaction or lock is taken.
    if (name.isEmpty())
        return Check::Empty;
    db::Transaction transaction(db, db::Transaction::Intent::Writes);
    // The lock is held before the names are read, so two workstations cannot both find the name
    // free and both insert it.
    db::DepartmentLock::take(db, departmentId);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    db::prepare(query,
                QStringLiteral("SELECT G.Name FROM %1 WHERE G.DepartmentID = :DepartmentID")
                    .arg(db::SqlDialect::forDatabase(db).lockedTable(db::schema::Groups, QStringLiteral("G"))));
    query.bindValue(QStringLiteral(":DepartmentID"), departmentId);
    db::exec(query);
    bool exists = false;
    // Every row is read even after a match; once set, exists stays true.
    while (query.next())
        exists = exists || query.value(0).toString() == name;
    if (exists)
        return Check::Exists;
    if (beforeInsert)
        beforeInsert();

    // The record holds only the name and the department.
    QSqlRecord group;
    QSqlField nameField(Name);
    nameField.setValue(name);
    group.append(nameField);
    QSqlField departmentField(DepartmentID);
    departmentField.setValue(departmentId);
    group.append(departmentField);
    db::RecordWriter::insert(db, db::schema::Groups, group);
    transaction.commit();
    return Check::Ok;
}

} // namespace quelt::groups

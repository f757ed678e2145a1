#include "GroupNames.h"

#include "core/db/DataSet.h"
#include "core/db/RecordWriter.h"
#include "core/db/Schema.h"
#include "core/db/TdmADOQuelt.h"

#include <QSqlField>

namespace quelt::groups {

namespace {

const QString Name = QStringLiteral("Name");
const QString DepartmentID = QStringLiteral("DepartmentID");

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
        if (group.value(DepartmentID).toInt() == department && group.value(Name).toString() == name)
            return Check::Exists;
    }
    return Check::Ok;
}

void GroupNames::add(const QString &name)
{
    QSqlRecord group;
    QSqlField nameField(Name);
    nameField.setValue(name);
    group.append(nameField);
    QSqlField departmentField(DepartmentID);
    departmentField.setValue(m_dm.currentDepartmentId());
    group.append(departmentField);
    db::RecordWriter::insert(m_dm.database(), db::schema::Groups, group);
    m_dm.atblGroups->refresh();
}

} // namespace quelt::groups

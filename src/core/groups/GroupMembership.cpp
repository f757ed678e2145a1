#include "GroupMembership.h"

#include "core/db/DataSet.h"
#include "core/db/RecordWriter.h"
#include "core/db/Schema.h"
#include "core/db/TdmADOQuelt.h"

#include <QCollator>
#include <QSqlField>

#include <algorithm>

namespace quelt::groups {

namespace {

const QString GroupID = QStringLiteral("GroupID");
const QString AccountCode = QStringLiteral("AccountCode");
const QString AccountCodeDepartment = QStringLiteral("AccountCodeDepartment");
const QString GroupMemberID = QStringLiteral("GroupMemberID");

QCollator listOrder()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    return collator;
}

} // namespace

GroupMembership::GroupMembership(db::TdmADOQuelt &dm)
    : m_dm(dm)
{
}

void GroupMembership::sort(QStringList &accountCodes)
{
    const QCollator collator = listOrder();
    std::stable_sort(accountCodes.begin(), accountCodes.end(), collator);
}

int GroupMembership::sortedPosition(const QStringList &accountCodes, const QString &accountCode)
{
    const QCollator collator = listOrder();
    return int(std::upper_bound(accountCodes.begin(), accountCodes.end(), accountCode, collator) - accountCodes.begin());
}

int GroupMembership::membership(const QVariant &groupId, const QString &accountCode) const
{
    const db::DataSet &members = *m_dm.qryGroupMembers;
    const int department = m_dm.currentDepartmentId();
    const qlonglong group = groupId.toLongLong();
    for (int row = 0; row < members.count(); ++row) {
        const QSqlRecord member = members.recordAt(row);
        if (!member.value(AccountCodeDepartment).isNull() && member.value(AccountCodeDepartment).toInt() == department
            && member.value(GroupID).toLongLong() == group && member.value(AccountCode).toString() == accountCode)
            return row;
    }
    return -1;
}

GroupMembership::Lists GroupMembership::accounts(const QVariant &groupId) const
{
    Lists lists;
    if (groupId.isNull())
        return lists;
    // Memberships may have changed since the department was chosen.
    m_dm.qryGroupMembers->refresh();
    const db::DataSet &codes = *m_dm.atblAccountCodes;
    for (int row = 0; row < codes.count(); ++row) {
        const QString code = codes.recordAt(row).value(AccountCode).toString();
        (membership(groupId, code) >= 0 ? lists.selected : lists.available).append(code);
    }
    sort(lists.available);
    sort(lists.selected);
    return lists;
}

void GroupMembership::add(const QVariant &groupId, const QString &accountCode)
{
    if (groupId.isNull() || membership(groupId, accountCode) >= 0)
        return;
    QSqlRecord member;
    const std::pair<QString, QVariant> values[] = {
        {GroupID, groupId}, {AccountCode, accountCode}, {AccountCodeDepartment, m_dm.currentDepartmentId()}};
    for (const auto &[name, value] : values) {
        QSqlField field(name);
        field.setValue(value);
        member.append(field);
    }
    db::RecordWriter::insert(m_dm.database(), db::schema::GroupMembers, member);
    m_dm.qryGroupMembers->refresh();
}

void GroupMembership::remove(const QVariant &groupId, const QString &accountCode)
{
    if (groupId.isNull())
        return;
    const int row = membership(groupId, accountCode);
    if (row < 0)
        return;
    const QVariant key = m_dm.qryGroupMembers->recordAt(row).value(GroupMemberID);
    db::RecordWriter::remove(m_dm.database(), db::schema::GroupMembers, {{GroupMemberID, key}});
    m_dm.qryGroupMembers->refresh();
}

} // namespace quelt::groups

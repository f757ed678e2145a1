/*
 * Handles the membership of account codes in groups for the current department. accounts refreshes
 * qryGroupMembers and splits atblAccountCodes into members and non-members by scanning the query's
 * rows, then sorts both lists. add and remove write through the static addTo and removeFrom, each
 * in its own write transaction holding the department's lock, then refresh qryGroupMembers so that
 * the next accounts call sees the change. Account codes are compared in C++, exactly, both in the
 * loaded rows and in those read under the lock.
 */
#include "GroupMembership.h"

#include "core/db/DataSet.h"
#include "core/db/DbError.h"
#include "core/db/DepartmentLock.h"
#include "core/db/RecordWriter.h"
#include "core/db/Schema.h"
#include "core/db/SqlDialect.h"
#include "core/db/TdmADOQuelt.h"
#include "core/db/Transaction.h"

#include <QCollator>
#include <QSqlField>
#include <QSqlQuery>

#include <algorithm>

namespace quelt::groups {

namespace {

using db::schema::column::GroupID;
using db::schema::column::AccountCode;
using db::schema::column::AccountCodeDepartment;
using db::schema::column::GroupMemberID;

QCollator listOrder()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // With numeric mode off, digits compare one by one, so A10 sorts before A9.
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
    // A stable sort keeps codes that collate equal, such as ones differing only in case, in their
    // input order.
    std::stable_sort(accountCodes.begin(), accountCodes.end(), collator);
}

int GroupMembership::sortedPosition(const QStringList &accountCodes, const QString &accountCode)
{
    const QCollator collator = listOrder();
    // upper_bound places the code after every entry that collates equal, so inserting ab into AB,
    // C gives position 1.
    return int(std::upper_bound(accountCodes.begin(), accountCodes.end(), accountCode, collator)
               - accountCodes.begin());
}

int GroupMembership::membership(const QVariant &groupId, const QString &accountCode) const
{
    // This is a linear scan per code, so accounts costs codes times member rows.
    const db::DataSet &members = *m_dm.qryGroupMembers;
    const int department = m_dm.currentDepartmentId();
    const qlonglong group = groupId.toLongLong();
    for (int row = 0; row < members.count(); ++row) {
        const QSqlRecord member = members.recordAt(row);
        // The null check comes first because a null department reads as 0 and would otherwise
        // match department 0.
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
    // Each of the department's codes is tested against the refreshed member rows and goes into
    // exactly one of the two lists.
    const db::DataSet &codes = *m_dm.atblAccountCodes;
    for (int row = 0; row < codes.count(); ++row) {
        const QString code = codes.recordAt(row).value(AccountCode).toString();
        (membership(groupId, code) >= 0 ? lists.selected : lists.available).append(code);
    }
    // Both lists are sorted here because the order of the table's rows carries no meaning for
    // display.
    sort(lists.available);
    sort(lists.selected);
    return lists;
}

void GroupMembership::add(const QVariant &groupId, const QString &accountCode)
{
    if (groupId.isNull())
        return;
    // A membership that already exists makes addTo return false, which is ignored here, and the
    // refresh runs either way.
    addTo(m_dm.database(), m_dm.currentDepartmentId(), groupId, accountCode);
    m_dm.qryGroupMembers->refresh();
}

void GroupMembership::remove(const QVariant &groupId, const QString &accountCode)
{
    if (groupId.isNull())
        return;
    removeFrom(m_dm.database(), m_dm.currentDepartmentId(), groupId, accountCode);
    m_dm.qryGroupMembers->refresh();
}

namespace {

// The keys of the rows of one membership, matched exactly (see the class), read with the locks of
// the transaction's writes.
QVariantList membershipRows(QSqlDatabase db, int departmentId, const QVariant &groupId, const QString &accountCode)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Only the group and the department are filtered in SQL; the code is compared below, so a
    // case-insensitive collation cannot merge ab and AB into one membership.
    db::prepare(query,
                QStringLiteral("SELECT M.GroupMemberID, M.AccountCode FROM %1 "
                               "WHERE M.GroupID = :GroupID AND M.AccountCodeDepartment = :DepartmentID")
                    .arg(db::SqlDialect::forDatabase(db).lockedTable(db::schema::GroupMembers, QStringLiteral("M"))));
    query.bindValue(QStringLiteral(":GroupID"), groupId);
    query.bindValue(QStringLiteral(":DepartmentID"), departmentId);
    db::exec(query);
    QVariantList keys;
    while (query.next()) {
        // This is an exact comparison, letter case and blanks included, so every stored copy of
        // the code is collected and nothing else is.
        if (query.value(1).toString() == accountCode)
            keys << query.value(0);
    }
    return keys;
}

} // namespace

bool GroupMembership::addTo(QSqlDatabase db, int departmentId, const QVariant &groupId, const QString &accountCode,
                            const std::function<void()> &beforeInsert)
{
    db::Transaction transaction(db, db::Transaction::Intent::Writes);
    // The lock is taken before the check, so the check and the insert see the same rows, and a
    // second workstation adding the same membership finds the first one's row.
    db::DepartmentLock::take(db, departmentId);
    if (!membershipRows(db, departmentId, groupId, accountCode).isEmpty())
        return false;
    if (beforeInsert)
        beforeInsert();
    QSqlRecord member;
    // The key column GroupMemberID is not set here; the record carries only the group, the code
    // and the department.
    const std::pair<QString, QVariant> values[]
        = {{GroupID, groupId}, {AccountCode, accountCode}, {AccountCodeDepartment, departmentId}};
    for (const auto &[name, value] : values) {
        QSqlField field(name);
        field.setValue(value);
        member.append(field);
    }
    db::RecordWriter::insert(db, db::schema::GroupMembers, member);
    transaction.commit();
    return true;
}

int GroupMembership::removeFrom(QSqlDatabase db, int departmentId, const QVariant &groupId, const QString &accountCode)
{
    db::Transaction transaction(db, db::Transaction::Intent::Writes);
    db::DepartmentLock::take(db, departmentId);
    int removed = 0;
    // Every matching key is removed, duplicates included, and the counts reported by
    // RecordWriter::remove are summed.
    for (const QVariant &key : membershipRows(db, departmentId, groupId, accountCode))
        removed += db::RecordWriter::remove(db, db::schema::GroupMembers, {{GroupMemberID, key}});
    transaction.commit();
    return removed;
}

} // namespace quelt::groups

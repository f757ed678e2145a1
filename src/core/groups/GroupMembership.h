#pragma once

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace quelt::db {
class TdmADOQuelt;
}

namespace quelt::groups {

// The members of one group of the current department: which of the department's account codes
// are members and which are not, and making or ending a membership. Memberships are read through
// the data module's qryGroupMembers (the current department's groups) and matched here exactly:
// the account code as stored, the group key and the department of the account code. Every change
// is written at once, checked against the rows as they are then, and re-reads qryGroupMembers.
class GroupMembership
{
public:
    struct Lists
    {
        QStringList available; // account codes that are not members
        QStringList selected; // account codes that are members
    };

    explicit GroupMembership(db::TdmADOQuelt &dm);

    // The current department's account codes split by membership of the group, each list sorted;
    // both empty for a null group.
    Lists accounts(const QVariant &groupId) const;
    // Makes the code a member; a membership that exists already (added on another workstation
    // since the lists were read, too) is not written again. Throws DbError.
    void add(const QVariant &groupId, const QString &accountCode);
    // Deletes every row of that membership (copies stored twice by earlier versions go too);
    // nothing when there is none. Throws DbError.
    void remove(const QVariant &groupId, const QString &accountCode);

    // The check against the rows as they are now and the insert, in one transaction that holds
    // the department's lock (see GroupNames::addTo). False when the membership exists. beforeInsert
    // runs between the check and the insert (tests meet another workstation there).
    static bool addTo(QSqlDatabase db, int departmentId, const QVariant &groupId, const QString &accountCode,
                      const std::function<void()> &beforeInsert = {});
    // Deletes every row of the membership; returns how many.
    static int removeFrom(QSqlDatabase db, int departmentId, const QVariant &groupId, const QString &accountCode);

    // The order of both lists: alphabetical, letter case ignored, digits compared one by one (not
    // as numbers).
    static void sort(QStringList &accountCodes);
    // Where a code goes into a list sorted that way.
    static int sortedPosition(const QStringList &accountCodes, const QString &accountCode);

private:
    // The qryGroupMembers row of that membership, or -1.
    int membership(const QVariant &groupId, const QString &accountCode) const;

    db::TdmADOQuelt &m_dm;
};

} // namespace quelt::groups

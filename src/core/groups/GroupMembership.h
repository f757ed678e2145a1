#pragma once

#include <QStringList>
#include <QVariant>

namespace quelt::db {
class TdmADOQuelt;
}

namespace quelt::groups {

// The members of one group of the current department: which of the department's account codes
// are members and which are not, and making or ending a membership. Memberships are read through
// the data module's qryGroupMembers (the current department's groups) and matched here exactly:
// the account code as stored, the group key and the department of the account code. Every change
// is written at once, without a transaction, and re-reads qryGroupMembers.
class GroupMembership
{
public:
    struct Lists
    {
        QStringList available; // account codes that are not members
        QStringList selected;  // account codes that are members
    };

    explicit GroupMembership(db::TdmADOQuelt &dm);

    // The current department's account codes split by membership of the group, each list sorted;
    // both empty for a null group.
    Lists accounts(const QVariant &groupId) const;
    // Makes the code a member; a membership that exists already is not written again. Throws DbError.
    void add(const QVariant &groupId, const QString &accountCode);
    // Deletes exactly the membership row found; nothing when there is none. Throws DbError.
    void remove(const QVariant &groupId, const QString &accountCode);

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

#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace quelt::db {
class TdmADOQuelt;
}

namespace quelt::groups {

// The groups of the current department by name: the check of a new name and its insert.
// Names are compared here, exactly (letter case and blanks count), never with SQL "=", whose
// result depends on the server's collation: two names that differ only in case or by a trailing
// blank are two groups.
class GroupNames
{
public:
    enum class Check {
        Ok,
        Empty,
        Exists
    };

    // The notice of a name the department already has.
    static QString alreadyExists() { return QStringLiteral("Group already exists"); }

    explicit GroupNames(db::TdmADOQuelt &dm);

    // The name as typed, untrimmed: empty, already one of the current department's groups
    // (atblGroups), or fine.
    Check check(const QString &name) const;
    // Inserts the group into the current department and re-reads atblGroups, so that every
    // group list shows it. Exists, with nothing inserted, when another workstation has added the
    // name since the check. Throws DbError; nothing stays pending after a failure.
    Check add(const QString &name);

    // The check against the rows as they are now and the insert, in one transaction that holds
    // the department's lock (DepartmentLock; on SQLite the write lock, on SQL Server the locks of
    // the rows read): two workstations adding one name store it once. beforeInsert runs between
    // the check and the insert (tests meet another workstation there).
    static Check addTo(QSqlDatabase db, int departmentId, const QString &name,
                       const std::function<void()> &beforeInsert = {});

private:
    db::TdmADOQuelt &m_dm;
};

} // namespace quelt::groups

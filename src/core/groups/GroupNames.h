#pragma once

#include <QString>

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
    enum class Check { Ok, Empty, Exists };

    // The notice of a name the department already has.
    static QString alreadyExists() { return QStringLiteral("Group already exists"); }

    explicit GroupNames(db::TdmADOQuelt &dm);

    // The name as typed, untrimmed: empty, already one of the current department's groups
    // (atblGroups), or fine.
    Check check(const QString &name) const;
    // Inserts the group into the current department and re-reads atblGroups, so that every
    // group list shows it. Throws DbError; nothing stays pending after a failure.
    void add(const QString &name);

private:
    db::TdmADOQuelt &m_dm;
};

} // namespace quelt::groups

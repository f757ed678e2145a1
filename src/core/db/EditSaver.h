#pragma once

#include "EditedRow.h"

#include <QList>
#include <QSqlDatabase>

#include <functional>
#include <optional>

namespace quelt {
class MessageSink;
}

namespace quelt::db {

// Writes what a dialog gathered in memory, at OK, in one short transaction: no lock is held while
// a person types or answers a question.
//
//   1. Before the transaction, each edited row is read as it is now. A column that the user changed
//      and another workstation changed too since the dialog read the row is put to the user:
//      keep theirs, or overwrite it with theirs seen. A row that is gone fails the save.
//   2. The transaction takes the write lock at its start (rows locked on the server engines), reads
//      the rows once more, and when one changed again since step 1 rolls back and returns to it.
//      Otherwise it deletes the rows to delete, writes the changed columns, runs the caller's own
//      writes and commits.
// A failure rolls everything back and is thrown (DbError or the caller's own); the rows keep the
// user's changes, so that OK can be pressed again.
class EditSaver
{
public:
    enum class Choice {
        KeepTheirs,
        Overwrite
    };
    struct Conflict
    {
        const EditedRow &row;
        QString column;
        QVariant theirs;
        QVariant yours;
    };
    using Ask = std::function<Choice(const Conflict &conflict)>;
    struct Deletion
    {
        QString table;
        QVariantMap key;
    };
    using Writes = std::function<void(QSqlDatabase db)>;

    EditSaver(QSqlDatabase db, Ask ask);

    // The rows belong to that department and touch its totals: the transaction takes the
    // department's lock (DepartmentLock) before it reads or writes anything.
    EditSaver &lockingDepartment(int departmentId);

    void save(QList<EditedRow> &rows, const QList<Deletion> &deletions = {}, const Writes &more = {});

    // The question in the message dialog (texts 413-416): Yes overwrites, No keeps theirs. The row
    // is named by its key values.
    static Ask askWith(MessageSink &messages);
    // The failure of a row that another workstation deleted (text 417 and the row's key).
    static QString rowGoneText(const EditedRow &row);
    static QString describe(const EditedRow &row);

private:
    // Step 1 for every row; false when a row changed again during the question.
    void settleConflicts(QList<EditedRow> &rows);
    // Step 2; false when a row changed since step 1 (rolled back).
    bool writeAll(QList<EditedRow> &rows, const QList<Deletion> &deletions, const Writes &more);

    QSqlDatabase m_db;
    Ask m_ask;
    std::optional<int> m_department;
};

} // namespace quelt::db

/*
 * Saves a dialog's edited rows with optimistic checks, so no lock is held while the user decides.
 * save() alternates settleConflicts() and writeAll(). settleConflicts() reads each changed row
 * without a lock and puts to the Ask callback every column that another workstation also changed.
 * writeAll() reads the rows again inside one write transaction and writes only when nothing
 * changed since. The answers are kept in the EditedRow objects themselves, so each round compares
 * with the values seen in the round before. describe(), rowGoneText() and askWith() build the
 * texts the user sees from catalogue texts and the row's key.
 */
#include "EditSaver.h"

#include "ColumnValue.h"
#include "DbError.h"
#include "RecordWriter.h"
#include "DepartmentLock.h"
#include "Transaction.h"

#include "core/common/MessageSink.h"
#include "core/texts/TextCatalogue.h"

namespace quelt::db {

namespace {

// Another workstation that keeps changing the same columns while ours waits for its lock wins in
// the end: the user is asked again this many times, then the save fails and OK may be pressed anew.
constexpr int Attempts = 5;

// Reads the current values of only the columns the user changed, found by the row's key.
// settleConflicts passes lock false; writeAll passes true from inside its transaction. An empty
// optional means the row is gone.
std::optional<QVariantMap> readNow(QSqlDatabase db, const EditedRow &row, bool lock)
{
    return RecordWriter::read(db, row.table(), row.key(), row.changes().keys(), lock);
}

QString shown(const QVariant &value)
{
    // NULL shows as "-" in the question and in the row description, so it cannot be taken for an
    // empty text.
    return value.isNull() ? QStringLiteral("-") : value.toString();
}

} // namespace

EditSaver::EditSaver(QSqlDatabase db, Ask ask)
    : m_db(std::move(db))
    , m_ask(std::move(ask))
{
}

EditSaver &EditSaver::lockingDepartment(int departmentId)
{
    m_department = departmentId;
    return *this;
}

void EditSaver::save(QList<EditedRow> &rows, const QList<Deletion> &deletions, const Writes &more)
{
    // Each round settles whatever changed since the last round, then tries to write. writeAll
    // returning false means another workstation changed a row between the two steps, so the loop
    // asks again. With Attempts at 5, a fifth false ends in the DbError below.
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        settleConflicts(rows);
        if (writeAll(rows, deletions, more))
            return;
    }
    throw DbError(QStringLiteral("Another workstation keeps changing the same rows; nothing was saved."));
}

void EditSaver::settleConflicts(QList<EditedRow> &rows)
{
    for (EditedRow &row : rows) {
        if (!row.isChanged())
            continue;
        const std::optional<QVariantMap> now = readNow(m_db, row, false);
        if (!now)
            throw DbError(rowGoneText(row));
        // changedMeanwhile compares with the values as last read, which an earlier round may have
        // replaced with theirs. A column settled once is therefore asked about again only if it
        // changed once more.
        for (const QString &column : row.changedMeanwhile(*now)) {
            const QVariant theirs = now->value(column);
            // sameColumnValue is tried first, so the user is asked only when the two values really
            // differ. Either way the row's read value becomes theirs.
            const QVariant yours = row.changes().value(column);
            // They typed what we typed: nothing of theirs is lost.
            if (sameColumnValue(column, theirs, yours) || m_ask({row, column, theirs, yours}) == Choice::Overwrite)
                row.overwrite(column, theirs);
            else
                row.keepTheirs(column, theirs);
        }
    }
}

bool EditSaver::writeAll(QList<EditedRow> &rows, const QList<Deletion> &deletions, const Writes &more)
{
    // The transaction opens before the department lock and the reads, so the lock, the checks and
    // the writes all run inside it. Returning before commit() leaves it uncommitted.
    Transaction transaction(m_db, Transaction::Intent::Writes);
    if (m_department)
        DepartmentLock::take(m_db, *m_department);
    for (const EditedRow &row : std::as_const(rows)) {
        if (!row.isChanged())
            continue;
        const std::optional<QVariantMap> now = readNow(m_db, row, true);
        if (!now)
            throw DbError(rowGoneText(row));
        if (!row.changedMeanwhile(*now).isEmpty())
            return false; // rolled back; the user sees the newer values
    }
    // Deletions run only after every row passed its check, and before the updates. The caller's
    // own writes come last.
    for (const Deletion &deletion : deletions)
        RecordWriter::remove(m_db, deletion.table, deletion.key);
    for (const EditedRow &row : std::as_const(rows))
        row.write(m_db);
    if (more)
        more(m_db);
    transaction.commit();
    return true;
}

QString EditSaver::describe(const EditedRow &row)
{
    QStringList parts;
    for (auto it = row.key().begin(); it != row.key().end(); ++it) {
        // The department column is left out when the key has other columns. DepartmentID 7 with
        // SerialNumber X1 in Machines reads "Machines SerialNumber X1"; DepartmentID 7 alone in
        // Departments reads "Departments DepartmentID 7". Parts follow QVariantMap's order by
        // column name.
        if (it.key() != QLatin1String("DepartmentID") || row.key().size() == 1)
            parts.append(it.key() + QLatin1Char(' ') + shown(it.value()));
    }
    return row.table() + QLatin1Char(' ') + parts.join(QLatin1String(", "));
}

QString EditSaver::rowGoneText(const EditedRow &row)
{
    return tx(417) + QLatin1Char('\n') + describe(row);
}

EditSaver::Ask EditSaver::askWith(MessageSink &messages)
{
    // Captures the MessageSink by reference, so the sink must outlive the returned Ask. Yes gives
    // Overwrite; any other answer gives KeepTheirs.
    return [&messages](const Conflict &conflict) {
        const QString text = tx(413) + QLatin1Char('\n') + describe(conflict.row) + QStringLiteral(": ")
            + conflict.column + QLatin1Char('\n') + tx(414) + QLatin1Char(' ') + shown(conflict.theirs)
            + QLatin1Char('\n') + tx(415) + QLatin1Char(' ') + shown(conflict.yours) + QLatin1Char('\n') + tx(416);
        return messages.message(text, MsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes ? Choice::Overwrite
                                                                                         : Choice::KeepTheirs;
    };
}

} // namespace quelt::db

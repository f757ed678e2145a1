/*
 * Writes an alias list's names into one department's AccountCodes. run() pairs each code with its
 * alias name cut to the column width, prepares one UPDATE, and hands slices of at most BatchSize
 * to runBatch(). Each slice runs in its own write transaction, and store() binds and executes one
 * change at a time, counting the names written. DeferredSync spans all batches; finish() is
 * reached only when no batch threw.
 */
#include "AliasImport.h"

#include "core/common/ProgressSink.h"
#include "core/db/DbError.h"
#include "core/db/DeferredSync.h"
#include "core/db/Schema.h"
#include "core/db/Transaction.h"

#include <QSqlQuery>

namespace quelt::exchange {

namespace {

int userNameWidth()
{
    // Without a UserName column the width is 0, every name becomes empty and nothing is written.
    for (const db::schema::Column &column : db::schema::table(db::schema::AccountCodes).columns) {
        if (column.name == QLatin1String("UserName"))
            return column.width;
    }
    return 0;
}

} // namespace

AliasImport::AliasImport(QSqlDatabase db, ProgressSink &progress)
    : m_db(std::move(db))
    , m_progress(progress)
{
}

int AliasImport::stepFor(int codes)
{
    // For example, 250 codes give a step of 2 and 50 give 1; the minimum of 1 keeps the modulo
    // below from dividing by zero.
    return qMax(1, codes / 100);
}

void AliasImport::run(int departmentId, const QStringList &accountCodes, const AliasList &aliases,
                      const std::function<bool()> &keepRunning)
{
    m_handled = 0;
    m_written = 0;
    const int codes = int(accountCodes.size());
    m_step = stepFor(codes);
    m_progress.setRange(0, codes);
    m_progress.setPosition(0);

    // Names cut to the column's width.
    QList<Change> changes;
    changes.reserve(accountCodes.size());
    const int width = userNameWidth();
    for (const QString &code : accountCodes)
        changes << Change{code, aliases.nameFor(code).left(width)};

    QSqlQuery update(m_db);
    db::prepare(update,
                QStringLiteral("UPDATE AccountCodes SET UserName = :UserName "
                               "WHERE DepartmentID = :DepartmentID AND AccountCode = :AccountCode"));
    db::DeferredSync sync(m_db);
    for (qsizetype first = 0; first < changes.size();) {
        // For example, 1200 codes run as batches 0–500, 500–1000 and 1000–1200.
        const qsizetype end = qMin(first + BatchSize, changes.size());
        // A stop ends the run; later batches are never started.
        if (!runBatch(update, departmentId, std::span<const Change>(changes).subspan(first, end - first), keepRunning))
            break;
        first = end;
    }
    sync.finish();
}

bool AliasImport::runBatch(QSqlQuery &update, int departmentId, std::span<const Change> batch,
                           const std::function<bool()> &keepRunning)
{
    db::Transaction transaction(m_db, db::Transaction::Intent::Writes);
    const int writtenBefore = m_written;
    for (size_t i = 0; i < batch.size(); ++i) {
        // Asked before each code; the codes stored so far are committed, not lost.
        if (!keepRunning()) {
            transaction.commit();
            return false;
        }
        try {
            store(update, departmentId, batch[i]);
        } catch (const db::DbError &) {
            // The rows before the failing one stay stored. PostgreSQL has given up the whole
            // transaction after the failure: store them again in a new one.
            transaction.rollback();
            // Reset so that re-storing rows 0 to i-1 counts each of them once.
            m_written = writtenBefore;
            db::Transaction again(m_db, db::Transaction::Intent::Writes);
            for (size_t j = 0; j < i; ++j)
                store(update, departmentId, batch[j]);
            again.commit();
            throw;
        }
        ++m_handled;
        // The position moves only at multiples of the step: with a step of 2 it goes to 2, 4 and
        // so on.
        if (m_handled % m_step == 0) {
            m_progress.setPosition(m_handled);
            m_progress.letEventsRun();
        }
    }
    transaction.commit();
    return true;
}

void AliasImport::store(QSqlQuery &update, int departmentId, const Change &change)
{
    // A code without a name counts as handled but issues no UPDATE.
    if (change.name.isEmpty())
        return;
    update.bindValue(QStringLiteral(":UserName"), change.name);
    update.bindValue(QStringLiteral(":DepartmentID"), departmentId);
    update.bindValue(QStringLiteral(":AccountCode"), change.code);
    db::exec(update);
    ++m_written;
}

} // namespace quelt::exchange

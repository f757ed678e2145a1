/*
 * Writes staged rows into InputData and MachineInputData inside batched transactions. A row's
 * shape, its statement kind plus the set of assigned counters, selects a prepared statement built
 * once and cached. Values are then bound in the order the placeholders were made. begin opens a
 * transaction just before a write, messageDone commits once the batch is older than the limit, and
 * the destructor commits what is left. On engines other than SQLite each statement runs under its
 * own savepoint, so one failed row does not spoil the batch.
 */
#include "SqlStagingWriter.h"

#include "MeterError.h"

#include "core/common/ExceptionText.h"
#include "core/db/Schema.h"
#include "core/db/Transaction.h"

#include <QSqlError>
#include <QStringList>

namespace quelt::meter {

namespace column = db::schema::column;

namespace {

bool tableHas(bool machine, Counter c)
{
    return machine ? machineInputDataHas(c) : inputDataHas(c);
}

// The statement's cache key: its kind and the counters it assigns.
quint64 statementKey(int kind, const StagedRow &row)
{
    // Kind in the top byte, assigned counters as bits below. Example: kind value 1 with counters 0
    // and 2 gives (1 << 56) | 5.
    return (quint64(kind) << 56) | quint64(row.assigned().to_ullong());
}

} // namespace

SqlStagingWriter::SqlStagingWriter(QSqlDatabase db, int runKey, int maxBatchTimeMs)
    : m_db(std::move(db))
    , m_runKey(runKey)
    , m_dialect(db::SqlDialect::forDatabase(m_db))
    // SQLite rolls back only the failed statement; PostgreSQL would abort the whole transaction,
    // and SQL Server does for some errors.
    , m_savepointPerRow(m_dialect.engine() != DbEngine::Sqlite)
    , m_maxBatchTimeMs(maxBatchTimeMs)
{
}

SqlStagingWriter::~SqlStagingWriter()
{
    // Rows written since the last commit are kept when the writer goes away.
    try {
        commit();
    } catch (...) {
        // The transaction's own destructor rolls back; nothing can be reported from here.
    }
}

void SqlStagingWriter::begin()
{
    // Only the first write of a batch opens a transaction and starts the batch clock; later writes
    // join it.
    if (!m_transaction) {
        try {
            m_transaction = std::make_unique<db::Transaction>(m_db);
            m_batchAge.start();
        } catch (const std::exception &e) {
            throw MeterError(exceptionText(e));
        }
    }
}

void SqlStagingWriter::commit()
{
    if (!m_transaction)
        return;
    // Moved out first, so even a failed commit leaves no open transaction here; the local is
    // destroyed on leaving, and the next begin starts a fresh batch.
    std::unique_ptr<db::Transaction> t = std::move(m_transaction);
    try {
        t->commit();
    } catch (const std::exception &e) {
        throw MeterError(exceptionText(e));
    }
}

void SqlStagingWriter::messageDone()
{
    // The age is checked only between messages, so one message's rows always share a transaction;
    // a limit of 0 commits after every message.
    if (m_transaction && m_batchAge.elapsed() >= m_maxBatchTimeMs)
        commit();
}

SqlStagingWriter::Prepared &SqlStagingWriter::statement(Statement kind, const StagedRow &row)
{
    const quint64 key = statementKey(int(kind), row);
    // A cache hit hands back the same QSqlQuery; bindValues overwrites its earlier bindings.
    if (const auto it = m_statements.find(key); it != m_statements.end())
        return *it->second;

    const bool machine = kind == Statement::InsertMachine;
    // The five fixed columns come first, then the assigned counters in Counter order.
    QStringList columns = {QStringLiteral("ReadingDate"), column::ModelName, column::DeviceName,
                           QStringLiteral("MachineCode"), QStringLiteral("Location")};
    for (int i = 0; i < CounterCount; ++i) {
        const auto c = Counter(i);
        if (!row.isAssigned(c))
            continue;
        // Thrown before anything is prepared or cached, so every row of this shape fails the same
        // way.
        if (!tableHas(machine, c))
            throw MeterError(QStringLiteral("%1 has no column %2")
                                 .arg(machine ? QStringLiteral("MachineInputData") : QStringLiteral("InputData"),
                                      QLatin1String(counterColumn(c))));
        columns.append(QLatin1String(counterColumn(c)));
    }

    auto prepared = std::make_unique<Prepared>();
    // Names run :v0, :v1, ... in creation order, the order bindValues relies on.
    auto placeholder = [&] {
        prepared->placeholders.append(QStringLiteral(":v%1").arg(prepared->placeholders.size()));
        return prepared->placeholders.last();
    };
    QString sql;
    if (kind == Statement::UpdateInput) {
        QStringList assignments;
        for (const QString &c : columns)
            assignments.append(c + QStringLiteral(" = ") + placeholder());
        // Example: 5 fixed columns and 2 counters use :v0..:v6 in SET, and the key is :v7.
        const QString key = placeholder(); // bound last
        sql = QStringLiteral("UPDATE InputData SET %1 WHERE InputDataID = %2")
                  .arg(assignments.join(QStringLiteral(", ")), key);
    } else {
        // Prepending in reverse puts RunKey, DepartmentID and SerialNumber first, matching the
        // first three values bindValues binds.
        columns.prepend(column::SerialNumber);
        columns.prepend(column::DepartmentID);
        columns.prepend(column::RunKey);
        if (!machine)
            columns.append(column::AccountCode);
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks.append(placeholder());
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(machine ? QStringLiteral("MachineInputData") : QStringLiteral("InputData"),
                       columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }

    prepared->query = QSqlQuery(m_db);
    if (!prepared->query.prepare(sql))
        throw MeterError(prepared->query.lastError().text());
    // Each Prepared is owned through a unique_ptr, so the returned reference stays valid while the
    // cache grows.
    return *m_statements.emplace(key, std::move(prepared)).first->second;
}

QVariant SqlStagingWriter::readingDateValue(const QDateTime &readingDate)
{
    // Rows with the same date as the one before reuse its converted value. The null check makes
    // the first call convert even when the dates compare equal.
    if (readingDate != m_lastReadingDate || m_lastReadingDateValue.isNull()) {
        m_lastReadingDate = readingDate;
        m_lastReadingDateValue = m_dialect.dateTimeValue(readingDate);
    }
    return m_lastReadingDateValue;
}

void SqlStagingWriter::bindValues(Prepared &statement, Statement kind, const StagedRow &row)
{
    // Checked before anything is bound, so an invalid date never reaches the database.
    if (!row.readingDate.isValid())
        throw MeterError(QStringLiteral("ReadingDate is not a valid date and time"));
    QSqlQuery &query = statement.query;
    const QStringList &names = statement.placeholders;
    // i walks the placeholders in the order statement() made them.
    int i = 0;
    if (kind != Statement::UpdateInput) {
        query.bindValue(names[i++], m_runKey);
        query.bindValue(names[i++], row.departmentId);
        query.bindValue(names[i++], row.serialNumber);
    }
    query.bindValue(names[i++], readingDateValue(row.readingDate));
    query.bindValue(names[i++], row.modelName);
    query.bindValue(names[i++], row.deviceName);
    query.bindValue(names[i++], row.machineCode);
    query.bindValue(names[i++], row.location);
    for (int c = 0; c < CounterCount; ++c) {
        if (row.isAssigned(Counter(c)))
            query.bindValue(names[i++], row.value(Counter(c)));
    }
    // Only InputData inserts carry AccountCode; an update leaves it, since it is part of the key
    // the row was found by.
    if (kind == Statement::InsertInput) {
        query.bindValue(names[i++], row.accountCode);
    }
    // An update binds the key of the row it changes itself, as the last value.
}

int SqlStagingWriter::run(QSqlQuery &query, const std::function<void(QSqlQuery &)> &readResult)
{
    // Savepoint errors from rollback are swallowed so that the statement's own error text is the
    // one thrown.
    std::unique_ptr<db::Savepoint> savepoint;
    try {
        if (m_savepointPerRow)
            savepoint = std::make_unique<db::Savepoint>(m_db);
    } catch (const std::exception &e) {
        throw MeterError(exceptionText(e));
    }
    if (!query.exec()) {
        const QString text = query.lastError().text();
        if (savepoint) {
            try {
                savepoint->rollback();
            } catch (...) {
            }
        }
        throw MeterError(text);
    }
    // Read before readResult and finish, while the query still holds its result.
    const int changed = query.numRowsAffected();
    if (readResult)
        readResult(query);
    // Releases the result set so the prepared query can be run again.
    query.finish();
    if (savepoint) {
        try {
            savepoint->release();
        } catch (const std::exception &e) {
            throw MeterError(exceptionText(e));
        }
    }
    return changed;
}

void SqlStagingWriter::insertInputData(const StagedRow &row)
{
    Prepared &s = statement(Statement::InsertInput, row);
    bindValues(s, Statement::InsertInput, row);
    // Opened after preparing and binding, so an error in either throws before any transaction
    // starts.
    begin();
    run(s.query);
}

void SqlStagingWriter::insertMachineInputData(const StagedRow &row)
{
    Prepared &s = statement(Statement::InsertMachine, row);
    bindValues(s, Statement::InsertMachine, row);
    begin();
    run(s.query);
}

void SqlStagingWriter::updateOrInsertInputData(const StagedRow &row)
{
    // The first row with the key, in the table's order, as the data set's locate finds it.
    if (!m_locate) {
        m_locate = std::make_unique<QSqlQuery>(m_db);
        if (!m_locate->prepare(QStringLiteral("SELECT MIN(InputDataID) FROM InputData WHERE RunKey = :r AND "
                                              "DepartmentID = :d AND SerialNumber = :s AND AccountCode = :a")))
            throw MeterError(m_locate->lastError().text());
    }
    m_locate->bindValue(QStringLiteral(":r"), m_runKey);
    m_locate->bindValue(QStringLiteral(":d"), row.departmentId);
    m_locate->bindValue(QStringLiteral(":s"), row.serialNumber);
    m_locate->bindValue(QStringLiteral(":a"), row.accountCode);
    // The lookup runs in the batch's transaction, so it also finds rows this batch inserted.
    begin();
    QVariant found;
    run(*m_locate, [&](QSqlQuery &q) {
        if (q.next())
            found = q.value(0);
    });
    // MIN over no rows still yields one row holding NULL, so no match gives a null value and the
    // row is inserted.
    if (found.isNull()) {
        insertInputData(row);
        return;
    }
    Prepared &update = statement(Statement::UpdateInput, row);
    bindValues(update, Statement::UpdateInput, row);
    // The key takes the last placeholder, the one statement() reserved after the SET list.
    update.query.bindValue(update.placeholders.last(), found);
    run(update.query);
}

} // namespace quelt::meter

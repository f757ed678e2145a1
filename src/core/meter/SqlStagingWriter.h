#pragma once

#include "StagingWriter.h"

#include "core/db/SqlDialect.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>
#include <memory>
#include <unordered_map>

namespace quelt::db {
class Transaction;
}

namespace quelt::meter {

// Stages rows into the tables InputData and MachineInputData of a database connection, with
// prepared statements and bound values, each row under the key of the run that stages it
// (StagingRun): the update-or-insert finds only rows of that run.
//
// Rows are written inside a transaction that the first row opens and commit() closes, so rows
// cost one commit per batch instead of one each (on SQLite a commit waits for the disk). When a
// message is done the batch is committed once it has been open for maxBatchTime (a second by
// default: short enough for another program waiting on the database, long enough that commits
// cost little); commit() (or the writer's end) stores the rest. A row the server refuses is rolled back alone (under a
// savepoint where the engine would otherwise abort the whole transaction) and the rows before
// it stay. Opened inside a caller's transaction, the writer's own becomes a savepoint of it.
//
// The collection commits when its fetch is done, before the process run reads the rows.
class SqlStagingWriter : public StagingWriter
{
public:
    SqlStagingWriter(QSqlDatabase db, int runKey, int maxBatchTimeMs = 1000);
    ~SqlStagingWriter() override; // commits what is staged

    void insertInputData(const StagedRow &row) override;
    void insertMachineInputData(const StagedRow &row) override;
    void updateOrInsertInputData(const StagedRow &row) override;
    void commit() override;
    void messageDone() override;

private:
    enum class Statement {
        InsertInput,
        InsertMachine,
        UpdateInput
    };

    // A prepared statement and the names of its placeholders, in binding order (binding by
    // name spares Qt formatting a name for every positional value).
    struct Prepared
    {
        QSqlQuery query;
        QStringList placeholders;
    };

    Prepared &statement(Statement kind, const StagedRow &row);
    void bindValues(Prepared &statement, Statement kind, const StagedRow &row);
    QVariant readingDateValue(const QDateTime &readingDate);
    // Runs the bound statement; returns the number of rows it changed. readResult reads what a
    // query returns.
    int run(QSqlQuery &query, const std::function<void(QSqlQuery &)> &readResult = {});
    void begin();

    QSqlDatabase m_db;
    int m_runKey;
    db::SqlDialect m_dialect;
    bool m_savepointPerRow;
    int m_maxBatchTimeMs;
    std::unique_ptr<db::Transaction> m_transaction;
    QElapsedTimer m_batchAge;
    std::unordered_map<quint64, std::unique_ptr<Prepared>> m_statements;
    std::unique_ptr<QSqlQuery> m_locate;
    // The rows of a report share their reading date: its bound form is made once.
    QDateTime m_lastReadingDate;
    QVariant m_lastReadingDateValue;
};

} // namespace quelt::meter

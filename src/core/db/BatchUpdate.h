#pragma once

#include "PgConnection.h"
#include "SqlDialect.h"
#include "SqliteStatement.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace quelt::db {

class PgCopy;

// Updates many rows of one table, each found by its key columns, several rows per statement
// (an UPDATE joined with a list of VALUES): one round trip and one statement run per batch
// instead of per row. On SQLite, where the statements can go straight to its C interface, one
// row per statement, run again and again, costs less. On PostgreSQL all the rows are one batch:
// they are copied into a temporary table (COPY through libpq) and one UPDATE joined with it
// writes them.
//
// Fill a row with set(), every column of it in the order given (the columns first, then the
// keys), end it with endRow(), and call flush() after the last one. A batch that the database
// refuses, or that finds fewer rows than it names, throws DbError; which of its rows failed is
// then unknown, so a caller that must name it repeats the work with a batch size of 1.
//
// The statements are made when first used and kept; on PostgreSQL they must outlive a
// transaction that failed, so keep the object beyond it.
class BatchUpdate
{
public:
    enum class Type {
        Integer,
        Text,
        DateTime
    };
    struct Column
    {
        QString name;
        Type type;
    };
    // Direct: straight to SQLite's C interface, or copied through libpq, where the connection has
    // them (as above); Qt: through Qt SQL only, on every engine.
    enum class Route {
        Direct,
        Qt
    };

    // rowsPerBatch 0: as many as pay on the engine (up to 256, or all of them on PostgreSQL).
    BatchUpdate(QSqlDatabase db, QString table, std::vector<Column> columns, std::vector<Column> keys,
                int rowsPerBatch = 0, Route route = Route::Direct);
    ~BatchUpdate();

    BatchUpdate(const BatchUpdate &) = delete;
    BatchUpdate &operator=(const BatchUpdate &) = delete;

    // The value of the index-th column (columns first, then keys) of the row being filled. On
    // PostgreSQL the values go straight into the copied rows: set them in column order.
    void set(int index, const QVariant &value);
    void set(int index, qint32 value);
    // Ends the row; runs the batch when it is full. Throws DbError.
    void endRow();
    // Runs the rows still waiting. Throws DbError.
    void flush();
    // Waits for rows already sent, so that the connection is free for other statements until
    // the next row is set. Throws DbError.
    void settle();

    int rowsPerBatch() const { return m_rowsPerBatch; }
    // The statement for a batch of that many rows (for tests and reviews of each engine's form);
    // numbered: with named placeholders, otherwise with "?".
    QString sql(int rows, bool named = true) const;

private:
    struct Statement
    {
        int rows = 0;
        QSqlQuery query;
        QStringList placeholders; // row by row, column by column
        std::unique_ptr<SqliteStatement> direct; // SQLite's own interface, when there is one
    };
    Statement &statement(int rows);
    void run(int rows);
    // All rows in one batch, through a temporary table (PostgreSQL).
    bool copies() const { return m_pg != nullptr; }
    PgCopy &copy(int index);
    void runCopied();
    // Throws when the batch found fewer rows than it names.
    void checkFound(int found, int rows) const;

    QSqlDatabase m_db;
    SqlDialect m_dialect;
    sqlite3 *m_sqlite; // the SQLite connection behind m_db, when statements can go to it directly
    PGconn *m_pg = nullptr; // the PostgreSQL connection behind m_db, when the rows are copied
    QString m_table;
    std::vector<Column> m_columns; // columns, then keys
    int m_columnCount; // columns that are set (not keys)
    int m_rowsPerBatch;
    int m_rows = 0; // rows filled in the current batch
    std::vector<QVariant> m_values;
    std::unique_ptr<Statement> m_full; // a whole batch
    std::unique_ptr<Statement> m_partial; // the last, shorter batch
    std::unique_ptr<PgCopy> m_copy; // the rows copied so far
    int m_copyColumn = 0; // the column set next in the row being copied
    QString m_copyTable; // the temporary table they go to
};

} // namespace quelt::db

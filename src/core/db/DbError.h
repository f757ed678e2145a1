#pragma once

#include "core/common/QueltError.h"

#include <QSqlError>
#include <QString>

class QSqlQuery;

namespace quelt::db {

// A failed database operation. what() is the server's or driver's own message (UTF-8), which the
// callers show in their "Error in ..." boxes. The common refusals are told apart by the engines'
// error codes, never by their texts, so that they can be said in words (DbErrorText).
class DbError : public QueltError
{
public:
    enum class Refusal {
        None,
        DuplicateKey, // SQLite 2067 and 1555, PostgreSQL 23505, SQL Server 2627 and 2601
        ValueTooLong, // PostgreSQL 22001, SQL Server 8152 and 2628
        MissingRow, // the row to change or delete is gone (found by us, not by the server)
    };

    explicit DbError(const QString &message, Refusal refusal = Refusal::None);
    DbError(const QString &context, const QSqlError &error);

    Refusal refusal() const { return m_refusal; }

    // The refusal that an engine's native error code stands for.
    static Refusal refusalOf(const QSqlError &error);

private:
    Refusal m_refusal = Refusal::None;
};

// What a wait for another connection's lock that ran out is reported as (text 401), in place of
// the driver's message.
QString lockWaitRanOutText();

// Prepares a statement on the query; throws DbError when the server refuses it.
void prepare(QSqlQuery &query, const QString &sql);
// Executes the prepared statement; throws DbError on failure.
void exec(QSqlQuery &query);
// Executes a statement without parameters; throws DbError on failure.
void exec(QSqlQuery &query, const QString &sql);

} // namespace quelt::db

#pragma once

#include <QSqlError>
#include <QString>

#include <stdexcept>

class QSqlQuery;

namespace quelt::db {

// A failed database operation. what() is the server's or driver's own message (UTF-8), which the
// callers show in their "Error in ..." boxes.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message);
    DbError(const QString &context, const QSqlError &error);

    QString message() const { return QString::fromUtf8(what()); }
};

// Prepares a statement on the query; throws DbError when the server refuses it.
void prepare(QSqlQuery &query, const QString &sql);
// Executes the prepared statement; throws DbError on failure.
void exec(QSqlQuery &query);
// Executes a statement without parameters; throws DbError on failure.
void exec(QSqlQuery &query, const QString &sql);

} // namespace quelt::db

#pragma once

#include "PgConnection.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace quelt::db {

// The rows of one SELECT run straight through libpq (see PgConnection), handed over one at a
// time as the server sends them, so that a large result is never held whole. Values come as
// text and are read as QPSQL would give them. Read to the end (or destroy) before the next
// statement on the connection.
class PgRows
{
public:
    // Sends the statement with its parameters ($1, $2, ... in the text). Throws DbError.
    PgRows(PGconn *conn, const QString &sql, const std::vector<QVariant> &parameters = {});
    ~PgRows();

    PgRows(const PgRows &) = delete;
    PgRows &operator=(const PgRows &) = delete;

    // Moves to the next row; false when there is none. Throws DbError.
    bool next();

    bool isNull(int column) const;
    // Whether the column is of an integer type (then integer() reads it).
    bool isInteger(int column) const;
    qint64 integer(int column) const;
    // The value as QPSQL gives it: an integer, a double for the floating-point and numeric types,
    // otherwise the text; a null QVariant of that type for NULL.
    QVariant value(int column) const;

private:
    [[noreturn]] void fail();

    PGconn *m_conn;
    PGresult *m_row = nullptr;
    bool m_done = false;
    std::vector<unsigned> m_types; // by column: the server's type oid
};

} // namespace quelt::db

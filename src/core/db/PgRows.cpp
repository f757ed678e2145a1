/*
 * Streams a SELECT's rows through libpq in single-row mode. The constructor sends the statement;
 * next() fetches one result per row and keeps it in m_row until the following call, and the column
 * readers read row 0 of that result. The column type oids are taken from the first row and decide
 * how value() turns the text into a QVariant. When the rows end or an error arrives, the
 * connection is drained so it can take the next statement.
 */
#include "PgRows.h"

#include "DbError.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace quelt::db {

namespace {

// Type oids of the server's built-in types (pg_type.h).
enum : unsigned {
    BoolOid = 16,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    NumericOid = 1700
};

bool integerType(unsigned oid)
{
    return oid == Int2Oid || oid == Int4Oid || oid == Int8Oid || oid == OidOid;
}

} // namespace

PgRows::PgRows(PGconn *conn, const QString &sql, const std::vector<QVariant> &parameters)
    : m_conn(conn)
{
    const PgConnection::Parameters values(parameters);
    // Null parameter types let the server infer them, null lengths and formats mean text
    // parameters, and the final 0 asks for text results.
    if (!PQsendQueryParams(m_conn, sql.toUtf8().constData(), values.count(), nullptr, values.values(), nullptr, nullptr,
                           0))
        throw DbError(PgConnection::errorMessage(m_conn, nullptr));
    // Row by row: the result of a whole collection would otherwise be held in memory at once.
    PQsetSingleRowMode(m_conn);
}

PgRows::~PgRows()
{
    // PQclear does nothing for a null result, so this holds before the first row and after the
    // last.
    PQclear(m_row);
    // Both ends of the rows already drain, so this runs only when the reader stopped early.
    if (!m_done)
        PgConnection::drain(m_conn);
}

void PgRows::fail()
{
    const QString message = PgConnection::errorMessage(m_conn, m_row);
    PQclear(m_row);
    m_row = nullptr;
    m_done = true;
    PgConnection::drain(m_conn);
    throw DbError(message);
}

bool PgRows::next()
{
    // Each call frees the previous row, so texts read from it with PQgetvalue must be copied
    // before calling again.
    PQclear(m_row);
    m_row = nullptr;
    if (m_done)
        return false;
    m_row = PQgetResult(m_conn);
    if (!m_row) {
        m_done = true;
        return false;
    }
    switch (PQresultStatus(m_row)) {
    case PGRES_SINGLE_TUPLE:
        // Filled once, from the first row; a result with no rows leaves it empty.
        if (m_types.empty()) {
            const int columns = PQnfields(m_row);
            for (int c = 0; c < columns; ++c)
                m_types.push_back(PQftype(m_row, c));
        }
        return true;
    // In single-row mode the rows are followed by a TUPLES_OK result with no rows; COMMAND_OK
    // comes from a statement that returns none.
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK:
        // The end of the rows; the statement's last result follows.
        PQclear(m_row);
        m_row = nullptr;
        m_done = true;
        PgConnection::drain(m_conn);
        return false;
    default:
        fail();
    }
}

bool PgRows::isNull(int column) const
{
    return PQgetisnull(m_row, 0, column);
}

bool PgRows::isInteger(int column) const
{
    return integerType(m_types[size_t(column)]) && !isNull(column);
}

qint64 PgRows::integer(int column) const
{
    // Reads text such as "-42" as -42; a NULL reads as empty text and so gives 0.
    return std::strtoll(PQgetvalue(m_row, 0, column), nullptr, 10);
}

QVariant PgRows::value(int column) const
{
    const unsigned type = m_types[size_t(column)];
    const bool null = isNull(column);
    if (integerType(type))
        return null ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(integer(column));
    const char *text = PQgetvalue(m_row, 0, column);
    switch (type) {
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        // A numeric such as "12.50" becomes the double 12.5.
        return null ? QVariant(QMetaType(QMetaType::Double)) : QVariant(std::strtod(text, nullptr));
    case BoolOid:
        // The server sends booleans as "t" or "f".
        return null ? QVariant(QMetaType(QMetaType::Bool)) : QVariant(*text == 't');
    default:
        // The length from PQgetlength decodes exactly the value's bytes.
        return null ? QVariant(QMetaType(QMetaType::QString))
                    : QVariant(QString::fromUtf8(text, PQgetlength(m_row, 0, column)));
    }
}

} // namespace quelt::db

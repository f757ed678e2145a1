/*
 * Builds rows in COPY's text format in a byte buffer and sends each filled piece as a COPY
 * statement of its own. Values are appended with a tab between them and each row ends with a line
 * feed; once the buffer reaches the piece size, send() starts a COPY, hands libpq the whole buffer
 * and ends the copy without waiting for the server. settle() later reads that COPY's outcome and
 * adds its row count. Every failure goes through fail(), which reads the message, drains the
 * connection and empties the buffer before throwing.
 */
#include "PgCopy.h"

#include "DbError.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>

namespace quelt::db {

namespace {

// A value in COPY's text format: backslash, tab, line feed and carriage return escaped.
void appendEscaped(QByteArray &out, const QByteArray &value)
{
    for (const char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

PgCopy::PgCopy(PGconn *conn, QString sql, qsizetype pieceSize)
    : m_conn(conn)
    , m_sql(sql.toUtf8())
    , m_pieceSize(pieceSize)
{
    // The size is checked only at a row's end, so a piece can pass pieceSize by up to one row; the
    // extra 4096 bytes hold such a row without the buffer growing.
    m_buffer.reserve(m_pieceSize + 4096);
}

PgCopy::~PgCopy()
{
    if (m_pending)
        PgConnection::drain(m_conn);
}

void PgCopy::fail(PGresult *result)
{
    const QString message = PgConnection::errorMessage(m_conn, result);
    PQclear(result);
    PgConnection::drain(m_conn);
    m_buffer.resize(0);
    throw DbError(message);
}

void PgCopy::separate()
{
    if (!m_firstValue)
        m_buffer += '\t';
    m_firstValue = false;
}

void PgCopy::add(qint64 value)
{
    separate();
    char digits[24];
    // The longest qint64 text, "-9223372036854775808", is 20 characters, so 24 always fits.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    m_buffer.append(digits, end - digits);
}

void PgCopy::add(const QVariant &value)
{
    // Integers, most of the values, are written in place; a NULL one goes the common way.
    if (!value.isNull() && (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)) {
        add(value.toLongLong());
        return;
    }
    separate();
    const QByteArray text = PgConnection::text(value);
    if (text.isNull())
        m_buffer += "\\N";
    else
        appendEscaped(m_buffer, text);
}

void PgCopy::endRow()
{
    m_buffer += '\n';
    // The next row's first value must get no tab before it.
    m_firstValue = true;
    if (m_buffer.size() >= m_pieceSize)
        send();
}

void PgCopy::send()
{
    if (m_buffer.isEmpty())
        return;
    // The previous piece's result must be read before a new statement starts, so its count is
    // added and its error, if any, thrown here.
    settle();
    PGresult *result = PQexec(m_conn, m_sql.constData());
    if (PQresultStatus(result) != PGRES_COPY_IN)
        fail(result);
    PQclear(result);
    if (PQputCopyData(m_conn, m_buffer.constData(), int(m_buffer.size())) != 1 || PQputCopyEnd(m_conn, nullptr) != 1)
        fail(PQgetResult(m_conn));
    // libpq has the piece: the buffer gathers the next one while the server reads this one.
    m_pending = true;
    m_buffer.resize(0);
}

void PgCopy::settle()
{
    if (!m_pending)
        return;
    m_pending = false;
    PGresult *result = PQgetResult(m_conn);
    if (PQresultStatus(result) != PGRES_COMMAND_OK)
        fail(result);
    // PQcmdTuples gives the count as text, for example "5000" after 5000 rows; strtoll turns it
    // into the number.
    m_copied += std::strtoll(PQcmdTuples(result), nullptr, 10);
    PQclear(result);
    // Reads what follows the COPY's result, so the connection takes the next statement.
    PgConnection::drain(m_conn);
}

qint64 PgCopy::finish()
{
    // Sends the rows left even when they are below the piece size; with no rows at all nothing is
    // sent and the result is 0.
    send();
    settle();
    return m_copied;
}

} // namespace quelt::db

#include "PgCopy.h"

#include "DbError.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>

namespace quelt::db {

namespace {

// Rows are sent in pieces of about this size, one COPY each.
constexpr qsizetype SendSize = 1024 * 1024;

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

PgCopy::PgCopy(PGconn *conn, QString sql)
    : m_conn(conn)
    , m_sql(sql.toUtf8())
{
    m_buffer.reserve(SendSize + 4096);
}

void PgCopy::fail(PGresult *result)
{
    const QString message = PgConnection::errorMessage(m_conn, result);
    PQclear(result);
    PgConnection::drain(m_conn);
    m_buffer.resize(0);
    throw DbError(message);
}

void PgCopy::add(const QVariant &value)
{
    if (!m_firstValue)
        m_buffer += '\t';
    m_firstValue = false;
    // Integers, most of the values, are written in place; a NULL one goes the common way.
    if (!value.isNull() && (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value.toLongLong()).ptr;
        m_buffer.append(digits, end - digits);
        return;
    }
    const QByteArray text = PgConnection::text(value);
    if (text.isNull())
        m_buffer += "\\N";
    else
        appendEscaped(m_buffer, text);
}

void PgCopy::endRow()
{
    m_buffer += '\n';
    m_firstValue = true;
    if (m_buffer.size() >= SendSize)
        send();
}

void PgCopy::send()
{
    if (m_buffer.isEmpty())
        return;
    PGresult *result = PQexec(m_conn, m_sql.constData());
    if (PQresultStatus(result) != PGRES_COPY_IN)
        fail(result);
    PQclear(result);
    if (PQputCopyData(m_conn, m_buffer.constData(), int(m_buffer.size())) != 1 || PQputCopyEnd(m_conn, nullptr) != 1)
        fail(PQgetResult(m_conn));
    result = PQgetResult(m_conn);
    if (PQresultStatus(result) != PGRES_COMMAND_OK)
        fail(result);
    m_copied += std::strtoll(PQcmdTuples(result), nullptr, 10);
    PQclear(result);
    PgConnection::drain(m_conn);
    m_buffer.resize(0);
}

qint64 PgCopy::finish()
{
    send();
    return m_copied;
}

} // namespace quelt::db

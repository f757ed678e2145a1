/*
 * Talks to PostgreSQL through the libpq connection underneath Qt's QPSQL driver. handle() finds a
 * usable PGconn; text() and Parameters turn QVariants into text parameters. exec() runs one
 * parameterised statement, and errorMessage() turns a failure into a message. Parameters keeps the
 * byte arrays alive for as long as exec() uses the pointers into them.
 */
#include "PgConnection.h"

#include "DbError.h"

#include <QSqlDriver>

#include <libpq-fe.h>

#include <cstring>
#include <cstdlib>

namespace quelt::db {

PGconn *PgConnection::handle(const QSqlDatabase &db)
{
    // Null for any other driver, a closed connection, an unexpected handle type, a bad connection
    // status, or a connection busy with a query.
    if (db.driverName() != QLatin1String("QPSQL") || !db.isOpen())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // QPSQL hands out its PGconn under the struct's own name.
    if (!v.isValid() || (std::strcmp(v.typeName(), "pg_conn*") != 0 && std::strcmp(v.typeName(), "PGconn*") != 0))
        return nullptr;
    PGconn *conn = *static_cast<PGconn *const *>(v.constData());
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return nullptr;
    // A forward-only query of Qt's that is still being read holds the connection.
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        return nullptr;
    return conn;
}

QByteArray PgConnection::text(const QVariant &value)
{
    // The null QByteArray returned here becomes a nullptr parameter, which libpq sends as SQL
    // NULL.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString s = value.toString();
        if (s.isNull())
            return {};
        QByteArray bytes = s.toUtf8();
        if (bytes.isNull())
            bytes = QByteArray(""); // an empty text, not NULL
        return bytes;
    }
    case QMetaType::Bool:
        return value.toBool() ? QByteArrayLiteral("t") : QByteArrayLiteral("f");
    case QMetaType::Double:
    case QMetaType::Float:
        // With 17 significant digits the double reads back exactly.
        return QByteArray::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return value.toByteArray();
    default:
        // Other types, such as integers and dates, go as their QVariant text.
        return value.toString().toUtf8();
    }
}

PgConnection::Parameters::Parameters(const std::vector<QVariant> &values)
{
    // Reserving first keeps the vector from reallocating while pointers into its byte arrays are
    // collected.
    m_texts.reserve(values.size());
    for (const QVariant &v : values) {
        m_texts.push_back(text(v));
        m_values.push_back(m_texts.back().isNull() ? nullptr : m_texts.back().constData());
    }
}

QString PgConnection::errorMessage(PGconn *conn, const PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state && qstrcmp(state, "55P03") == 0)
        return lockWaitRanOutText(); // lock_timeout ran out
    // When there is no result, or the result carries no message, the connection's own message is
    // used instead. This also covers PQexecParams returning null.
    const char *message = result ? PQresultErrorMessage(result) : nullptr;
    if (!message || !*message)
        message = PQerrorMessage(conn);
    QString text = QString::fromUtf8(message).trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

void PgConnection::drain(PGconn *conn)
{
    // Reads and frees every result left on the connection. A COPY FROM STDIN still in progress is
    // ended with an error, so the server stops waiting for data and the loop can finish.
    while (PGresult *rest = PQgetResult(conn)) {
        const ExecStatusType status = PQresultStatus(rest);
        PQclear(rest);
        if (status == PGRES_COPY_IN)
            PQputCopyEnd(conn, "abandoned");
    }
}

qint64 PgConnection::exec(PGconn *conn, const QString &sql, const std::vector<QVariant> &parameters)
{
    const Parameters values(parameters);
    // Parameters go in text format with no types given, so the server infers their types.
    PGresult *result
        = PQexecParams(conn, sql.toUtf8().constData(), values.count(), nullptr, values.values(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const QString message = errorMessage(conn, result);
        PQclear(result);
        throw DbError(message);
    }
    // PQcmdTuples is an empty string for commands without a row count, which strtoll reads as 0;
    // an UPDATE of 3 rows gives 3.
    const qint64 changed = std::strtoll(PQcmdTuples(result), nullptr, 10);
    PQclear(result);
    return changed;
}

} // namespace quelt::db

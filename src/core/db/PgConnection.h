#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace quelt::db {

// The libpq connection behind a QPSQL connection, for the bulk work where Qt's driver costs more
// per row than the server (the totals steps read and write a hundred integer columns per row):
// PgRows and PgCopy run their statements on it, inside whatever transaction Qt has open there.
// Everything else goes through Qt.
class PgConnection
{
public:
    // The connection behind an open QPSQL connection; nullptr for another driver, or while the
    // connection is busy with a result that Qt has not read to its end.
    static PGconn *handle(const QSqlDatabase &db);

    // Runs one statement with its parameters ($1, $2, ... in the text) and returns the rows it
    // changed. Throws DbError with the server's message.
    static qint64 exec(PGconn *conn, const QString &sql, const std::vector<QVariant> &parameters = {});

    // The text form libpq sends for a bound value; a null QByteArray for NULL.
    static QByteArray text(const QVariant &value);

    // Bound values as libpq takes them: texts, with a null pointer for NULL.
    class Parameters
    {
    public:
        explicit Parameters(const std::vector<QVariant> &values);
        int count() const { return int(m_values.size()); }
        const char *const *values() const { return m_values.data(); }

    private:
        std::vector<QByteArray> m_texts;
        std::vector<const char *> m_values;
    };
    // The error message of a result (or else of the connection), trimmed.
    static QString errorMessage(PGconn *conn, const PGresult *result);
    // Reads the results still waiting on the connection, so that it takes the next statement.
    static void drain(PGconn *conn);
};

} // namespace quelt::db

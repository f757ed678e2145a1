#pragma once

#include "PgConnection.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace quelt::db {

// Rows sent to the server with COPY ... FROM STDIN through libpq (see PgConnection): the values
// travel as data in COPY's text format, never as part of a statement. The rows are gathered here
// and sent a piece at a time, each piece one whole COPY, so that between the calls the
// connection is free for other statements.
class PgCopy
{
public:
    // sql is a "COPY table (columns) FROM STDIN"; nothing is sent yet.
    PgCopy(PGconn *conn, QString sql);

    // The next value of the current row.
    void add(const QVariant &value);
    // Ends the current row; sends the rows gathered when they fill a piece. Throws DbError.
    void endRow();
    // Sends the rest and returns how many rows the server took in all. Throws DbError (the
    // server refused a value).
    qint64 finish();

private:
    void send();
    [[noreturn]] void fail(PGresult *result);

    PGconn *m_conn;
    QByteArray m_sql;
    QByteArray m_buffer;
    bool m_firstValue = true;
    qint64 m_copied = 0;
};

} // namespace quelt::db

#pragma once

#include "PgConnection.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace quelt::db {

// Rows sent to the server with COPY ... FROM STDIN through libpq (see PgConnection): the values
// travel as data in COPY's text format, never as part of a statement. Nothing else runs on the
// connection until finish() (or the destructor, which abandons the copy).
class PgCopy
{
public:
    // Starts the copy; sql is a "COPY table (columns) FROM STDIN". Throws DbError.
    PgCopy(PGconn *conn, const QString &sql);
    ~PgCopy();

    PgCopy(const PgCopy &) = delete;
    PgCopy &operator=(const PgCopy &) = delete;

    // The next value of the current row.
    void add(const QVariant &value);
    // Ends the current row. Throws DbError.
    void endRow();
    // Ends the copy and returns the rows the server took. Throws DbError (the server refused a
    // value, or the rows break a rule of the table).
    qint64 finish();

private:
    void send();
    [[noreturn]] void fail(PGresult *result);

    PGconn *m_conn;
    QByteArray m_buffer;
    bool m_firstValue = true;
    bool m_open = true;
};

} // namespace quelt::db

#pragma once

#include "PgConnection.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace quelt::db {

// Rows sent to the server with COPY ... FROM STDIN through libpq (see PgConnection): the values
// travel as data in COPY's text format, never as part of a statement. The rows are gathered here
// and sent a piece at a time, each piece one whole COPY; the next piece is gathered while the
// server takes the last one, and settle() waits for it, so that the connection is then free for
// other statements.
class PgCopy
{
public:
    // sql is a "COPY table (columns) FROM STDIN"; nothing is sent yet. Rows are sent once they
    // fill about pieceSize bytes.
    PgCopy(PGconn *conn, QString sql, qsizetype pieceSize = 1024 * 1024);
    // A piece still on its way is waited for, its outcome ignored.
    ~PgCopy();

    PgCopy(const PgCopy &) = delete;
    PgCopy &operator=(const PgCopy &) = delete;

    // The next value of the current row.
    void add(const QVariant &value);
    void add(qint64 value);
    // Ends the current row; sends the rows gathered when they fill a piece. Throws DbError.
    void endRow();
    // Waits until the server has taken the pieces sent so far, so that the connection is free
    // for other statements. Throws DbError.
    void settle();
    // Sends the rest and returns how many rows the server took in all. Throws DbError (the
    // server refused a value).
    qint64 finish();

private:
    void send();
    void separate();
    [[noreturn]] void fail(PGresult *result);

    PGconn *m_conn;
    QByteArray m_sql;
    qsizetype m_pieceSize;
    QByteArray m_buffer;
    bool m_firstValue = true;
    bool m_pending = false; // a piece was sent and its outcome not yet read
    qint64 m_copied = 0;
};

} // namespace quelt::db

#pragma once

#include <QString>
#include <QVariant>

namespace quelt {

// How one integer value read: counters are read as strict 32-bit integers.
enum class IntRead : quint8 {
    Ok,
    Null,
    NotInteger
};

// The rows of one SELECT of the totals fold (see TotalsStore), handed over one at a time. Read
// to the end (or destroy) before the next statement on the connection.
class TotalsRows
{
public:
    virtual ~TotalsRows() = default;

    // Moves to the next row; false when there is none. Throws DbError.
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    QString text(int column) const { return value(column).toString(); }
    // Reads the column as a strict 32-bit integer into out.
    virtual IntRead readInt(int column, qint32 &out) const { return readInt32(value(column), out); }

    // A value as Qt gives it, read as a strict 32-bit integer: a whole number in range, from an
    // integer, a floating-point or a text value.
    static IntRead readInt32(const QVariant &value, qint32 &out);
    // An integer the engine gave as such, read as a 32-bit one.
    static IntRead fitInt32(qint64 value, qint32 &out);
};

} // namespace quelt

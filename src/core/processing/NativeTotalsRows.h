#pragma once

#include "TotalsRows.h"

#include <utility>

namespace quelt {

// The rows of a cursor on an engine's own client library (db::SqliteStatement, db::PgRows): an
// integer column is read as the engine holds it, without a QVariant in between.
template<typename Cursor>
class NativeTotalsRows : public TotalsRows
{
public:
    template<typename... Args>
    explicit NativeTotalsRows(Args &&...args)
        : m_cursor(std::forward<Args>(args)...)
    {
    }

    Cursor &cursor() { return m_cursor; }

    bool next() override { return m_cursor.next(); }
    QVariant value(int column) const override { return m_cursor.value(column); }
    IntRead readInt(int column, qint32 &out) const override
    {
        if (m_cursor.isInteger(column))
            return fitInt32(m_cursor.integer(column), out);
        return TotalsRows::readInt(column, out);
    }

private:
    Cursor m_cursor;
};

} // namespace quelt

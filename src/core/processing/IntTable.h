#pragma once

#include "TotalsRows.h"

#include <QHash>

#include <optional>
#include <utility>
#include <vector>

namespace quelt {

// Integer columns of many rows in one flat array, with the first value of each row that did not
// read as an integer (only the first counts: Step2 stops at it).
class IntTable
{
public:
    explicit IntTable(int width)
        : m_width(width)
    {
    }
    void reserve(size_t rows) { m_values.reserve(rows * size_t(m_width)); }

    // Reads width values of the current row, from column first on; returns the new row's number.
    int read(const TotalsRows &rows, int first)
    {
        const int row = int(m_values.size() / size_t(m_width));
        for (int i = 0; i < m_width; ++i) {
            qint32 value = 0;
            const IntRead how = rows.readInt(first + i, value);
            if (how != IntRead::Ok && !m_unreadable.contains(row))
                m_unreadable.insert(row, {i, how});
            m_values.push_back(value);
        }
        return row;
    }
    qint32 *row(int r) { return &m_values[size_t(r) * size_t(m_width)]; }
    const qint32 *row(int r) const { return &m_values[size_t(r) * size_t(m_width)]; }
    // The first unreadable value of a row (its position and how it read), if any.
    std::optional<std::pair<int, IntRead>> unreadable(int r) const
    {
        const auto it = m_unreadable.constFind(r);
        return it == m_unreadable.cend() ? std::nullopt : std::optional(*it);
    }

private:
    int m_width;
    std::vector<qint32> m_values;
    QHash<int, std::pair<int, IntRead>> m_unreadable;
};

} // namespace quelt

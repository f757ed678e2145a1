/*
 * Stores a statement as indexed lines, replaces single lines in place, and joins them with line
 * feeds into runnable text.
 */
#include "SqlLines.h"

#include <stdexcept>

namespace quelt::db {

SqlLines::SqlLines(QStringList lines)
    : m_lines(std::move(lines))
{
}

QString SqlLines::line(int number) const
{
    // A number out of range yields an empty string instead of throwing.
    return m_lines.value(number);
}

void SqlLines::setLine(int number, const QString &text)
{
    if (number < 0 || number >= m_lines.size())
        throw std::out_of_range("SQL line " + std::to_string(number) + " does not exist (the statement has "
                                + std::to_string(m_lines.size()) + " lines)");
    m_lines[number] = text;
}

QString SqlLines::text() const
{
    return m_lines.join(QLatin1Char('\n'));
}

} // namespace quelt::db

#pragma once

#include <QString>
#include <QStringList>

namespace quelt::db {

// A statement kept as numbered lines, counted from 0, so that single lines can be replaced by their
// number (the report queries swap their filter, department and order lines before each run).
//
// The statement is the lines joined with line feeds, never with blanks: a line that starts with "--"
// is a comment up to its own end and never swallows the line after it.
class SqlLines
{
public:
    SqlLines() = default;
    explicit SqlLines(QStringList lines);

    int count() const { return int(m_lines.size()); }
    QString line(int number) const;
    // Replaces an existing line; a number outside 0..count()-1 throws std::out_of_range (a statement
    // never grows or shrinks by a replacement, so the other lines keep their numbers).
    void setLine(int number, const QString &text);
    const QStringList &lines() const { return m_lines; }

    QString text() const;

private:
    QStringList m_lines;
};

} // namespace quelt::db

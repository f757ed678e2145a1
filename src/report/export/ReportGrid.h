#pragma once

// The positioned texts of prepared pages as rows and columns, which every tabular export writes.
// Columns are the distinct left edges of the texts of the whole report (so pages stacked in one
// sheet line up), where a heading that lies over one column of the data bands' values counts as
// starting at that column's edge; rows are the distinct top edges of each page's texts. A text covers the columns
// and rows whose edges fall inside it. Edges closer than `Tolerance` are one edge. Two texts that
// start in the same cell share it (their texts joined by a line feed); a text whose span would run
// into another's is cut short. No text is dropped.

#include "DateParts.h"

#include "report/engine/PreparedReport.h"

#include <QList>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quelt::report {

struct GridCell
{
    int column = 0;
    int columnSpan = 1;
    int rowSpan = 1;
    QString text;
    // Set when the text shows exactly one number or date-time (and not when two texts share the cell).
    std::optional<ReportValue> value;
    quint16 alignment = 0; // Qt::Alignment bits
    quint16 font = 0; // index into the report's fonts
};

struct GridRow
{
    double top = 0; // millimetres from the page's top
    double height = 0; // to the next row's top, or the bottom of its lowest text
    std::span<const GridCell> cells; // by column, held by the page
};

struct GridPage
{
    QList<GridRow> rows;
    // The page's cells row after row, which the rows show; one block for the page rather than one
    // per row, shared by the copies of the page and never changed once built.
    std::shared_ptr<const std::vector<GridCell>> cells;
};

class ReportGrid
{
public:
    static constexpr double Tolerance = 0.5; // millimetres

    static ReportGrid build(const PreparedReport &report);

    // Left edges (millimetres) and widths of the columns.
    const QList<double> &columnLefts() const { return m_lefts; }
    const QList<double> &columnWidths() const { return m_widths; }
    int columnCount() const { return int(m_lefts.size()); }
    const QList<GridPage> &pages() const { return m_pages; }
    int rowCount() const; // all pages

private:
    QList<double> m_lefts;
    QList<double> m_widths;
    QList<GridPage> m_pages;
};

// Which positions of a page lie under a cell that starts in another row or column (the formats that
// must write or skip them).
class CoveredCells
{
public:
    CoveredCells(const GridPage &page, int columns);
    bool covered(int row, int column) const { return m_covered[size_t(row) * size_t(m_columns) + size_t(column)]; }

private:
    int m_columns;
    std::vector<bool> m_covered;
};

// How a typed cell is written: the number or date-time and how the report showed it, or nothing
// when the cell is written as its text.
struct CellNumber
{
    enum class Kind {
        Number,
        DateTime
    };
    Kind kind = Kind::Number;
    double number = 0; // Number
    QDateTime dateTime; // DateTime (naive wall-clock)
    // Number: the text before and after the digits ("$", " %"), the decimals and whether thousands
    // are grouped. DateTime: whether the time of day is shown, and the parts the text shows (empty
    // when they could not be read: the date is then shown year first).
    QString prefix;
    QString suffix;
    int decimals = 0;
    bool grouping = false;
    bool withTime = false;
    QList<DatePart> dateParts;

    // The spreadsheet number format that shows it the same way ("\"$\"#,##0.00", "dd mmm yyyy").
    QString spreadsheetFormat() const;
};

std::optional<CellNumber> cellNumber(const GridCell &cell);

} // namespace quelt::report

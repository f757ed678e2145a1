#include "RtfExport.h"

#include "MarkupBuffer.h"

#include "report/engine/ReportTexts.h"

#include <cmath>
#include <utility>
#include <vector>

namespace quelt::report {

namespace {

constexpr double TwipsPerMm = 1440 / 25.4;
constexpr int MarginTwips = 567; // 10 mm

int twips(double millimetres)
{
    return int(std::lround(millimetres * TwipsPerMm));
}

// A vertical merge still running down from an earlier row.
struct Running
{
    int until = 0; // the first row past it
    int span = 1; // its columns
};

// A cell's paragraph: its alignment, weight and slant, then its text. The first of a page's first
// row starts the page: a paragraph of its own for the break would take a line on the new page.
void writeContents(MarkupBuffer &out, const PreparedReport &report, const GridCell &cell, bool newPage)
{
    const Qt::Alignment alignment = Qt::Alignment(cell.alignment);
    const ReportFont &font = cellFont(report, cell);
    out << "\\pard\\intbl" << (newPage ? "\\pagebb" : "")
        << (alignment & Qt::AlignRight         ? "\\qr"
                : alignment & Qt::AlignHCenter ? "\\qc"
                                               : "\\ql")
        << '{';
    if (font.bold)
        out << "\\b ";
    if (font.italic)
        out << "\\i ";
    out.rtf(cell.text) << "}\\cell\n";
}

} // namespace

QString RtfExport::name() const
{
    return ReportTexts::text(ReportTexts::ExportRtf);
}

void RtfExport::writeGrid(const PreparedReport &report, const ReportGrid &grid, CheckedFile &file,
                          ExportProgress &progress) const
{
    MarkupBuffer out(&file);
    out << "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Arial;}}\n";
    if (!report.pages.isEmpty()) {
        const PreparedPage &first = report.pages.first();
        out << "\\paperw" << twips(first.size.width()) << "\\paperh" << twips(first.size.height()) << "\\margl"
            << MarginTwips << "\\margr" << MarginTwips << "\\margt" << MarginTwips << "\\margb" << MarginTwips;
        if (first.size.width() > first.size.height())
            out << "\\landscape";
        out << '\n';
    }
    out << "\\f0\\fs20\n";

    // The right edge of each column, from the left margin.
    std::vector<int> rights;
    double x = 0;
    for (double width : grid.columnWidths()) {
        x += width;
        rights.push_back(twips(x));
    }
    const int columns = grid.columnCount();
    // A row's cell definitions come before its contents: the contents wait here.
    MarkupBuffer contents;
    for (int p = 0; p < grid.pages().size(); ++p) {
        const GridPage &page = grid.pages().at(p);
        progress.step(p);
        std::vector<Running> running(static_cast<size_t>(columns));
        for (int r = 0; r < page.rows.size(); ++r) {
            const GridRow &row = page.rows.at(r);
            // Exact heights (negative): rows that were at least so high grew with their paragraphs,
            // the thin spacer rows most, and pushed a page's last row onto the next page.
            out << "\\trowd\\trgaph28\\trleft0\\trrh" << -twips(row.height);
            contents.clear();
            bool newPage = p > 0 && r == 0;
            auto cell = row.cells.begin();
            for (int c = 0; c < columns;) {
                if (cell != row.cells.end() && cell->column == c) {
                    if (cell->rowSpan > 1) {
                        out << "\\clvmgf";
                        running[size_t(c)] = {r + cell->rowSpan, cell->columnSpan};
                    }
                    c += cell->columnSpan;
                    out << "\\clvertalt\\cellx" << rights[size_t(c - 1)];
                    writeContents(contents, report, *cell, std::exchange(newPage, false));
                    ++cell;
                    continue;
                }
                if (running[size_t(c)].until > r) {
                    c += running[size_t(c)].span;
                    out << "\\clvmrg\\cellx" << rights[size_t(c - 1)];
                } else {
                    // Empty columns up to the next cell or merge share one empty cell.
                    int end = c + 1;
                    const int next = cell != row.cells.end() ? cell->column : columns;
                    while (end < next && running[size_t(end)].until <= r)
                        ++end;
                    c = end;
                    out << "\\cellx" << rights[size_t(c - 1)];
                }
                contents << "\\pard\\intbl" << (std::exchange(newPage, false) ? "\\pagebb" : "") << "\\cell\n";
            }
            out << '\n' << contents.bytes() << "\\row\n";
        }
    }
    // The paragraph a document ends with, one point high, so that it fits beside a full last page.
    out << "\\pard\\plain\\fs2\\sl-20\\slmult0\\par\n}\n";
    out.flush();
}

} // namespace quelt::report

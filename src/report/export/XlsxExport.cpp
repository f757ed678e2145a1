#include "XlsxExport.h"

#include "CellStyle.h"
#include "MarkupBuffer.h"

#include "report/engine/ReportTexts.h"

#include <xlsxwriter.h>

#include <cmath>
#include <memory>
#include <vector>

namespace quelt::report {

namespace {

// A column's width in the spreadsheet's units (characters of its default font, about 1.85 mm).
constexpr double MmPerCharacter = 1.852;
constexpr double PointsPerMm = 72.0 / 25.4;
// The spreadsheet's numbers for paper sizes.
constexpr uint8_t PaperLetter = 1;
constexpr uint8_t PaperA4 = 9;

struct WorkbookCloser
{
    void operator()(lxw_workbook *workbook) const { workbook_close(workbook); }
};

// Rows are written in order, so the workbook keeps only the current one in memory and writes texts
// in their cells rather than in a table of shared strings it would have to search.
lxw_workbook *open(const ExportFile &file)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    return workbook_new_opt(QFile::encodeName(file.temporaryPath()).constData(), &options);
}

// Sizes to a hundredth of a point or character: the file holds them as written.
double rounded(double value)
{
    return std::round(value * 100) / 100;
}

class Writer
{
public:
    Writer(const PreparedReport &report, ExportFile &file)
        : m_report(report)
        , m_file(file)
        , m_workbook(open(file))
    {
        if (!m_workbook)
            m_file.fail(QStringLiteral("out of memory"));
        m_sheet = workbook_add_worksheet(m_workbook.get(), "Report");
    }

    void write(const ReportGrid &grid)
    {
        pageSetup();
        for (int c = 0; c < grid.columnCount(); ++c)
            check(worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), rounded(grid.columnWidths().at(c) / MmPerCharacter), nullptr));
        lxw_row_t top = 0;
        std::vector<lxw_row_t> breaks;
        for (const GridPage &page : grid.pages()) {
            if (top > 0 && breaks.size() < LXW_BREAKS_MAX)
                breaks.push_back(top);
            for (int r = 0; r < page.rows.size(); ++r) {
                const GridRow &row = page.rows.at(r);
                check(worksheet_set_row(m_sheet, top + lxw_row_t(r), rounded(row.height * PointsPerMm), nullptr));
                for (const GridCell &cell : row.cells)
                    writeCell(top + lxw_row_t(r), cell);
            }
            top += lxw_row_t(page.rows.size());
        }
        if (!breaks.empty()) {
            breaks.push_back(0);
            check(worksheet_set_h_pagebreaks(m_sheet, breaks.data()));
        }
        const lxw_error closed = workbook_close(m_workbook.release());
        if (closed != LXW_NO_ERROR)
            m_file.fail(QString::fromUtf8(lxw_strerror(closed)));
    }

private:
    // The report's paper and orientation, so a printed sheet breaks where the report's pages do.
    void pageSetup()
    {
        if (m_report.pages.isEmpty())
            return;
        const QSizeF paper = m_report.pages.first().size;
        if (paper.width() > paper.height())
            worksheet_set_landscape(m_sheet);
        const QSizeF portrait(std::min(paper.width(), paper.height()), std::max(paper.width(), paper.height()));
        auto near = [&](double width, double height) {
            return std::abs(portrait.width() - width) < 1 && std::abs(portrait.height() - height) < 1;
        };
        if (near(210, 297))
            worksheet_set_paper(m_sheet, PaperA4);
        else if (near(215.9, 279.4))
            worksheet_set_paper(m_sheet, PaperLetter);
        const double margin = 5 / 25.4; // inches
        worksheet_set_margins(m_sheet, margin, margin, margin, margin);
        // Column widths count characters of the viewer's default font: scaled to the paper's
        // width, a page's columns print on one sheet whatever that font is.
        worksheet_fit_to_pages(m_sheet, 1, 0);
    }

    void check(lxw_error error) const
    {
        if (error != LXW_NO_ERROR)
            m_file.fail(QString::fromUtf8(lxw_strerror(error)));
    }

    void writeCell(lxw_row_t row, const GridCell &cell)
    {
        const CellStyle style = CellStyle::of(m_report, cell);
        const std::optional<CellNumber> &number = style.number;
        lxw_format *format = formatFor(style);
        const lxw_col_t column = lxw_col_t(cell.column);
        // Without a format the merge writes no blank cells under the span (a merged area shows
        // its first cell, written next with the format).
        if (cell.columnSpan > 1 || cell.rowSpan > 1)
            check(worksheet_merge_range(m_sheet, row, column, row + lxw_row_t(cell.rowSpan - 1),
                                        column + lxw_col_t(cell.columnSpan - 1), "", nullptr));
        if (!number) {
            m_text.clear();
            m_text.utf8(cell.text) << '\0';
            check(worksheet_write_string(m_sheet, row, column, m_text.bytes().data(), format));
        } else if (number->kind == CellNumber::Kind::Number) {
            check(worksheet_write_number(m_sheet, row, column, number->number, format));
        } else {
            const QDate date = number->dateTime.date();
            const QTime time = number->dateTime.time();
            lxw_datetime value{date.year(), date.month(), date.day(), time.hour(), time.minute(),
                               time.second() + time.msec() / 1000.0};
            check(worksheet_write_datetime(m_sheet, row, column, &value, format));
        }
    }

    lxw_format *formatFor(const CellStyle &style)
    {
        const size_t look = size_t(m_looks.find(style));
        if (look < m_formats.size())
            return m_formats[look];
        lxw_format *format = workbook_add_format(m_workbook.get());
        m_formats.push_back(format);
        // The font the other formats name too.
        format_set_font_name(format, "Arial");
        format_set_font_size(format, 10);
        if (style.bold)
            format_set_bold(format);
        if (style.italic)
            format_set_italic(format);
        static const uint8_t horizontal[] = {LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT};
        format_set_align(format, horizontal[int(style.align)]);
        format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
        if (style.wrap)
            format_set_text_wrap(format);
        if (style.number)
            format_set_num_format(format, style.number->spreadsheetFormat().toUtf8().constData());
        return format;
    }

    const PreparedReport &m_report;
    ExportFile &m_file;
    std::unique_ptr<lxw_workbook, WorkbookCloser> m_workbook;
    lxw_worksheet *m_sheet = nullptr;
    CellLooks m_looks;
    std::vector<lxw_format *> m_formats; // by look
    MarkupBuffer m_text;                 // a cell's text in UTF-8
};

} // namespace

QString XlsxExport::name() const
{
    return ReportTexts::text(ReportTexts::ExportXlsx);
}

void XlsxExport::writeGrid(const PreparedReport &report, const ReportGrid &grid, ExportFile &file) const
{
    Writer(report, file).write(grid);
}

} // namespace quelt::report

#include "RtfExport.h"

#include "CellStyle.h"

#include "report/engine/ReportTexts.h"

#include <cmath>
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
    int span = 1;  // its columns
};

} // namespace

QString RtfExport::name() const
{
    return ReportTexts::text(ReportTexts::ExportRtf);
}

QString RtfExport::escaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}')
            out += QLatin1Char('\\') + c;
        else if (u == '\n')
            out += QLatin1String("\\line ");
        else if (u == '\t')
            out += QLatin1String("\\tab ");
        else if (u < 0x20)
            continue;
        else if (u < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
    }
    return out;
}

void RtfExport::writeGrid(const PreparedReport &report, const ReportGrid &grid, ExportFile &file) const
{
    QString head = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Arial;}}\n");
    if (!report.pages.isEmpty()) {
        const PreparedPage &first = report.pages.first();
        head += QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margr%3\\margt%3\\margb%3%4\n")
                    .arg(twips(first.size.width()))
                    .arg(twips(first.size.height()))
                    .arg(MarginTwips)
                    .arg(first.size.width() > first.size.height() ? QStringLiteral("\\landscape") : QString());
    }
    file.append(head + QStringLiteral("\\f0\\fs20\n"));

    // The right edge of each column, from the left margin.
    std::vector<int> rights;
    double x = 0;
    for (double width : grid.columnWidths()) {
        x += width;
        rights.push_back(twips(x));
    }
    const int columns = grid.columnCount();
    QString definition;
    QString contents;
    for (int p = 0; p < grid.pages().size(); ++p) {
        const GridPage &page = grid.pages().at(p);
        if (p > 0)
            file.append(QStringLiteral("\\pard\\page\n"));
        std::vector<Running> running(static_cast<size_t>(columns));
        for (int r = 0; r < page.rows.size(); ++r) {
            const GridRow &row = page.rows.at(r);
            definition = QStringLiteral("\\trowd\\trgaph28\\trleft0\\trrh%1").arg(twips(row.height));
            contents.clear();
            auto cell = row.cells.cbegin();
            for (int c = 0; c < columns;) {
                if (cell != row.cells.cend() && cell->column == c) {
                    const CellStyle style = CellStyle::of(report, *cell);
                    if (cell->rowSpan > 1) {
                        definition += QLatin1String("\\clvmgf");
                        running[size_t(c)] = {r + cell->rowSpan, cell->columnSpan};
                    }
                    c += cell->columnSpan;
                    definition += QStringLiteral("\\clvertalt\\cellx%1").arg(rights[size_t(c - 1)]);
                    static const char *const align[] = {"\\ql", "\\qc", "\\qr"};
                    contents += QStringLiteral("\\pard\\intbl%1{%2%3%4}\\cell\n")
                                    .arg(QLatin1String(align[int(style.align)]), style.bold ? QStringLiteral("\\b ") : QString(),
                                         style.italic ? QStringLiteral("\\i ") : QString(), escaped(cell->text));
                    ++cell;
                    continue;
                }
                if (running[size_t(c)].until > r) {
                    c += running[size_t(c)].span;
                    definition += QStringLiteral("\\clvmrg\\cellx%1").arg(rights[size_t(c - 1)]);
                } else {
                    // Empty columns up to the next cell or merge share one empty cell.
                    int end = c + 1;
                    const int next = cell != row.cells.cend() ? cell->column : columns;
                    while (end < next && running[size_t(end)].until <= r)
                        ++end;
                    c = end;
                    definition += QStringLiteral("\\cellx%1").arg(rights[size_t(c - 1)]);
                }
                contents += QLatin1String("\\pard\\intbl\\cell\n");
            }
            file.append(definition + QLatin1Char('\n') + contents + QLatin1String("\\row\n"));
        }
    }
    file.append(QStringLiteral("\\pard\n}\n"));
}

} // namespace quelt::report

#include "TabularExport.h"

#include <algorithm>

namespace quelt::report {

void TabularExport::write(const PreparedReport &report, const QString &path) const
{
    ExportFile file(path);
    writeGrid(report, ReportGrid::build(report), file);
    file.commit();
}

QString xmlText(const QString &text)
{
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c.unicode() >= 0x20 || c == QLatin1Char('\n') || c == QLatin1Char('\t')) && c != QLatin1Char('&') && c != QLatin1Char('<')
            && c != QLatin1Char('>') && c != QLatin1Char('"') && c.unicode() < 0xFFFE;
    });
    if (plain)
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default:
            if (c.unicode() >= 0x20 || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
                if (c.unicode() != 0xFFFE && c.unicode() != 0xFFFF)
                    out += c;
        }
    }
    return out;
}

const ReportFont &cellFont(const PreparedReport &report, const GridCell &cell)
{
    static const ReportFont plain;
    return cell.font < report.fonts.size() ? report.fonts.at(cell.font) : plain;
}

} // namespace quelt::report

/*
 * Derives the paper layout of a prepared page, finds the hot spot under a point, and interns fonts
 * for the report's font table.
 */
#include "PreparedReport.h"

#include <QPageSize>

namespace quelt::report {

QPageLayout PreparedPage::pageLayout() const
{
    // Sorting the sides gives the portrait size, and the orientation then turns it; 297×210
    // becomes 210×297 landscape.
    const QSizeF portrait(qMin(size.width(), size.height()), qMax(size.width(), size.height()));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), orientation, QMarginsF());
}

QString PreparedPage::sectionAt(QPointF point) const
{
    // When spots overlap, the first one listed wins.
    for (const PreparedHotSpot &spot : hotSpots) {
        if (spot.rect.contains(point))
            return spot.section;
    }
    return {};
}

int PreparedReport::fontIndex(const ReportFont &font)
{
    ReportFont key = font;
    // The colour is cleared, so fonts that differ only in colour share one index.
    key.color = ReportColor();
    const qsizetype found = fonts.indexOf(key);
    if (found >= 0)
        return int(found);
    fonts.append(key);
    return int(fonts.size() - 1);
}

} // namespace quelt::report

/*
 * Walks a template page by page and throws TemplateFileError at the first value outside the
 * Fr3Limits bounds, with a catalogue message naming the object and the value. Each page checks its
 * paper sides and margins first, then its printable area and font. Next come each band's top,
 * height, font and views, then the views outside any band. Last, it checks whether the page header
 * and footer leave room for the tallest other band. The order of these checks decides which fault
 * is reported when a template has several.
 */
#include "Fr3Limits.h"

#include "Fr3File.h"

#include "core/texts/TextCatalogue.h"

namespace quelt::report {

namespace {

QString mm(double value)
{
    // Six significant digits keep the message short, so 210.0 prints as 210.
    return QString::number(value, 'g', 6);
}

bool within(double value, double low, double high)
{
    // Both bounds are inclusive, so a 10 mm paper side or a 999-point font passes.
    return value >= low && value <= high; // false for NaN
}

} // namespace

void Fr3Limits::check(const ReportTemplate &report)
{
    for (const auto &page : report.pages)
        checkPage(*page);
}

void Fr3Limits::checkPage(const ReportPage &page)
{
    // This checks the stored paper size, while the printable-area check below uses pageSize().
    for (const double side : {page.paperSize.width(), page.paperSize.height()}) {
        if (!within(side, MinPaper, MaxPaper))
            throw TemplateFileError(tx(431).arg(page.name, mm(side)));
    }
    const QMarginsF &m = page.margins;
    for (const double margin : {m.left(), m.top(), m.right(), m.bottom()}) {
        if (!within(margin, 0, MaxPaper))
            throw TemplateFileError(tx(432).arg(page.name, mm(margin)));
    }
    const QSizeF size = page.pageSize();
    // Example: with a page 210 wide and margins of 100 left and 105 right, 5 mm remain, which is
    // below MinPrintable (10). The page is refused even though each margin alone lies within 0 to
    // MaxPaper.
    if (size.width() - m.left() - m.right() < MinPrintable || size.height() - m.top() - m.bottom() < MinPrintable)
        throw TemplateFileError(tx(433).arg(page.name));
    checkFont(page.name, page.font);
    for (const auto &band : page.bands)
        checkBand(*band);
    checkViews(page.overlay);
    checkRoom(page);
}

// The page header and footer stand on every page: what they leave must hold any other band, or
// the bands between them would never find a page.
void Fr3Limits::checkRoom(const ReportPage &page)
{
    const ReportBand *header = nullptr, *footer = nullptr, *tallest = nullptr;
    // If a page has more than one page header or footer, the last one met is the one used. Every
    // other band competes for tallest, and among equal heights the first one wins.
    for (const auto &band : page.bands) {
        if (band->type == BandType::PageHeader)
            header = band.get();
        else if (band->type == BandType::PageFooter)
            footer = band.get();
        else if (!tallest || band->height > tallest->height)
            tallest = band.get();
    }
    // If there is no other band, or neither a header nor a footer, nothing stands on every page
    // and there is nothing to check.
    if (!tallest || (!header && !footer))
        return;
    const double headerHeight = header ? header->height : 0, footerHeight = footer ? footer->height : 0;
    // Example: a 297 mm page with margins of 10 and 10, a header of 20 and a footer of 15 leaves
    // 242. A 250 mm band is refused, and a 242 mm band passes.
    const double room
        = page.pageSize().height() - page.margins.top() - page.margins.bottom() - headerHeight - footerHeight;
    if (room >= tallest->height)
        return;
    const QString none = QStringLiteral("-");
    throw TemplateFileError(tx(436)
                                .arg(page.name, header ? header->name : none, mm(headerHeight),
                                     footer ? footer->name : none, mm(footerHeight), mm(qMax(0.0, room)), tallest->name)
                                .arg(mm(tallest->height)));
}

void Fr3Limits::checkBand(const ReportBand &band)
{
    // Top and height share the same bound of -MaxPosition to MaxPosition.
    checkPosition(band.name, "Top", band.top);
    checkPosition(band.name, "Height", band.height);
    checkFont(band.name, band.font);
    checkViews(band.views);
}

void Fr3Limits::checkViews(const OwnedList<ReportView> &views)
{
    for (const auto &view : views) {
        // Each of the four geometry values is checked on its own against the same bound used for
        // bands.
        checkPosition(view->name, "Left", view->geometry.left());
        checkPosition(view->name, "Top", view->geometry.top());
        checkPosition(view->name, "Width", view->geometry.width());
        checkPosition(view->name, "Height", view->geometry.height());
        checkFont(view->name, view->font);
    }
}

void Fr3Limits::checkPosition(const QString &object, const char *what, double value)
{
    if (!within(value, -MaxPosition, MaxPosition))
        throw TemplateFileError(tx(434).arg(object, QLatin1String(what), mm(value)));
}

void Fr3Limits::checkFont(const QString &object, const ReportFont &font)
{
    if (!within(font.pointSize, MinFontSize, MaxFontSize))
        throw TemplateFileError(tx(435).arg(object, mm(font.pointSize)));
}

} // namespace quelt::report

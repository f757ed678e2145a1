/*
 * Prints a prepared report through a QPrinter. setUp copies the first page's layout into the
 * printer before the print dialog is shown. print then reads the range, copies and collation the
 * dialog left behind, builds the sequence of page numbers to emit, and paints each page with
 * PageRenderer in millimetre units.
 */
#include "ReportPrinter.h"

#include "report/render/PageRenderer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace quelt::report {

void ReportPrinter::setUp(QPrinter &printer, const PreparedReport &report)
{
    printer.setFullPage(true);
    if (!report.pages.isEmpty())
        printer.setPageLayout(report.pages.first().pageLayout());
}

bool ReportPrinter::print(QPrinter &printer, const PreparedReport &report)
{
    if (report.pages.isEmpty())
        return true;
    const int last = int(report.pages.size());
    int from = 1, to = last;
    // Page numbers here are 1-based and clamped to the report; a "to" of 0 means up to the last
    // page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qBound(1, printer.fromPage(), last);
        to = qBound(from, printer.toPage() > 0 ? printer.toPage() : last, last);
    } else if (printer.printRange() == QPrinter::CurrentPage && printer.fromPage() > 0) {
        from = to = qBound(1, printer.fromPage(), last);
    }
    // A printer that cannot make copies itself gets each page (or the whole range, collated) again.
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    // Pages 2 to 3 with 2 copies give 2,3,2,3 when collated and 2,2,3,3 when not.
    QList<int> order;
    for (int copy = 0; copy < copies && printer.collateCopies(); ++copy) {
        for (int page = from; page <= to; ++page)
            order.append(page);
    }
    for (int page = from; page <= to && !printer.collateCopies(); ++page) {
        for (int copy = 0; copy < copies; ++copy)
            order.append(page);
    }

    printer.setFullPage(true);
    // The layout is set before begin(), because the first page is opened by begin() rather than by
    // newPage().
    printer.setPageLayout(report.pages.at(order.first() - 1).pageLayout());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const PageRenderer renderer(report);
    // Printer dots per millimetre: at 300 dpi, about 11.8.
    const double scale = printer.resolution() / 25.4;
    for (int i = 0; i < order.size(); ++i) {
        if (i > 0) {
            printer.setPageLayout(report.pages.at(order.at(i) - 1).pageLayout());
            if (!printer.newPage())
                return false;
        }
        renderer.paint(painter, order.at(i) - 1, scale);
    }
    return painter.end();
}

} // namespace quelt::report

// Writes a small two-page report in one export format, for tests that run an export in a process
// of their own (under a file size limit). Prints the error message and exits with 3 when the
// export throws.
//
//   export_child <format id> <path>

#include "report/export/ExportFilter.h"

#include "support/ChildProcess.h"

#include <QGuiApplication>
#include <QTextStream>

using namespace quelt::report;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3)
        return 2;
    PreparedReport report;
    for (int p = 0; p < 2; ++p) {
        PreparedPage page;
        for (int row = 0; row < 40; ++row) {
            PreparedItem item;
            item.rect = QRectF(10, 10 + row * 6, 80, 5);
            item.text = QStringLiteral("Page %1, row %2: =HYPERLINK(\"x\") Télécopieur").arg(p + 1).arg(row + 1);
            page.items.append(item);
        }
        report.pages.append(page);
    }
    const ExportFilter *filter = ExportFilters::find(arguments.at(1));
    if (!filter)
        return 2;
    try {
        filter->write(report, arguments.at(2));
    } catch (const std::exception &e) {
        QTextStream(stdout) << QString::fromUtf8(e.what()) << Qt::endl;
        return quelt::test::ThrewExitCode;
    }
    return 0;
}

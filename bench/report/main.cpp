// Preparing and writing a grouped report as PDF, against drawing the same texts straight onto a
// QPdfWriter.
//
// The account-report template of the tests (two groups, drill-down sections open, sums in the
// footers, page numbers of a total) runs over 20,000 rows in 200 sections. The program's path
// prepares the pages (both passes) and writes them through the renderer; the baseline draws the
// very texts of those pages at the same positions in the same fonts, prepared beforehand, onto a
// QPdfWriter at the same resolution. Each side runs in a process of its own, so its peak memory is
// its own; the best of the rounds is compared, in processor time (the work itself, steady on a
// shared machine) and in wall-clock time.
//
// Then the tabular exports of the same prepared pages, in this process, against writing the same
// cells as quoted CSV lines with QFile: the baseline takes the report's grid already built, each
// export builds it itself from the pages, so its time holds all the baseline's work and more. The
// best of the rounds of each, in processor time.
//
// Then the TIFF of the first pages at 200 dpi in colour, against painting the same pages into
// images of that resolution and writing nothing: what the export adds is compression and the file.
// The best of the rounds of each, in processor time, and in wall-clock time, which adds the wait
// for the disk.
//
//   bench_report [--help] [--rows N] [--sections N] [--rounds N] [--tabular [--formats csv,html,..] [--keep FOLDER]]
//                [--tiff [--tiff-pages N]]

#include "report/AccountsDataSet.h"
#include "report/engine/Report.h"
#include "report/export/ReportGrid.h"
#include "report/export/TiffExport.h"
#include "report/export/ExportFilter.h"
#include "report/render/PageRenderer.h"
#include "report/export/PdfExport.h"
#include "report/render/ReportFonts.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include "ProcessUsage.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace quelt::report;
using quelt::bench::cpuMs;
using quelt::bench::peakMemoryKb;

namespace {

QTextStream out(stdout);

// Wall-clock and processor time since it started.
struct Stopwatch
{
    QElapsedTimer wall;
    qint64 cpuStart = cpuMs();
    Stopwatch() { wall.start(); }
    QString result() const { return QStringLiteral("%1 %2").arg(wall.elapsed()).arg(cpuMs() - cpuStart); }
};

// Two departments, the sections split between them, the rows split between the sections.
void addRows(Report &report, int rows, int sections)
{
    QList<QVariantList> values;
    values.reserve(rows);
    const int perSection = std::max(1, rows / sections);
    for (int i = 0; i < rows; ++i) {
        const int section = std::min(i / perSection, sections - 1);
        const QString department = section < sections / 2 ? QStringLiteral("Sales") : QStringLiteral("Administration");
        values.append({department, QStringLiteral("ACC-%1").arg(section, 4, 10, QLatin1Char('0')),
                       QStringLiteral("Device %1 on floor %2").arg(i % 37).arg(i % 5), 1000 + (i * 37) % 9000,
                       (i % 4000) * 0.0125 + 0.5,
                       QDateTime(QDate(2024, 1 + i % 12, 1 + i % 28), QTime(0, 0), Qt::UTC)});
    }
    report.dataSets().addRows(QStringLiteral("Accounts"), quelt::test::accountsDataSet(std::move(values)));
}

// The template of the tests, from the source tree the benchmark was built in.
const QString FixturePath = QStringLiteral(QUELT_SOURCE_DIR "/tests/report/fixtures/accounts.fr3");

const QString MissingFixture
    = QStringLiteral("the file is missing (it is read from the source tree the benchmark was built in)");

// Ends the run with a message on standard error when the template cannot be read or is not the
// account template.
[[noreturn]] void fixtureFailed(const QString &reason)
{
    QTextStream(stderr) << "bench_report: cannot use the report template " << FixturePath << ": " << reason << Qt::endl;
    std::exit(2);
}

std::unique_ptr<Report> loadReport(int rows, int sections)
{
    auto report = std::make_unique<Report>(quelt::SystemClock::instance());
    try {
        if (!report->loadFromFile(FixturePath))
            fixtureFailed(MissingFixture);
    } catch (const std::exception &e) {
        fixtureFailed(QString::fromUtf8(e.what()));
    }
    ReportBand *accountHeader = report->reportTemplate().findBand(QStringLiteral("GroupHeader2"));
    if (!accountHeader)
        fixtureFailed(QStringLiteral("it has no band GroupHeader2"));
    accountHeader->expandDrillDown = true;
    addRows(*report, rows, sections);
    return report;
}

// The program's path: prepare, then write through the renderer.
QString runProgram(const QString &pdf, int rows, int sections, int *pages)
{
    auto report = loadReport(rows, sections);
    const Stopwatch watch;
    const PreparedReport &prepared = report->prepare();
    PdfExport().write(prepared, pdf);
    *pages = int(prepared.pages.size());
    return watch.result();
}

// The baseline: the same texts, fonts and positions, drawn straight onto a QPdfWriter.
QString runBaseline(const QString &pdf, int rows, int sections, int *pages)
{
    PreparedReport prepared;
    {
        auto report = loadReport(rows, sections);
        prepared = report->prepare();
    }
    ReportFonts::install();
    const Stopwatch watch;
    QPdfWriter writer(pdf);
    writer.setResolution(PdfExport::Resolution);
    writer.setPageLayout(prepared.pages.first().pageLayout());
    QPainter painter(&writer);
    const double scale = PdfExport::Resolution / 25.4;
    const double fontScale = scale / PageRenderer::truePixelsPerMm(writer);
    QList<QFont> fonts;
    for (const ReportFont &font : prepared.fonts)
        fonts.append(ReportFonts::font(font, fontScale));
    for (int p = 0; p < prepared.pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        for (const PreparedItem &item : prepared.pages.at(p).items) {
            if (item.kind != PreparedItem::Kind::Text)
                continue;
            painter.setFont(fonts.at(item.font));
            painter.drawText(QRectF(item.rect.left() * scale, item.rect.top() * scale, item.rect.width() * scale,
                                    item.rect.height() * scale),
                             item.alignment | (item.wordWrap ? Qt::TextWordWrap : 0), item.text);
        }
    }
    painter.end();
    *pages = int(prepared.pages.size());
    return watch.result();
}

struct Measure
{
    qint64 ms = -1;
    qint64 cpu = -1;
    qint64 peakKb = -1;
    int pages = 0;
};

Measure runChild(const QString &mode, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--mode"), mode} + arguments);
    child.waitForFinished(-1);
    const QStringList fields = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    Measure m;
    if (fields.size() == 4) {
        m.ms = fields.at(0).toLongLong();
        m.cpu = fields.at(1).toLongLong();
        m.peakKb = fields.at(2).toLongLong();
        m.pages = fields.at(3).toInt();
    }
    return m;
}

// The grid's cells as CSV with QFile: what every tabular export does at the least.
void writePlainCsv(const ReportGrid &grid, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QString line;
    for (const GridPage &page : grid.pages()) {
        for (const GridRow &row : page.rows) {
            line.clear();
            int column = 0;
            for (const GridCell &cell : row.cells) {
                for (; column < cell.column; ++column)
                    line += QLatin1String("\"\";");
                QString text = cell.text;
                line += QLatin1Char('"') + text.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1String("\";");
                ++column;
            }
            for (; column < grid.columnCount(); ++column)
                line += QLatin1String("\"\";");
            line.chop(1);
            line += QLatin1String("\r\n");
            file.write(line.toUtf8());
        }
    }
}

struct Spent
{
    qint64 cpu = -1;
    qint64 wall = -1;
};

// The least processor and the least wall-clock time of the rounds, in milliseconds.
Spent bestMs(int rounds, const std::function<void()> &work)
{
    Spent best;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer wall;
        wall.start();
        const qint64 start = cpuMs();
        work();
        const qint64 cpu = cpuMs() - start;
        const qint64 elapsed = wall.elapsed();
        if (best.cpu < 0 || cpu < best.cpu)
            best.cpu = cpu;
        if (best.wall < 0 || elapsed < best.wall)
            best.wall = elapsed;
    }
    return best;
}

// The least processor time of the rounds, in milliseconds.
qint64 bestCpuMs(int rounds, const std::function<void()> &work)
{
    return bestMs(rounds, work).cpu;
}

void runTabular(int rows, int sections, int rounds, const QStringList &formats, const QString &keep)
{
    auto report = loadReport(rows, sections);
    const PreparedReport &prepared = report->prepare();
    QTemporaryDir dir;
    ReportGrid grid;
    const qint64 building = bestCpuMs(rounds, [&] { grid = ReportGrid::build(prepared); });
    out << "tabular exports: grid of " << grid.rowCount() << " rows x " << grid.columnCount() << " columns" << Qt::endl;
    const QString plain = dir.filePath(QStringLiteral("plain.csv"));
    const qint64 baseline = bestCpuMs(rounds, [&] { writePlainCsv(grid, plain); });
    out << "baseline (grid cells as CSV with QFile): " << baseline << " ms processor; building the grid: " << building
        << " ms" << Qt::endl;
    QString worst;
    double worstRatio = 0;
    for (const QString &id : formats) {
        const ExportFilter *filter = ExportFilters::find(id);
        if (!filter)
            qFatal("no export %s", qPrintable(id));
        const QString path = dir.filePath(QStringLiteral("report.") + filter->suffix());
        const qint64 spent = bestCpuMs(rounds, [&] { filter->write(prepared, path); });
        if (!keep.isEmpty()) {
            QFile::remove(keep + QStringLiteral("/report.") + filter->suffix());
            QFile::copy(path, keep + QStringLiteral("/report.") + filter->suffix());
        }
        const double ratio = double(spent) / std::max<qint64>(1, baseline);
        out << QStringLiteral("%1 %2 ms processor, %3 KB, ratio %4 (target at most 3.00)")
                   .arg(id, -5)
                   .arg(spent, 6)
                   .arg(QFileInfo(path).size() / 1024, 6)
                   .arg(ratio, 0, 'f', 2)
            << Qt::endl;
        if (ratio > worstRatio) {
            worstRatio = ratio;
            worst = id;
        }
    }
    out << QStringLiteral("worst tabular ratio: %1 (%2), target at most 3.00").arg(worstRatio, 0, 'f', 2).arg(worst)
        << Qt::endl;
}

// The pages painted as the TIFF export paints them, kept nowhere.
void drawPages(const PreparedReport &report, int dotsPerInch)
{
    const double pixelsPerMm = dotsPerInch / 25.4;
    const PageRenderer renderer(report);
    for (int i = 0; i < report.pages.size(); ++i) {
        const QSizeF size = report.pages.at(i).size;
        QImage image(int(std::lround(size.width() * pixelsPerMm)), int(std::lround(size.height() * pixelsPerMm)),
                     QImage::Format_RGB888);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        renderer.paint(painter, i, pixelsPerMm);
    }
}

void runTiff(int rows, int sections, int rounds, int pages)
{
    auto report = loadReport(rows, sections);
    PreparedReport prepared = report->prepare();
    if (prepared.pages.size() > pages)
        prepared.pages.resize(pages);
    ReportFonts::install();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.tif"));
    TiffExport tiff;
    tiff.setOptions({200, TiffExport::Colour::Colour});
    drawPages(prepared, 200); // fonts and caches warm for both sides
    const Spent drawing = bestMs(rounds, [&] { drawPages(prepared, 200); });
    const Spent writing = bestMs(rounds, [&] { tiff.write(prepared, path); });
    auto ratio = [](qint64 a, qint64 b) { return QString::number(double(a) / std::max<qint64>(1, b), 'f', 2); };
    out << QStringLiteral("tiff (%1 pages, 200 dpi colour, %2 KB): %3 ms wall, %4 ms processor; drawing the pages "
                          "into images: %5 ms wall, %6 ms processor")
               .arg(prepared.pages.size())
               .arg(QFileInfo(path).size() / 1024)
               .arg(writing.wall)
               .arg(writing.cpu)
               .arg(drawing.wall)
               .arg(drawing.cpu)
        << Qt::endl;
    out << QStringLiteral("tiff ratio: %1 processor (target at most 1.50), %2 wall")
               .arg(ratio(writing.cpu, drawing.cpu), ratio(writing.wall, drawing.wall))
        << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prepares the account report of the tests over generated rows and writes it as PDF,\n"
                       "against drawing the same texts straight onto a QPdfWriter; then the tabular exports\n"
                       "against plain CSV. Prints times and ratios."));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("rows"), QStringLiteral("Rows of the report."), QStringLiteral("n"), QStringLiteral("20000")});
    parser.addOption(
        {QStringLiteral("sections"), QStringLiteral("Account sections."), QStringLiteral("n"), QStringLiteral("200")});
    parser.addOption(
        {QStringLiteral("rounds"), QStringLiteral("Rounds per side."), QStringLiteral("n"), QStringLiteral("3")});
    parser.addOption({QStringLiteral("tabular"), QStringLiteral("Only the tabular exports.")});
    parser.addOption({QStringLiteral("formats"), QStringLiteral("The tabular exports to run."), QStringLiteral("ids"),
                      QStringLiteral("csv,html,xlsx,xml,rtf,ods,odt")});
    parser.addOption({QStringLiteral("keep"), QStringLiteral("Copy the exported files into this folder."),
                      QStringLiteral("folder")});
    parser.addOption({QStringLiteral("tiff"), QStringLiteral("Only the TIFF export.")});
    parser.addOption({QStringLiteral("tiff-pages"), QStringLiteral("Pages of the TIFF."), QStringLiteral("n"),
                      QStringLiteral("40")});
    parser.addOption({QStringLiteral("mode"), QStringLiteral("One side, in a child process."), QStringLiteral("side")});
    parser.process(app);
    if (!QFile::exists(FixturePath))
        fixtureFailed(MissingFixture);
    const int rows = std::max(1, parser.value(QStringLiteral("rows")).toInt());
    const int sections = std::max(1, parser.value(QStringLiteral("sections")).toInt());

    if (parser.isSet(QStringLiteral("mode"))) {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        int pages = 0;
        const QString times = parser.value(QStringLiteral("mode")) == QLatin1String("baseline")
            ? runBaseline(pdf, rows, sections, &pages)
            : runProgram(pdf, rows, sections, &pages);
        out << times << ' ' << peakMemoryKb() << ' ' << pages << Qt::endl;
        return 0;
    }

    const int tiffPages = std::max(1, parser.value(QStringLiteral("tiff-pages")).toInt());
    if (parser.isSet(QStringLiteral("tiff"))) {
        runTiff(rows, sections, std::max(1, parser.value(QStringLiteral("rounds")).toInt()), tiffPages);
        return 0;
    }

    if (parser.isSet(QStringLiteral("tabular"))) {
        runTabular(rows, sections, std::max(1, parser.value(QStringLiteral("rounds")).toInt()),
                   parser.value(QStringLiteral("formats")).split(QLatin1Char(',')),
                   parser.value(QStringLiteral("keep")));
        return 0;
    }

    const QStringList arguments{QStringLiteral("--rows"), QString::number(rows), QStringLiteral("--sections"),
                                QString::number(sections)};
    Measure baseline, program;
    for (int round = 0; round < std::max(1, parser.value(QStringLiteral("rounds")).toInt()); ++round) {
        const Measure b = runChild(QStringLiteral("baseline"), arguments);
        const Measure p = runChild(QStringLiteral("program"), arguments);
        if (b.ms < 0 || p.ms < 0) {
            out << "a side failed (its messages are above)" << Qt::endl;
            return 1;
        }
        if (baseline.cpu < 0 || b.cpu < baseline.cpu)
            baseline = b;
        if (program.cpu < 0 || p.cpu < program.cpu)
            program = p;
    }
    auto ratio = [](qint64 a, qint64 b) { return QString::number(double(a) / std::max<qint64>(1, b), 'f', 2); };
    out << rows << " rows in " << sections << " sections, " << program.pages << " pages" << Qt::endl;
    out << "baseline (texts drawn straight onto QPdfWriter): " << baseline.cpu << " ms processor, " << baseline.ms
        << " ms wall, peak " << baseline.peakKb / 1024 << " MB" << Qt::endl;
    out << "prepare + PDF through the report layer:          " << program.cpu << " ms processor, " << program.ms
        << " ms wall, peak " << program.peakKb / 1024 << " MB" << Qt::endl;
    out << "ratio: " << ratio(program.cpu, baseline.cpu) << " processor, " << ratio(program.ms, baseline.ms)
        << " wall (target at most 2.00)" << Qt::endl;
    runTabular(rows, sections, std::max(1, parser.value(QStringLiteral("rounds")).toInt()),
               parser.value(QStringLiteral("formats")).split(QLatin1Char(',')), parser.value(QStringLiteral("keep")));
    runTiff(rows, sections, std::max(1, parser.value(QStringLiteral("rounds")).toInt()), tiffPages);
    return 0;
}

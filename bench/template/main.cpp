// Loading and preparing a very large report template, headless: a generated template of about
// 13 MB holding 1.2 million expressions (20,000 texts of 60 expressions each on one report title
// band) is read from a file and prepared, in a process of its own so that its peak memory is that
// of the work alone. Prints the file's size, the time to read it, the time to prepare it (wall-clock
// and processor milliseconds) and the peak memory. The targets: under 10 s and 500 MB in all. The
// expressions are small sums of numbers, so that only reading, compiling and evaluating count.
//
//   bench_template [--texts N] [--expressions N]

#include "report/engine/Fr3File.h"
#include "report/engine/Report.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include "ProcessUsage.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

using namespace quelt::report;
using quelt::bench::cpuMs;
using quelt::bench::peakMemoryKb;

namespace {

QTextStream out(stdout);

// Texts of `expressions` small sums each, in rows down a report title of 250 mm.
QByteArray generate(int texts, int expressions)
{
    QByteArray xml;
    xml.reserve(qsizetype(texts) * (expressions * 14 + 160));
    xml += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4.0\">\n"
           " <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" LeftMargin=\"10\" RightMargin=\"10\" "
           "TopMargin=\"10\" BottomMargin=\"10\">\n"
           "  <TfrxReportTitle Name=\"Title\" Height=\"944\" Top=\"0\">\n";
    for (int t = 0; t < texts; ++t) {
        xml += "   <TfrxMemoView Name=\"Memo" + QByteArray::number(t) + "\" Left=\"" + QByteArray::number(t % 7 * 100)
            + "\" Top=\"" + QByteArray::number(t / 7 % 900) + "\" Width=\"100\" Height=\"18\" Text=\"";
        for (int e = 0; e < expressions; ++e)
            xml += "[" + QByteArray::number(e) + "*2+" + QByteArray::number(t % 10) + "] ";
        xml += "\"/>\n";
    }
    xml += "  </TfrxReportTitle>\n </TfrxReportPage>\n</TfrxReport>\n";
    return xml;
}

// The measured work, in the child process: read, prepare, report.
int measure(const QString &path)
{
    QElapsedTimer wall;
    wall.start();
    qint64 cpu = cpuMs();
    Report report(quelt::SystemClock::instance());
    if (!report.loadFromFile(path)) {
        QTextStream(stderr) << "bench_template: the template was not read: " << report.loadWarnings().join(' ')
                            << Qt::endl;
        return 2;
    }
    const qint64 loadWall = wall.restart(), loadCpu = cpuMs() - cpu, loadPeak = peakMemoryKb();
    cpu = cpuMs();
    const PreparedReport &prepared = report.prepare();
    const qint64 prepareWall = wall.elapsed(), prepareCpu = cpuMs() - cpu;
    out << "read:     " << loadWall << " ms (" << loadCpu << " ms processor), peak memory " << loadPeak / 1024
        << " MB\n"
        << "prepare:  " << prepareWall << " ms (" << prepareCpu << " ms processor), " << prepared.pages.size()
        << " page(s), " << (prepared.pages.isEmpty() ? 0 : prepared.pages.first().items.size()) << " items\n"
        << "in all:   " << loadWall + prepareWall << " ms, peak memory " << peakMemoryKb() / 1024 << " MB" << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads and prepares a generated template of 1.2 million expressions."));
    parser.addHelpOption();
    const QCommandLineOption textsOption(QStringLiteral("texts"), QStringLiteral("Texts in the template."),
                                         QStringLiteral("N"), QStringLiteral("20000"));
    const QCommandLineOption expressionsOption(QStringLiteral("expressions"), QStringLiteral("Expressions per text."),
                                               QStringLiteral("N"), QStringLiteral("60"));
    const QCommandLineOption measureOption(QStringLiteral("measure"), QStringLiteral("(internal) Measure this file."),
                                           QStringLiteral("FILE"));
    parser.addOptions({textsOption, expressionsOption, measureOption});
    parser.process(app);
    if (parser.isSet(measureOption))
        return measure(parser.value(measureOption));

    const int texts = parser.value(textsOption).toInt();
    const int expressions = parser.value(expressionsOption).toInt();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.fr3"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(generate(texts, expressions)) < 0 || !file.flush()) {
        QTextStream(stderr) << "bench_template: cannot write " << path << Qt::endl;
        return 2;
    }
    out << "template: " << file.size() / 1024 << " KB, " << texts << " texts of " << expressions << " expressions ("
        << qint64(texts) * expressions << " expressions)" << Qt::endl;
    file.close();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), path});
    child.waitForFinished(-1);
    return child.exitCode();
}

// A prepared report written as PDF and read back with pdftotext: real text, one page per page.

#include "ReportTestSupport.h"

#include "report/render/ExportFilter.h"
#include "report/render/PageRenderer.h"
#include "report/render/PdfExport.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace quelt::report;
using namespace quelt::test;

class TestReportPdf : public QObject
{
    Q_OBJECT

    static QString pdfToText(const QString &pdf, QStringList options = {})
    {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), options << pdf << QStringLiteral("-"));
        if (!process.waitForFinished(30000))
            return {};
        return QString::fromUtf8(process.readAllStandardOutput());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
    }

    void writesTheTextsOfEveryPage()
    {
        FixedClock clock;
        Report report(clock);
        QVERIFY(report.loadFromFile(reportFixture("accounts.fr3")));
        report.reportTemplate().findBand("GroupHeader2")->expandDrillDown = true;
        addAccounts(report, {{"Sales", "A1", "Printer 1", 100, 12.5}, {"Admin", "B1", "Télécopieur", 5, 0.5}});
        const PreparedReport &pages = report.prepare();
        QCOMPARE(pages.pages.size(), 2);

        QTemporaryDir dir;
        const QString path = dir.filePath("accounts.pdf");
        const ExportFilter *pdf = ExportFilters::find("pdf");
        QVERIFY(pdf);
        pdf->write(pages, path);

        const QString first = pdfToText(path, {"-f", "1", "-l", "1", "-layout"});
        const QString second = pdfToText(path, {"-f", "2", "-l", "2", "-layout"});
        for (const char *text : {"Account Report", "Sales", "A1", "Printer 1", "100", "$12.50", "Department Totals"})
            QVERIFY2(first.contains(QLatin1String(text)), text);
        QVERIFY(second.contains(QStringLiteral("Télécopieur")));
        QVERIFY(second.contains(QStringLiteral("$0.50")));
        QVERIFY(!second.contains(QStringLiteral("Account Report")));
        // Page number and count on one line of the footer.
        QVERIFY(second.contains(QRegularExpression(QStringLiteral("2\\s+of\\s+2"))));

        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        QVERIFY(info.waitForFinished(30000));
        const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))), qPrintable(infoText));
        QVERIFY2(infoText.contains(QStringLiteral("841.89 x 595.276")) || infoText.contains(QStringLiteral("842 x 595")),
                 qPrintable(infoText));
    }

    void textsAreClippedToTheirRectangles()
    {
        PreparedReport report;
        PreparedPage page;
        page.size = QSizeF(60, 20);
        auto text = [&](const QRectF &rect, const QString &content, bool wrap) {
            PreparedItem item;
            item.rect = rect;
            item.text = content;
            item.wordWrap = wrap;
            item.alignment = Qt::AlignLeft | Qt::AlignTop;
            item.font = quint16(report.fontIndex(ReportFont{QStringLiteral("Arial"), 10}));
            item.color = qRgb(0, 0, 0);
            page.items.append(item);
        };
        text(QRectF(5, 2, 10, 5), QStringLiteral("WWWWWWWWWWWWWWWW"), false);  // far too wide
        text(QRectF(5, 10, 10, 5), QStringLiteral("WWW WWW WWW WWW"), true);    // wraps below its rectangle
        text(QRectF(40, 2, 15, 5), QStringLiteral("W"), false);                  // fits
        report.pages.append(page);

        QImage image(600, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PageRenderer(report).paint(painter, 0, 10);
        painter.end();
        auto inkIn = [&](const QRect &area) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (qGray(image.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        QVERIFY(inkIn(QRect(50, 20, 100, 50)));
        QVERIFY(!inkIn(QRect(152, 20, 230, 50)));   // right of the first text's rectangle
        QVERIFY(inkIn(QRect(50, 100, 100, 50)));
        QVERIFY(!inkIn(QRect(50, 152, 100, 48)));   // below the second
        QVERIFY(inkIn(QRect(400, 20, 150, 50)));
    }

    void reportsAFileItCannotWrite()
    {
        PreparedReport empty;
        empty.pages.append(PreparedPage());
        QVERIFY_THROWS_EXCEPTION(ExportError, PdfExport().write(empty, "/nonexistent-folder/x.pdf"));
    }
};

QTEST_MAIN(TestReportPdf)
#include "tst_reportpdf.moc"

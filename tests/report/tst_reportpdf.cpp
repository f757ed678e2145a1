// A prepared report written as PDF and read back with pdftotext: real text, one page per page.

#include "ReportTestSupport.h"

#include "report/render/ExportFilter.h"
#include "report/render/PdfExport.h"

#include <QGuiApplication>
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

    void reportsAFileItCannotWrite()
    {
        PreparedReport empty;
        empty.pages.append(PreparedPage());
        QVERIFY_THROWS_EXCEPTION(ExportError, PdfExport().write(empty, "/nonexistent-folder/x.pdf"));
    }
};

QTEST_MAIN(TestReportPdf)
#include "tst_reportpdf.moc"

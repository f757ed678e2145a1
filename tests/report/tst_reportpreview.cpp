// The preview dialog on the offscreen platform: navigation, zoom, drill-down clicks, export and
// print through a scripted host, and the French texts.

#include "ReportTestSupport.h"

#include "report/engine/ReportTexts.h"
#include "report/widgets/PreviewHost.h"
#include "report/widgets/PreviewPageView.h"
#include "report/widgets/ReportPreviewDialog.h"
#include "report/widgets/ReportPrinter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace quelt::report;
using namespace quelt::test;

namespace {

// Answers the dialog's questions to its host from fields the tests set beforehand, and records
// what the dialog asked, so no test needs a user.
class ScriptedHost : public PreviewHost
{
public:
    // The same preset file name is returned for every export format.
    QString exportFileName(QWidget *, const ExportFilter &) override { return fileName; }
    bool print(QWidget *, const PreparedReport &report) override
    {
        // Records the number of pages handed over. Returning true reports the print as done.
        printedPages = int(report.pages.size());
        return true;
    }
    void showError(QWidget *, const QString &message) override { errors.append(message); }
    // Copies the preset TIFF options into the caller's options and confirms them.
    bool tiffOptions(QWidget *, TiffExport::Options &options) override
    {
        options = tiff;
        return true;
    }
    // Cancels when the export reaches `cancelAt` steps (never when negative).
    std::unique_ptr<ExportProgress> exportProgress(QWidget *) override
    {
        // Holds a reference to the host, so it must not outlive the ScriptedHost that created it.
        struct Scripted : ExportProgress
        {
            ScriptedHost &host;
            explicit Scripted(ScriptedHost &h)
                : host(h)
            {
            }
            void begin(int steps) override { host.steps = steps; }
            void step(int done) override
            {
                host.lastStep = done;
                // Throwing ExportCancelled from inside step aborts the export mid-way. lastStep is
                // set first, so with cancelAt 1 the throw comes at step 1 and lastStep reads 1.
                if (host.cancelAt >= 0 && done >= host.cancelAt)
                    throw ExportCancelled();
            }
        };
        return std::make_unique<Scripted>(*this);
    }

    // Records the preparation's steps and cancels at `cancelPrepareAt` (never when negative).
    std::unique_ptr<ReportProgress> prepareProgress(QWidget *) override
    {
        // Passes the host's list of preparation steps and its cancel threshold to ScriptedProgress
        // from the test support.
        return std::make_unique<ScriptedProgress>(prepareSteps, cancelPrepareAt);
    }

    QString fileName;
    TiffExport::Options tiff;
    int cancelPrepareAt = -1;
    QList<int> prepareSteps;
    int cancelAt = -1;
    // steps, lastStep and printedPages stay -1 until the dialog calls the matching method, so a
    // test can tell that a call happened.
    int steps = -1;
    int lastStep = -1;
    int printedPages = -1;
    QStringList errors;
};

// The first account code on each page of a PDF, read with pdftotext.
QStringList pdfAccountCodes(const QString &pdf)
{
    // pdftotext puts a form feed after each page, so splitting on it gives one string per page.
    // Empty pieces are dropped.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    QStringList codes;
    for (const QString &page :
         QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts)) {
        // Takes the first whole-word code A1, A2, B1 or B2 on each page; a page without one adds
        // nothing. For example, two collated copies of a two-page report give A1, B1, A1, B1.
        const auto match = QRegularExpression(QStringLiteral("\\b([AB][12])\\b")).match(page);
        if (match.hasMatch())
            codes.append(match.captured(1));
    }
    return codes;
}

// Counts items from the mmDevice view over all pages: zero while every drill-down section is
// closed, more as sections open.
int deviceTexts(const PreparedReport &report)
{
    int count = 0;
    for (const auto &page : report.pages) {
        for (const auto &item : page.items)
            count += item.source == QLatin1String("mmDevice") ? 1 : 0;
    }
    return count;
}

} // namespace

class tst_ReportPreview : public QObject
{
    Q_OBJECT

    FixedClock m_clock;

    // Three accounts in two departments give a two-page report, Sales and then Admin, which
    // navigatesThePages and the print tests expect.
    std::unique_ptr<Report> preparedAccounts()
    {
        auto report = std::make_unique<Report>(m_clock);
        report->loadFromFile(reportFixture("accounts.fr3"));
        addAccounts(*report,
                    {{"Sales", "A1", "Printer 1", 100, 12.5},
                     {"Sales", "A2", "Copier", 10, 1.0},
                     {"Admin", "B1", "Fax", 5, 0.5}});
        report->prepare();
        return report;
    }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void navigatesThePages()
    {
        auto report = preparedAccounts();
        ScriptedHost host;
        ReportPreviewDialog dialog(*report, host);
        dialog.show();
        QCOMPARE(dialog.lblPage->text(), QStringLiteral("Page 1 of 2"));
        // On the first page the Prior button is disabled.
        QVERIFY(!dialog.btnPrior->isEnabled());
        QTest::mouseClick(dialog.btnNext, Qt::LeftButton);
        QCOMPARE(dialog.lblPage->text(), QStringLiteral("Page 2 of 2"));
        QVERIFY(!dialog.btnLast->isEnabled());
        QTest::mouseClick(dialog.btnFirst, Qt::LeftButton);
        QCOMPARE(dialog.currentPage(), 0);
        QTest::mouseClick(dialog.btnLast, Qt::LeftButton);
        QCOMPARE(dialog.currentPage(), 1);
        QVERIFY(dialog.lblWarnings->isHidden());
    }

    // PgDn, PgUp, Home and End turn the pages (no further than there are), Ctrl+P prints.
    void pageKeysTurnPagesAndCtrlPPrints()
    {
        auto report = std::make_unique<Report>(m_clock);
        report->loadFromFile(reportFixture("accounts.fr3"));
        addAccounts(
            *report,
            {{"Sales", "A1", "Printer", 1, 1.0}, {"Admin", "B1", "Fax", 1, 1.0}, {"Stock", "C1", "Copier", 1, 1.0}});
        report->prepare();
        ScriptedHost host;
        ReportPreviewDialog dialog(*report, host);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Key and expected page index pairs. PageDown on the last page and PageUp on the first
        // leave the page unchanged, so turning stops at the ends.
        const std::pair<Qt::Key, int> steps[]
            = {{Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 1},
               {Qt::Key_Home, 0},     {Qt::Key_PageUp, 0},   {Qt::Key_End, 2}};
        for (const auto &[key, page] : steps) {
            // Keys are sent to the page view, so the window must be active first, as waited for
            // above.
            QTest::keyClick(dialog.pageView(), key);
            QCOMPARE(dialog.currentPage(), page);
        }
        QCOMPARE(dialog.lblPage->text(), QStringLiteral("Page 3 of 3"));
        QTest::keyClick(dialog.pageView(), Qt::Key_P, Qt::ControlModifier);
        // Ctrl+P goes through the host's print, which records all 3 pages.
        QCOMPARE(host.printedPages, 3);
    }

    // The preparation for the preview, and again for a click on a section, cancelled halfway by the
    // user: no preview, no message, the pages as they were.
    void cancelledPreparationShowsNothing()
    {
        auto report = preparedAccounts();
        report->reportTemplate().findBand(QStringLiteral("GroupHeader2"))->expandDrillDown = true;
        // A full preparation with drill-down open shows how many device texts the expanded pages
        // hold.
        const int devices = deviceTexts(report->prepare());
        QVERIFY(devices > 0);
        ScriptedHost host;
        // The preparation is cancelled once progress reaches 500. progressMoved confirms progress
        // was reported before the cancel.
        host.cancelPrepareAt = 500;
        // Closing drill-down means a completed preparation would drop the device texts. An
        // unchanged count therefore shows the cancelled one left the earlier pages in place.
        report->reportTemplate().findBand(QStringLiteral("GroupHeader2"))->expandDrillDown = false;
        // showReport returns false when the preparation is cancelled.
        QVERIFY(!ReportPreviewDialog::showReport(*report, host));
        QVERIFY(progressMoved(host.prepareSteps));
        QCOMPARE(deviceTexts(report->prepared()), devices);
        QVERIFY(host.errors.isEmpty());

        report->reportTemplate().findBand(QStringLiteral("GroupHeader2"))->expandDrillDown = true;
        ReportPreviewDialog dialog(*report, host);
        dialog.show();
        host.prepareSteps.clear();
        // Toggling the first hot spot's section starts another preparation, which the same
        // threshold cancels.
        dialog.toggleSection(report->prepared().pages.at(0).hotSpots.at(0).section);
        QVERIFY(progressMoved(host.prepareSteps));
        QCOMPARE(deviceTexts(report->prepared()), devices);
        QCOMPARE(dialog.lblPage->text(), QStringLiteral("Page 1 of 2"));
        QVERIFY(host.errors.isEmpty());
    }

    void namesTheProblemsOfTheTemplate()
    {
        auto report = std::make_unique<Report>(m_clock);
        report->loadFromFile(reportFixture("unsupported.fr3"));
        // The Machines data set gets only a Serial column, so the template's reference to
        // SerialNumber gives a warning.
        report->dataSets().addRows("Machines", {"Serial"}, {{"X1"}});
        report->prepare();
        ScriptedHost host;
        ReportPreviewDialog dialog(*report, host);
        dialog.show();
        QVERIFY(dialog.lblWarnings->isVisible());
        QVERIFY(dialog.lblWarnings->text().contains("TfrxPictureView"));
        QVERIFY(
            dialog.lblWarnings->text().contains("mmSerial: the data set \"Machines\" has no field \"SerialNumber\""));
    }

    void zooms()
    {
        auto report = preparedAccounts();
        ScriptedHost host;
        ReportPreviewDialog dialog(*report, host);
        dialog.resize(1200, 500);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.setZoom(ReportPreviewDialog::ZoomMode::Percent, 100);
        // At 100 % one millimetre is logicalDpiX / 25.4 pixels, the scale the page view reports.
        QCOMPARE(dialog.pageView()->scale(), dialog.logicalDpiX() / 25.4);
        dialog.setZoom(ReportPreviewDialog::ZoomMode::WholePage);
        const QSize whole = dialog.pageView()->size();
        // Whole-page zoom keeps the page view no taller than the scroll area named scrPages.
        QVERIFY(whole.height() <= dialog.findChild<QWidget *>("scrPages")->height());
        dialog.setZoom(ReportPreviewDialog::ZoomMode::PageWidth);
        QVERIFY(dialog.pageView()->width() > whole.width());
        QCOMPARE(dialog.cbZoom->currentText(), QStringLiteral("Page width"));
    }

    void aClickOnAHeaderTogglesItsSection()
    {
        auto report = preparedAccounts();
        QCOMPARE(deviceTexts(report->prepared()), 0);
        ScriptedHost host;
        ReportPreviewDialog dialog(*report, host);
        dialog.resize(900, 700);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        PreviewPageView *view = dialog.pageView();
        const QRectF spot = report->prepared().pages.at(0).hotSpots.at(0).rect;
        // Converts the hot spot's centre from millimetres to widget pixels: the view's border plus
        // millimetres times the scale.
        const QPoint at(int(PreviewPageView::Border + spot.center().x() * view->scale()),
                        int(PreviewPageView::Border + spot.center().y() * view->scale()));
        // The first click opens the section and its single device text appears; the second click
        // closes it again.
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        QCOMPARE(deviceTexts(report->prepared()), 1);
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        QCOMPARE(deviceTexts(report->prepared()), 0);
        // Outside any header nothing changes.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(deviceTexts(report->prepared()), 0);
    }

    void exportsAndPrintsThroughTheHost()
    {
        auto report = preparedAccounts();
        ScriptedHost host;
        ReportPreviewDialog dialog(*report, host);
        QStringList formats;
        for (QAction *action : dialog.mnuExport->actions())
            formats.append(action->text());
        // The menu lists the export formats in this order, with these exact labels.
        QCOMPARE(formats,
                 QStringList({"PDF file", "HTML file", "Spreadsheet (.xlsx; the older binary .xls cannot be written)",
                              "XML spreadsheet (2003)", "RTF document", "TIFF image (all pages)",
                              "CSV file (separator \";\")", "OpenDocument spreadsheet", "OpenDocument text"}));

        QTemporaryDir dir;
        host.fileName = dir.filePath("out.pdf");
        dialog.mnuExport->actions().first()->trigger();
        // More than 1000 bytes shows the PDF was really written to the host's file name.
        QVERIFY(QFileInfo(host.fileName).size() > 1000);

        // The export reported two steps, as many as the report's pages, and completed both.
        QCOMPARE(host.steps, 2);
        QCOMPARE(host.lastStep, 2);

        host.fileName = "/nonexistent-folder/out.pdf";
        dialog.mnuExport->actions().first()->trigger();
        QCOMPARE(host.errors.size(), 1);
        // An unwritable path goes to the host's showError as one message that names the path once.
        QCOMPARE(host.errors.first().count("/nonexistent-folder/out.pdf"), 1);

        QTest::mouseClick(dialog.btnPrint, Qt::LeftButton);
        // The Print button also prints through the host, with both pages.
        QCOMPARE(host.printedPages, 2);
    }

    // Every format follows the host's progress; a cancel leaves the old file and says nothing.
    void aCancelledExportKeepsTheOldFile()
    {
        auto report = preparedAccounts();
        ScriptedHost host;
        ReportPreviewDialog dialog(*report, host);
        QTemporaryDir dir;
        // Every format is cancelled at its first step.
        host.cancelAt = 1;
        for (QAction *action : dialog.mnuExport->actions()) {
            // Each format writes to the same file name, recreated with "old" before each run.
            host.fileName = dir.filePath("out");
            QFile old(host.fileName);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.close();
            // Resetting lastStep shows that each format reports its own progress.
            host.lastStep = -1;
            action->trigger();
            QVERIFY2(host.lastStep == 1, qPrintable(action->objectName()));
            // Only "out" is left, hidden files included, so a cancelled export leaves no partial
            // or temporary file beside it.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out"});
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("old"));
        }
        QCOMPARE(host.errors, QStringList());
    }

    // The options the host gave are the TIFF's: resolution, colours and compression.
    void tiffTakesTheChosenOptions_data()
    {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("expected"); // in tiffinfo's words
        // The expected tiffinfo phrases for each row, joined by '|' and split apart below.
        QTest::newRow("colour") << 200 << int(TiffExport::Colour::Colour)
                                << "Bits/Sample: 8|Samples/Pixel: 3|AdobeDeflate";
        QTest::newRow("greyscale") << 100 << int(TiffExport::Colour::Greyscale)
                                   << "Bits/Sample: 8|Samples/Pixel: 1|AdobeDeflate";
        QTest::newRow("black and white") << 300 << int(TiffExport::Colour::BlackAndWhite)
                                         << "Bits/Sample: 1|CCITT Group 4|min-is-white";
    }

    void tiffTakesTheChosenOptions()
    {
        QFETCH(int, resolution);
        QFETCH(int, colour);
        QFETCH(QString, expected);
        auto report = preparedAccounts();
        ScriptedHost host;
        // The host hands these options to the dialog when it asks for TIFF options.
        host.tiff = {resolution, TiffExport::Colour(colour)};
        ReportPreviewDialog dialog(*report, host);
        QTemporaryDir dir;
        host.fileName = dir.filePath("out.tif");
        dialog.findChild<QAction *>("actExport_tiff")->trigger();
        QProcess info;
        info.start("tiffinfo", {host.fileName});
        QVERIFY(info.waitForFinished(30000));
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        // Two "Image Width" lines mean one image for each of the report's two pages.
        QCOMPARE(text.count("Image Width:"), 2);
        QVERIFY2(text.contains(QStringLiteral("Resolution: %1, %1 pixels/inch").arg(resolution)), qPrintable(text));
        for (const QString &part : expected.split('|'))
            QVERIFY2(text.contains(part), qPrintable(part + "\n" + text));
    }

    void printsTheRangeAndCopiesAsked_data()
    {
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QStringList>("order");
        // Two copies of the two pages, traced by each page's first account code. Collated gives
        // A1, B1, A1, B1; uncollated gives each page twice in turn.
        QTest::newRow("collated") << true << QStringList({"A1", "B1", "A1", "B1"});
        QTest::newRow("uncollated") << false << QStringList({"A1", "A1", "B1", "B1"});
    }
    void printsTheRangeAndCopiesAsked()
    {
        QFETCH(bool, collate);
        QFETCH(QStringList, order);
        auto report = preparedAccounts();
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        // Printing to a PDF file lets the printed pages be read back with pdftotext.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("printed.pdf"));
        ReportPrinter::setUp(printer, report->prepared());
        // setUp takes the orientation from the prepared report, which is landscape for this
        // fixture.
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
        printer.setCopyCount(2);
        printer.setCollateCopies(collate);
        QVERIFY(ReportPrinter::print(printer, report->prepared()));
        QCOMPARE(pdfAccountCodes(printer.outputFileName()), order);

        printer.setPrintRange(QPrinter::PageRange);
        // A page range of 2 to 2 prints only the Admin page. The same output file is overwritten,
        // so only B1 remains.
        printer.setFromTo(2, 2);
        printer.setCopyCount(1);
        QVERIFY(ReportPrinter::print(printer, report->prepared()));
        QCOMPARE(pdfAccountCodes(printer.outputFileName()), QStringList({"B1"}));
    }

    void speaksFrenchFromTheResourceFile()
    {
        QTemporaryDir dir;
        // Copies the French resource into a temporary folder, so loading reads from a folder the
        // test controls.
        QFile::copy(QStringLiteral(QUELT_SOURCE_DIR "/src/report/french.frc"), dir.filePath("french.frc"));
        ReportTexts::reset();
        // Language 0 loads nothing and reports false.
        QVERIFY(!ReportTexts::loadForLanguage(0, dir.path()));
        QVERIFY(ReportTexts::loadForLanguage(ReportTexts::French, dir.path()));
        auto report = preparedAccounts();
        ScriptedHost host;
        ReportPreviewDialog dialog(*report, host);
        // The dialog takes its texts from the French set loaded above.
        QCOMPARE(dialog.lblPage->text(), QStringLiteral("Page 1 sur 2"));
        QCOMPARE(dialog.btnClose->text(), QStringLiteral("Fermer"));
        QCOMPARE(dialog.mnuExport->actions().first()->text(), QStringLiteral("Fichier PDF"));
        // The file has every text of the report layer.
        QFile frc(dir.filePath("french.frc"));
        QVERIFY(frc.open(QIODevice::ReadOnly));
        const QString french = QString::fromUtf8(frc.readAll());
        // Each key's id must start a line and be followed by '=', so every text of the report
        // layer has a French entry.
        for (int key = 0; key < ReportTexts::KeyCount; ++key)
            QVERIFY2(french.contains(QLatin1Char('\n') + ReportTexts::id(ReportTexts::Key(key)) + QLatin1Char('=')),
                     qPrintable(ReportTexts::id(ReportTexts::Key(key))));
        // Resetting first means the Close text checked after the failed load is the default one,
        // not one left over from French.
        ReportTexts::reset();
        // A folder without the file changes nothing.
        QVERIFY(!ReportTexts::loadForLanguage(ReportTexts::French, QDir::tempPath() + "/no-such-folder"));
        QCOMPARE(ReportTexts::text(ReportTexts::Close), QStringLiteral("Close"));
        // Resets again so the tests that follow see the default texts.
        ReportTexts::reset();
    }
};

QTEST_MAIN(tst_ReportPreview)
#include "tst_reportpreview.moc"

// A prepared report written as PDF and read back with pdftotext: real text, one page per page.

#include "ReportTestSupport.h"

#include "report/export/ExportFilter.h"
#include "report/render/FigureFit.h"
#include "report/render/PageRenderer.h"
#include "report/export/PdfExport.h"
#include "report/render/ReportFonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace quelt::report;
using namespace quelt::test;

namespace {

bool hasInk(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                return true;
        }
    }
    return false;
}

// A black text item in Arial 10 pt, aligned to the top.
PreparedItem textItem(PreparedReport &report, const QRectF &rect, const QString &text, Qt::Alignment alignment)
{
    PreparedItem item;
    item.rect = rect;
    item.text = text;
    item.alignment = quint16(alignment | Qt::AlignTop);
    item.font = quint16(report.fontIndex(ReportFont{QStringLiteral("Arial"), 10}));
    item.color = qRgb(0, 0, 0);
    return item;
}

// The first page (60 x 20 mm) painted at 10 pixels a millimetre on white.
QImage painted(const PreparedReport &report)
{
    QImage image(600, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PageRenderer(report).paint(painter, 0, 10);
    painter.end();
    return image;
}

QStringList textsOfView(const PreparedReport &report, const QString &source)
{
    QStringList list;
    for (const PreparedPage &page : report.pages) {
        for (const PreparedItem &item : page.items) {
            if (item.kind == PreparedItem::Kind::Text && item.source == source)
                list.append(item.text);
        }
    }
    return list;
}

} // namespace

class tst_ReportPdf : public QObject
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

    // The fixture, the drill-down switch and the two accounts are shared with
    // largeFiguresAreDrawnWhole below; that test expects the same layout in three other locales.
    void writesTheTextsOfEveryPage()
    {
        FixedClock clock;
        Report report(clock);
        QVERIFY(report.loadFromFile(reportFixture("accounts.fr3")));
        // Expanding GroupHeader2 puts the detail rows into the prepared pages, so device names
        // such as Printer 1 and Télécopieur can be searched for in the PDF.
        report.reportTemplate().findBand("GroupHeader2")->expandDrillDown = true;
        addAccounts(report, {{"Sales", "A1", "Printer 1", 100, 12.5}, {"Admin", "B1", "Télécopieur", 5, 0.5}});
        const PreparedReport &pages = report.prepare();
        // Sales lands on the first page and Admin on the second, which the page-by-page checks
        // below rely on.
        QCOMPARE(pages.pages.size(), 2);

        QTemporaryDir dir;
        const QString path = dir.filePath("accounts.pdf");
        const ExportFilter *pdf = ExportFilters::find("pdf");
        QVERIFY(pdf);
        pdf->write(pages, path);

        // -f and -l limit extraction to one page. -layout keeps each printed line together, which
        // the "2 of 2" pattern on the footer line needs.
        const QString first = pdfToText(path, {"-f", "1", "-l", "1", "-layout"});
        const QString second = pdfToText(path, {"-f", "2", "-l", "2", "-layout"});
        for (const char *text : {"Account Report", "Sales", "A1", "Printer 1", "100", "$12.50", "Department Totals"})
            QVERIFY2(first.contains(QLatin1String(text)), text);
        QVERIFY(second.contains(QStringLiteral("Télécopieur")));
        QVERIFY(second.contains(QStringLiteral("$0.50")));
        // The title is printed only on the first page.
        QVERIFY(!second.contains(QStringLiteral("Account Report")));
        // Page number and count on one line of the footer.
        QVERIFY(second.contains(QRegularExpression(QStringLiteral("2\\s+of\\s+2"))));

        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        QVERIFY(info.waitForFinished(30000));
        const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))), qPrintable(infoText));
        // pdfinfo gives the page size in points. 841.89 x 595.276 is A4 landscape, 297 x 210 mm;
        // some builds print it rounded, so either form is accepted.
        QVERIFY2(infoText.contains(QStringLiteral("841.89 x 595.276"))
                     || infoText.contains(QStringLiteral("842 x 595")),
                 qPrintable(infoText));

        // The bold Tahoma of the title in its condensed stand-in, when that is installed.
        if (!QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Condensed")))
            return;
        // pdffonts lists the fonts in the file, so finding the condensed bold face shows it was
        // embedded for the title.
        QProcess fonts;
        fonts.start(QStringLiteral("pdffonts"), {path});
        QVERIFY(fonts.waitForFinished(30000));
        const QString fontsText = QString::fromUtf8(fonts.readAllStandardOutput());
        QVERIFY2(fontsText.contains(QStringLiteral("DejaVuSansCondensed-Bold")), qPrintable(fontsText));
    }

    void textsAreClippedToTheirRectangles()
    {
        PreparedReport report;
        report.pages.append(PreparedPage());
        // Each call appends one left-aligned text item to the single page. wrap sets whether the
        // text may break into lines.
        auto text = [&](const QRectF &rect, const QString &content, bool wrap) {
            PreparedItem item = textItem(report, rect, content, Qt::AlignLeft);
            item.wordWrap = wrap;
            report.pages.first().items.append(item);
        };
        text(QRectF(5, 2, 10, 5), QStringLiteral("WWWWWWWWWWWWWWWW"), false); // far too wide
        text(QRectF(5, 10, 10, 5), QStringLiteral("WWW WWW WWW WWW"), true); // wraps below its rectangle
        text(QRectF(40, 2, 15, 5), QStringLiteral("W"), false); // fits
        const QImage image = painted(report);
        auto inkIn = [&](const QRect &area) { return hasInk(image, area); };
        // At 10 px/mm the first rectangle, 5 to 15 mm across, covers pixels 50 to 150. There is
        // ink inside it and none from pixel 152 on, so the overflowing W's were clipped at the
        // edge. The 2-pixel gap allows for anti-aliasing.
        QVERIFY(inkIn(QRect(50, 20, 100, 50)));
        QVERIFY(!inkIn(QRect(152, 20, 230, 50))); // right of the first text's rectangle
        QVERIFY(inkIn(QRect(50, 100, 100, 50)));
        // The wrapped lines need more than the 5 mm height, so rows 152 and below must stay blank.
        QVERIFY(!inkIn(QRect(50, 152, 100, 48))); // below the second
        // The third rectangle starts at 40 mm, pixel 400. Its single W must still be drawn, so
        // clipping does not remove text that fits.
        QVERIFY(inkIn(QRect(400, 20, 150, 50)));
    }

    // A figure far too wide even at 6 pt runs over its rectangle away from its alignment edge and
    // is not cut; a narrow one is drawn smaller inside it.
    void figuresRunOverAwayFromTheirAlignment_data()
    {
        // Each row gives a horizontal alignment and whether the long figure must leave ink left
        // and right of its object.
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("inkLeft");
        QTest::addColumn<bool>("inkRight");
        QTest::newRow("right") << int(Qt::AlignRight) << true << false;
        QTest::newRow("centre") << int(Qt::AlignHCenter) << true << true;
        QTest::newRow("left") << int(Qt::AlignLeft) << false << true;
    }
    void figuresRunOverAwayFromTheirAlignment()
    {
        QFETCH(int, alignment);
        QFETCH(bool, inkLeft);
        QFETCH(bool, inkRight);
        PreparedReport report;
        report.pages.append(PreparedPage());
        // Both figures use the same 10 mm wide object at 25 mm. The long one does not fit even at
        // the smallest size; the short one fits once shrunk.
        for (const auto &[top, text] : {std::pair(2, "1,681,609,123.91"), std::pair(10, "1,681.91")}) {
            PreparedItem item
                = textItem(report, QRectF(25, top, 10, 5), QString::fromLatin1(text), Qt::Alignment(alignment));
            item.figure = true;
            report.pages.first().items.append(item);
        }
        const QImage image = painted(report);
        auto inkIn = [&](const QRect &area) { return hasInk(image, area); };
        // The object spans pixels 250 to 350. Checks 2 px inside it, from 0 to 247 on the left and
        // from 352 to 599 on the right. A right-aligned figure may only run over to the left, a
        // left-aligned one to the right, and a centred one to both sides.
        QVERIFY(inkIn(QRect(252, 20, 96, 50)));
        QCOMPARE(inkIn(QRect(0, 20, 248, 50)), inkLeft);
        QCOMPARE(inkIn(QRect(352, 20, 248, 50)), inkRight);
        // The shorter one fits when drawn smaller.
        QVERIFY(inkIn(QRect(252, 100, 96, 50)));
        // No ink outside the object in the short figure's rows, so it was shrunk to fit rather
        // than run over.
        QVERIFY(!inkIn(QRect(0, 100, 249, 60)));
        QVERIFY(!inkIn(QRect(351, 100, 249, 60)));
    }

    // The large values of a real report, prepared and measured as the renderer draws them: each
    // figure lies whole inside its object, or at 6 pt over its edge away from its alignment; dates
    // are figures too, on one line with the locale's short month.
    void largeFiguresAreDrawnWhole_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("date");
        // Each row sets a default locale and the text that date cell should show for 11 September
        // 2024.
        QTest::newRow("British") << "en_GB"
                                 << "11 Sep 2024";
        QTest::newRow("German") << "de_DE"
                                << "11 Sep 2024";
        QTest::newRow("French") << "fr_FR"
                                << "11 sept 2024";
    }
    void largeFiguresAreDrawnWhole()
    {
        QFETCH(QString, locale);
        QFETCH(QString, date);
        QLocale::setDefault(QLocale(locale));
        // The scope guard restores en_US even when a failed check returns early, so later tests
        // keep the locale set in initTestCase.
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
        FixedClock clock;
        Report report(clock);
        QVERIFY(report.loadFromFile(reportFixture("accounts.fr3")));
        report.reportTemplate().findBand("GroupHeader2")->expandDrillDown = true;
        const QDateTime september(QDate(2024, 9, 11), QTime(0, 0), Qt::UTC);
        addAccounts(report,
                    {{"Sales", "A1", "Printer 1", 1234567, 1681609.91, september},
                     {"Sales", "A1", "Printer 2", 9876543, 0.0075, september},
                     {"Sales", "A2", "Printer 3", 12, 1.6, september.addMonths(-4).addDays(20)}});
        const PreparedReport &pages = report.prepare();
        // The month abbreviation comes from DisplayFormat in the current locale rather than a
        // literal, since it differs between the rows.
        const QString may = DisplayFormat::formatDateTime("mmm", ReportValue(september.addMonths(-4)));
        QCOMPARE(textsOfView(pages, "mmBilled"), QStringList({date, date, "31 " + may + " 2024"}));

        // The 10 x 10 image serves only as the paint device whose resolution the fitting is
        // measured against.
        QImage image(10, 10, QImage::Format_RGB32);
        const double pixelsPerMm = 10;
        // Sets the font scale from the 10 px/mm drawing scale and the image's own pixels per
        // millimetre, so the measured font sizes are those the renderer would use at that scale.
        const double fontScale = pixelsPerMm / PageRenderer::truePixelsPerMm(image);
        // Installs the report fonts so that measuring uses the same faces as drawing.
        ReportFonts::install();
        const QStringList figureViews{"mmPages", "mmCost", "mmSumPages", "mmSumCost", "mmGroupCost", "mmBilled"};
        int figures = 0;
        for (const PreparedPage &page : pages.pages) {
            for (const PreparedItem &item : page.items) {
                if (item.kind != PreparedItem::Kind::Text || !figureViews.contains(item.source))
                    continue;
                ++figures;
                QVERIFY2(item.figure && !item.wordWrap, qPrintable(item.source));
                // The item's rectangle in millimetres, scaled to pixels the way painted() draws
                // it.
                const QRectF rect(item.rect.topLeft() * pixelsPerMm, item.rect.size() * pixelsPerMm);
                const QFont font = ReportFonts::font(pages.fonts.at(item.font), fontScale);
                const FigureFit::Result fit
                    = FigureFit::fit(font, fontScale, item.text, rect, Qt::Alignment(item.alignment), &image);
                const QString what = item.source + " " + item.text;
                // Drawn whole, in its object or over the edge away from its alignment.
                QVERIFY2(fit.rect.width() >= fit.width - 0.01, qPrintable(what));
                // A figure still wider than its object must be at the smallest size, MinPointSize
                // times the font scale. It must also keep the edge it is aligned to: the right
                // edge for right alignment, otherwise the left edge.
                if (fit.width > rect.width() + 0.01) {
                    const double smallest = FigureFit::MinPointSize * fontScale;
                    QVERIFY2(qFuzzyCompare(fit.font.pointSizeF(), smallest), qPrintable(what));
                    if (item.alignment & Qt::AlignRight)
                        QVERIFY2(qFuzzyCompare(fit.rect.right(), rect.right()), qPrintable(what));
                    else
                        QVERIFY2(qFuzzyCompare(fit.rect.left(), rect.left()), qPrintable(what));
                } else {
                    // A figure that fits, at its own or a smaller size, is drawn in exactly its
                    // object's rectangle.
                    QCOMPARE(fit.rect, rect);
                }
                if (item.source == "mmBilled")
                    QVERIFY2(fit.width <= rect.width(), qPrintable(what)); // dates fit their column
            }
        }
        // The count of figure items over all pages must match exactly, so every figure view in the
        // list was checked.
        QCOMPARE(figures, 3 * 3 + 2 * 2 + 1);
    }

    void reportsAFileItCannotWrite()
    {
        PreparedReport empty;
        empty.pages.append(PreparedPage());
        // Writing into a folder that does not exist must throw ExportError rather than return
        // quietly.
        QVERIFY_THROWS_EXCEPTION(ExportError, PdfExport().write(empty, "/nonexistent-folder/x.pdf"));
    }
};

QTEST_MAIN(tst_ReportPdf)
#include "tst_reportpdf.moc"

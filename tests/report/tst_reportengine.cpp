// The band engine on prepared pages: positions, group breaks, new pages, overflow, drill-down
// sections and their totals, page numbers, variables and the error marker.

#include "ReportTestSupport.h"

#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"

#include <QLocale>
#include <QTest>

using namespace quelt::report;
using namespace quelt::test;

Q_DECLARE_METATYPE(quelt::report::FieldKind)

namespace {

constexpr double GapX = 2 * 25.4 / 96, GapY = 25.4 / 96;
constexpr double FooterTop = 210 - 10 - 6; // paper height - bottom margin - page footer

const QDateTime Billed(QDate(2024, 2, 9), QTime(0, 0), Qt::UTC);

QList<AccountRow> threeAccounts()
{
    return {{"Sales", "A1", "Printer 1", 100, 12.5, Billed},
            {"Sales", "A1", "Copier 2", 50, 2.675},
            {"Sales", "A2", "Printer 1", 10, 1.0},
            {"Admin", "B1", "Fax", 5, 0.5}};
}

QStringList textsOf(const PreparedPage &page, const QString &source)
{
    QStringList list;
    for (const auto &item : page.items) {
        if (item.kind == PreparedItem::Kind::Text && item.source == source)
            list.append(item.text);
    }
    return list;
}

QList<const PreparedItem *> itemsOf(const PreparedPage &page, const QString &source, PreparedItem::Kind kind)
{
    QList<const PreparedItem *> list;
    for (const auto &item : page.items) {
        if (item.kind == kind && item.source == source)
            list.append(&item);
    }
    return list;
}

// The body bands in print order, page by page: "header A1", "row A1", "footer", "total".
struct BodyBand
{
    int page;
    QString kind;
    QString account; // headers and rows
    const PreparedItem *item;
};

QList<BodyBand> bodyBands(const PreparedReport &report)
{
    static const QHash<QString, QString> kinds{
        {"mmAccountCode", "header"}, {"mmDevice", "row"}, {"mmAccountTotals", "footer"}, {"mmGroupTotals", "total"}};
    QList<BodyBand> list;
    for (int p = 0; p < report.pages.size(); ++p) {
        QList<BodyBand> page;
        for (const PreparedItem &item : report.pages.at(p).items) {
            if (item.kind == PreparedItem::Kind::Text && kinds.contains(item.source))
                page.append({p, kinds.value(item.source), item.text.section('-', 0, 0), &item});
        }
        std::stable_sort(page.begin(), page.end(),
                         [](const BodyBand &a, const BodyBand &b) { return a.item->rect.top() < b.item->rect.top(); });
        list += page;
    }
    return list;
}

// Accounts of the Sales department with the given numbers of rows; device names "A1-1", "A1-2", ...
QList<AccountRow> accountsOf(const QList<int> &rowCounts)
{
    QList<AccountRow> rows;
    for (int a = 0; a < rowCounts.size(); ++a) {
        const QString account = QStringLiteral("A%1").arg(a + 1);
        for (int r = 1; r <= rowCounts.at(a); ++r)
            rows.append({"Sales", account, QStringLiteral("%1-%2").arg(account).arg(r), r, 0.25});
    }
    return rows;
}

// Where a footer starts a page, or stands below no row (open sections) or header (closed) of its
// own on its page: the first such page, or -1.
int pageWithFooterAlone(const PreparedReport &report, bool open)
{
    const QList<BodyBand> bands = bodyBands(report);
    for (int i = 0; i < bands.size(); ++i) {
        const BodyBand &band = bands.at(i);
        if (band.kind != "footer" && band.kind != "total")
            continue;
        const bool first = i == 0 || bands.at(i - 1).page != band.page;
        const QString before = first ? QString() : bands.at(i - 1).kind;
        const bool held = band.kind == "total" ? before == "footer" : before == (open ? "row" : "header");
        if (!held)
            return band.page;
    }
    return -1;
}

// The texts of every page, page by page.
QList<QStringList> allTexts(const PreparedReport &report)
{
    QList<QStringList> texts;
    for (const PreparedPage &page : report.pages)
        texts << pageTexts(page);
    return texts;
}

} // namespace

class tst_ReportEngine : public QObject
{
    Q_OBJECT

    FixedClock m_clock;

    std::unique_ptr<Report> accounts(const QList<AccountRow> &rows, bool expanded)
    {
        auto report = std::make_unique<Report>(m_clock);
        report->loadFromFile(reportFixture(QStringLiteral("accounts.fr3")));
        report->reportTemplate().findBand(QStringLiteral("GroupHeader2"))->expandDrillDown = expanded;
        addAccounts(*report, rows);
        return report;
    }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void bandsAndViewsArePlacedInMillimetres()
    {
        auto report = accounts(threeAccounts(), true);
        const PreparedReport &pages = report->prepare();
        const PreparedPage &first = pages.pages.at(0);
        QCOMPARE(first.size, QSizeF(297, 210));
        QCOMPARE(first.orientation, QPageLayout::Landscape);
        auto topOf = [&](const QString &text) {
            const PreparedItem *item = findText(first, text);
            return item ? item->rect.top() : -1.0;
        };
        // Title at the top margin; the department name 10 mm below the title's top, outside its band.
        QCOMPARE(topOf("Account Report"), 10 + GapY);
        QCOMPARE(findText(first, "Account Report")->rect.left(), 10 + GapX);
        QCOMPARE(topOf("Sales"), 20 + GapY);
        // Page header below the 10 mm title, then the 1 mm outer header, then the account header.
        QCOMPARE(topOf("Device"), 23 + GapY);
        QCOMPARE(topOf("A1"), 31 + 1 + GapY);
        QCOMPARE(topOf("Copier 2"), 31 + 6 + 7 + 1 + GapY);
        // The page footer's rule sits at the bottom of the page's printable area.
        const auto rules = itemsOf(first, QStringLiteral("lnPageFooter"), PreparedItem::Kind::Line);
        QCOMPARE(rules.size(), 1);
        QCOMPARE(rules.first()->rect.top(), FooterTop);
        QCOMPARE(rules.first()->penWidth, float(3 * 25.4 / 96));
        QVERIFY(pages.warnings.isEmpty());
    }

    void groupsBreakAndEachDepartmentStartsAPage()
    {
        auto report = accounts(threeAccounts(), true);
        const PreparedReport &pages = report->prepare();
        QCOMPARE(pages.pages.size(), 2);
        const PreparedPage &sales = pages.pages.at(0), &admin = pages.pages.at(1);
        QCOMPARE(textsOf(sales, "mmAccountCode"), QStringList({"A1", "A2"}));
        QCOMPARE(textsOf(sales, "mmDevice"), QStringList({"Printer 1", "Copier 2", "Printer 1"}));
        QCOMPARE(textsOf(sales, "mmPages"), QStringList({"100", "50", "10"}));
        QCOMPARE(textsOf(sales, "mmCost"), QStringList({"12.5", "2.675", "1"}));
        QCOMPARE(textsOf(sales, "mmSumPages"), QStringList({"150", "10"}));
        // Exact money: 12.5 + 2.675 = 15.175 rounds half away from zero.
        QCOMPARE(textsOf(sales, "mmSumCost"), QStringList({"$15.18", "$1.00"}));
        QCOMPARE(textsOf(sales, "mmGroupCost"), QStringList({"$16.18"}));
        // A null date prints nothing.
        QCOMPARE(textsOf(sales, "mmBilled"), QStringList({"09 Feb 2024"}));
        QCOMPARE(textsOf(admin, "mmAccountCode"), QStringList({"B1"}));
        QCOMPARE(textsOf(admin, "mmGroupCost"), QStringList({"$0.50"}));
        // The title only on the first page; page header and footer on both.
        QVERIFY(textsOf(admin, "mmTitle").isEmpty());
        QCOMPARE(textsOf(admin, "mmHeadDevice"), QStringList({"Device"}));
        QCOMPARE(findText(admin, "Device")->rect.top(), 10 + 3 + GapY);
        QCOMPARE(textsOf(sales, "mmPageNumber") + textsOf(sales, "mmTotalPages"), QStringList({"1", "2"}));
        QCOMPARE(textsOf(admin, "mmPageNumber") + textsOf(admin, "mmTotalPages"), QStringList({"2", "2"}));
        QCOMPARE(textsOf(admin, "mmPrinted"),
                 QStringList({QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat)}));
    }

    void alternateHeadersAreShaded()
    {
        auto report = accounts(threeAccounts(), true);
        const PreparedReport &pages = report->prepare();
        const auto salesShades = itemsOf(pages.pages.at(0), "mmShade", PreparedItem::Kind::Fill);
        QCOMPARE(salesShades.size(), 1);
        QCOMPARE(QColor::fromRgba(salesShades.first()->color), QColor(0xE4, 0xE4, 0xE4));
        QCOMPARE(salesShades.first()->rect.top(), 31.0);
        // The count restarts in each department: its first account is shaded again.
        QCOMPARE(itemsOf(pages.pages.at(1), "mmShade", PreparedItem::Kind::Fill).size(), 1);
    }

    void closedSectionsKeepTheirTotalsAndOpenOneByOne()
    {
        auto report = accounts(threeAccounts(), false);
        const PreparedReport *pages = &report->prepare();
        const PreparedPage *sales = &pages->pages.at(0);
        QVERIFY(textsOf(*sales, "mmDevice").isEmpty());
        QCOMPARE(textsOf(*sales, "mmSumPages"), QStringList({"150", "10"}));
        QCOMPARE(textsOf(*sales, "mmSumCost"), QStringList({"$15.18", "$1.00"}));
        QCOMPARE(sales->hotSpots.size(), 2);
        QCOMPARE(pages->pages.at(1).hotSpots.size(), 1);

        // A click on A2's header opens A2 alone.
        const QRectF a2 = sales->hotSpots.at(1).rect;
        QCOMPARE(a2.height(), 6.0);
        const QString section = sales->sectionAt(a2.center());
        QVERIFY(!section.isEmpty());
        pages = &report->toggleSection(section);
        sales = &pages->pages.at(0);
        QCOMPARE(textsOf(*sales, "mmDevice"), QStringList({"Printer 1"}));
        QCOMPARE(textsOf(*sales, "mmSumCost"), QStringList({"$15.18", "$1.00"}));
        pages = &report->toggleSection(section);
        QVERIFY(textsOf(pages->pages.at(0), "mmDevice").isEmpty());

        // A footer without ShowFooterIfDrillDown is hidden with its closed section.
        report->reportTemplate().findBand("GroupHeader2")->showFooterIfDrillDown = false;
        pages = &report->prepare();
        QVERIFY(textsOf(pages->pages.at(0), "mmSumCost").isEmpty());
        QCOMPARE(textsOf(pages->pages.at(0), "mmGroupCost"), QStringList({"$16.18"}));
    }

    void hiddenSectionsStartNoPages()
    {
        auto report = accounts(threeAccounts(), true);
        report->reportTemplate().findBand("GroupHeader1")->drillDown = true; // closed: its accounts are hidden
        report->reportTemplate().findBand("GroupHeader2")->startNewPage = true;
        const PreparedReport &pages = report->prepare();
        QCOMPARE(pages.pages.size(), 2); // one per department, none for the hidden A2
        QVERIFY(textsOf(pages.pages.at(0), "mmAccountCode").isEmpty());
    }

    void bandsThatDoNotFitMoveToTheNextPage()
    {
        QList<AccountRow> rows;
        for (int i = 1; i <= 60; ++i)
            rows.append({"Sales", "A1", QStringLiteral("Device %1").arg(i), i, 0.25});
        auto report = accounts(rows, true);
        const PreparedReport &pages = report->prepare();
        QVERIFY(pages.pages.size() >= 3);
        const QSet<QString> footerViews{"lnPageFooter", "mmPrinted", "mmPageNumber", "mmOf", "mmTotalPages"};
        QStringList devices;
        for (int p = 0; p < pages.pages.size(); ++p) {
            const PreparedPage &page = pages.pages.at(p);
            for (const PreparedItem &item : page.items) {
                if (!footerViews.contains(item.source))
                    QVERIFY2(item.rect.bottom() <= FooterTop + 1e-6,
                             qPrintable(item.source + " overlaps the page footer"));
            }
            QCOMPARE(textsOf(page, "mmHeadDevice"), QStringList({"Device"}));
            QCOMPARE(textsOf(page, "mmPageNumber"), QStringList({QString::number(p + 1)}));
            QCOMPARE(textsOf(page, "mmTotalPages"), QStringList({QString::number(pages.pages.size())}));
            devices += textsOf(page, "mmDevice");
        }
        QCOMPARE(devices.size(), 60);
        QCOMPARE(devices.last(), QStringLiteral("Device 60"));
        QCOMPARE(textsOf(pages.pages.last(), "mmSumCost"), QStringList({"$15.00"}));
    }

    // A section that runs on to a new page starts it with its header again, which toggles the same
    // section and keeps the shading of its first showing; the next section is shaded as if the
    // header had printed once.
    void continuedSectionsRepeatTheirHeader()
    {
        auto report = accounts(accountsOf({36, 1, 1}), true);
        report->reportTemplate().findBand("GroupHeader2")->reprintOnNewPage = true;
        const PreparedReport &pages = report->prepare();
        QCOMPARE(pages.pages.size(), 2);
        const QList<BodyBand> bands = bodyBands(pages);
        int reprints = 0;
        for (int i = 1; i < bands.size(); ++i) {
            if (bands.at(i).page == bands.at(i - 1).page)
                continue;
            // The first band of the second page: the header of the running section.
            QCOMPARE(bands.at(i).kind, QStringLiteral("header"));
            QCOMPARE(bands.at(i).account, QStringLiteral("A1"));
            QCOMPARE(bands.at(i + 1).kind, QStringLiteral("row"));
            ++reprints;
        }
        QCOMPARE(reprints, 1);
        const PreparedPage &second = pages.pages.at(1);
        QCOMPARE(second.hotSpots.first().section, pages.pages.at(0).hotSpots.first().section);
        QCOMPARE(second.hotSpots.first().rect.top(), 20.0);
        // A1 shaded on both pages, A2 plain, A3 shaded.
        const auto shades = itemsOf(second, "mmShade", PreparedItem::Kind::Fill);
        QCOMPARE(shades.size(), 2);
        QCOMPARE(shades.at(0)->rect.top(), 20.0);
        QCOMPARE(shades.at(1)->rect.top(), findText(second, "A3")->rect.top() - 1 - GapY);
        QVERIFY(textsOf(pages.pages.at(1), "mmAccountCode").contains("A2"));

        // A click on the reprint closes the section on both pages.
        const PreparedReport &closed = report->toggleSection(second.hotSpots.first().section);
        QCOMPARE(closed.pages.size(), 1);
        QVERIFY(!textsOf(closed.pages.at(0), "mmDevice").contains("A1-1"));
    }

    // Sweeps a section's end over the bottom of the first page: with KeepFooter no footer starts a
    // page or stands below nothing of its own; without it, some do.
    void footersStayWithTheirLastRow_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("open");
        QTest::newRow("open, kept") << true << true;
        QTest::newRow("closed, kept") << true << false;
        QTest::newRow("open, not kept") << false << true;
        QTest::newRow("closed, not kept") << false << false;
    }

    void footersStayWithTheirLastRow()
    {
        QFETCH(bool, keep);
        QFETCH(bool, open);
        bool someAlone = false;
        for (int n = 1; n <= 30; ++n) {
            // Open: one long section whose end moves row by row; closed: n closed sections of header
            // and footer each.
            auto report = accounts(open ? accountsOf({n + 10, 2}) : accountsOf(QList<int>(n + 5, 1)), open);
            report->reportTemplate().findBand("MasterData1")->keepFooter = keep;
            report->reportTemplate().findBand("GroupHeader2")->reprintOnNewPage = keep;
            const PreparedReport &pages = report->prepare();
            const int alone = pageWithFooterAlone(pages, open);
            if (keep)
                QVERIFY2(alone < 0,
                         qPrintable(QStringLiteral("n = %1: a footer alone on page %2").arg(n).arg(alone + 1)));
            someAlone = someAlone || alone >= 0;
            // Nothing is lost or doubled by moving.
            const QList<BodyBand> bands = bodyBands(pages);
            auto count = [&](const char *kind) {
                return std::count_if(bands.begin(), bands.end(), [&](const BodyBand &b) { return b.kind == kind; });
            };
            QCOMPARE(count("footer"), open ? 2 : n + 5);
            QCOMPARE(count("row"), open ? n + 12 : 0);
            if (!open) // a closed section moves whole: its header is not left behind as well
                QCOMPARE(count("header"), n + 5);
            // Nothing runs into the page footer.
            const QSet<QString> footerViews{"lnPageFooter", "mmPrinted", "mmPageNumber", "mmOf", "mmTotalPages"};
            for (const PreparedPage &page : pages.pages) {
                for (const PreparedItem &item : page.items)
                    QVERIFY2(footerViews.contains(item.source) || item.rect.bottom() <= FooterTop + 1e-6,
                             qPrintable(item.source));
            }
        }
        QCOMPARE(someAlone, !keep);
    }

    // A KeepTogether section that does not fit in the rest of a page starts the next one whole; one
    // longer than a page is split as before.
    void keptSectionsMoveWhole()
    {
        for (int n = 1; n <= 25; ++n) {
            auto report = accounts(accountsOf({n, 4, 30}), true);
            report->reportTemplate().findBand("GroupHeader2")->keepTogether = true;
            const QList<BodyBand> bands = bodyBands(report->prepare());
            QHash<QString, QSet<int>> pagesOf;
            for (const BodyBand &band : bands) {
                if (band.kind == "header" || band.kind == "row")
                    pagesOf[band.account].insert(band.page);
            }
            QCOMPARE(pagesOf.value("A2").size(), 1);
            if (n <= 20)
                QCOMPARE(pagesOf.value("A1").size(), 1);
            const auto rows
                = std::count_if(bands.begin(), bands.end(), [](const BodyBand &b) { return b.kind == "row"; });
            QCOMPARE(rows, n + 34);
        }
    }

    void variablesAreSetByNameAndExpressionsFailVisibly()
    {
        auto report = accounts(threeAccounts(), true);
        const qsizetype variableCount = report->reportTemplate().variables.size();
        report->setTextVariable("accounttotals", "Total de l'compte");
        report->setTextVariable("Extra", "x");
        QCOMPARE(report->reportTemplate().variables.size(), variableCount + 1);
        QCOMPARE(report->reportTemplate().variable("ACCOUNTTOTALS"), std::optional<QString>("'Total de l''compte'"));

        auto *memo = static_cast<ReportView *>(report->reportTemplate().findObject("mmOf"));
        memo->text = "[Of +] / [Accounts.\"NoSuchField\"] / [1 div 0]";
        const PreparedReport &pages = report->prepare();
        QCOMPARE(textsOf(pages.pages.at(0), "mmAccountTotals").first(), QStringLiteral("Total de l'compte"));
        QCOMPARE(textsOf(pages.pages.at(0), "mmOf"), QStringList({"#ERR / #ERR / #ERR"}));
        QCOMPARE(pages.warnings.size(), 3);
        for (const QString &warning : pages.warnings)
            QVERIFY2(warning.startsWith("mmOf: "), qPrintable(warning));
    }

    // What the designer writes for a data set whose name holds a blank, a field binding that takes
    // its band's data set, and a decimal comma of the display format.
    void dataSetNamesWithBlanksAndFieldBindings()
    {
        Report report(m_clock);
        QVERIFY(report.loadFromFile(reportFixture("blanknames.fr3")));
        QCOMPARE(report.loadWarnings(), QStringList());
        report.dataSets().addRows("Machine Clicks", {"Model", "SerialNumber", "Clicks", "Cost"},
                                  {{"M1", "S1", 10, 1.5}, {"M1", "S2", 20, 2.25}, {"M2", "S3", 30, 0.5}});
        report.dataSets().addRows("Machine", {"Site"}, {{"Lyon"}});
        const PreparedReport &prepared = report.prepare();
        QCOMPARE(prepared.warnings, QStringList());
        QCOMPARE(pageTexts(prepared.pages.at(0)),
                 QStringList(
                     {"M1", "S1", "10", "Lyon", "1,50", "S2", "20", "Lyon", "2,25", "M2", "S3", "30", "Lyon", "0,50"}));
    }

    // A band taller than the room of an empty page is printed once, cut at the bottom, with a
    // warning; every page takes at least one band, and the title and header never break a page.
    void bandsTallerThanThePageArePrintedOnceAndCut_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("pages");
        QTest::newRow("title") << int(BandType::ReportTitle) << 2;
        QTest::newRow("page header") << int(BandType::PageHeader) << 3;
        QTest::newRow("data") << int(BandType::MasterData) << 3;
    }
    void bandsTallerThanThePageArePrintedOnceAndCut()
    {
        QFETCH(int, type);
        QFETCH(int, pages);
        Report report(m_clock);
        ReportPage *page = report.reportTemplate().addPage("Page1");
        ReportBand *tall = page->addBand(BandType(type), "Tall");
        tall->height = 400;
        tall->addView(ReportView::Kind::Rectangle, "Box")->geometry = QRectF(0, 0, 50, 400);
        tall->addView(ReportView::Kind::Text, "Below")->geometry = QRectF(0, 350, 50, 10);
        if (type != int(BandType::MasterData)) {
            ReportBand *data = page->addBand(BandType::MasterData, "MasterData1");
            data->height = 10;
            data->dataSetName = "Rows";
        } else {
            tall->dataSetName = "Rows";
        }
        page->addBand(BandType::PageFooter, "PageFooter1")->height = 6;
        report.dataSets().addRows("Rows", {"N"}, {{1}, {2}, {3}});
        const PreparedReport &prepared = report.prepare();
        QCOMPARE(prepared.pages.size(), pages);
        QVERIFY2(prepared.warnings.join('\n').contains("Tall is taller than the page"),
                 qPrintable(prepared.warnings.join('\n')));
        for (const PreparedPage &p : prepared.pages) {
            for (const PreparedItem &item : p.items) {
                QVERIFY(item.source != "Below");
                QVERIFY(item.rect.bottom() <= 297 - 10 - 6 + 1e-6);
            }
        }
    }

    // Views on the page itself print on every page; the data header stands above the first row and
    // again on each new page (ReprintOnNewPage), the data footer after the last row.
    void pageViewsAndDataHeaderAndFooter()
    {
        Report report(m_clock);
        QVERIFY(report.loadFromFile(reportFixture("dataheader.fr3")));
        QCOMPARE(report.loadWarnings(), QStringList());
        // An A5 page: 190 mm of room, a header of 10 mm, rows of 20 mm: nine rows on the first page.
        QList<QVariantList> rows;
        for (int i = 1; i <= 10; ++i)
            rows.append({QStringLiteral("S%1").arg(i), i});
        report.dataSets().addRows("Clicks", {"Serial", "Pages"}, rows);
        const PreparedReport &prepared = report.prepare();
        QCOMPARE(prepared.warnings, QStringList());
        QCOMPARE(prepared.pages.size(), 2);
        QCOMPARE(pageTexts(prepared.pages.at(0)),
                 QStringList({"Serial", "Internal use", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9"}));
        QCOMPARE(pageTexts(prepared.pages.at(1)), QStringList({"Serial", "Internal use", "S10", "Total: 55"}));
        QCOMPARE(findText(prepared.pages.at(1), "Internal use")->rect.top(), 10 + GapY);
    }

    void emptyDataPrintsTheFrameOnly()
    {
        auto report = accounts({}, true);
        const PreparedReport &pages = report->prepare();
        QCOMPARE(pages.pages.size(), 1);
        QVERIFY(textsOf(pages.pages.at(0), "mmAccountCode").isEmpty());
        QCOMPARE(textsOf(pages.pages.at(0), "mmTotalPages"), QStringList({"1"}));
    }

    // A click on a section whose preparation the user cancels, at once, while the pages are counted
    // or while the views are placed, leaves the pages and the clicks as they were; one not
    // cancelled moves the bar to its end.
    void cancelledPreparationChangesNothing_data()
    {
        QTest::addColumn<int>("cancelAt");
        QTest::newRow("at once") << 0;
        QTest::newRow("while counting the pages") << 100;
        QTest::newRow("while placing the views") << 600;
        QTest::newRow("not cancelled") << -1;
    }
    void cancelledPreparationChangesNothing()
    {
        QFETCH(int, cancelAt);
        auto report = accounts(accountsOf({40, 40, 40}), false);
        const PreparedReport before = report->prepare();
        const QString section = before.pages.at(0).hotSpots.at(1).section;
        QList<int> steps;
        ScriptedProgress progress(steps, cancelAt);
        bool cancelled = false;
        try {
            report->toggleSection(section, &progress);
        } catch (const ReportCancelled &) {
            cancelled = true;
        }
        QCOMPARE(cancelled, cancelAt >= 0);
        QCOMPARE(steps.first(), -ProgressMeter::Steps);
        if (cancelAt != 0)
            QVERIFY2(progressMoved(steps), qPrintable(QString::number(steps.size())));
        if (cancelled) {
            QCOMPARE(allTexts(report->prepared()), allTexts(before));
            QCOMPARE(allTexts(report->prepare(false)), allTexts(before)); // the click did not count
        } else {
            QCOMPARE(steps.last(), ProgressMeter::Steps);
            QCOMPARE_NE(allTexts(report->prepared()), allTexts(before));
        }
    }

    // Each field kind turns the caller's value into the report language's value.
    void fieldKindsTypeTheValues_data()
    {
        QTest::addColumn<FieldKind>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        const auto T = [](ReportValue::Type t) { return int(t); };
        QTest::newRow("as read: text stays text")
            << FieldKind::AsRead << QVariant("12") << T(ReportValue::Type::Text) << "12";
        QTest::newRow("as read: null") << FieldKind::AsRead << QVariant() << T(ReportValue::Type::Null) << "";
        QTest::newRow("integer from text")
            << FieldKind::Integer << QVariant("12") << T(ReportValue::Type::Integer) << "12";
        QTest::newRow("integer that is none")
            << FieldKind::Integer << QVariant("x") << T(ReportValue::Type::Text) << "x";
        QTest::newRow("money from exact text")
            << FieldKind::Money << QVariant("1.2500") << T(ReportValue::Type::Money) << "1.25";
        QTest::newRow("money from a double")
            << FieldKind::Money << QVariant(2.675) << T(ReportValue::Type::Money) << "2.675";
        QTest::newRow("number: four decimals")
            << FieldKind::Number << QVariant("12.3456") << T(ReportValue::Type::Money) << "12.3456";
        QTest::newRow("number: more decimals")
            << FieldKind::Number << QVariant("0.123456") << T(ReportValue::Type::Double) << "0.123456";
        QTest::newRow("number: no number")
            << FieldKind::Number << QVariant("n/a") << T(ReportValue::Type::Text) << "n/a";
        QTest::newRow("number: not text")
            << FieldKind::Number << QVariant(qint64(7)) << T(ReportValue::Type::Integer) << "7";
        QTest::newRow("date-time from SQLite text") << FieldKind::DateTime << QVariant("2024-02-09T00:00:00.000")
                                                    << T(ReportValue::Type::DateTime) << "2024-02-09T00:00:00";
        QTest::newRow("date-time that is none")
            << FieldKind::DateTime << QVariant("soon") << T(ReportValue::Type::Null) << "";
        QTest::newRow("flag: text 1") << FieldKind::Flag << QVariant(" 1 ") << T(ReportValue::Type::Boolean) << "true";
        QTest::newRow("flag: text TRUE") << FieldKind::Flag << QVariant("TRUE") << T(ReportValue::Type::Boolean)
                                         << "true";
        QTest::newRow("flag: text 0") << FieldKind::Flag << QVariant("0") << T(ReportValue::Type::Boolean) << "false";
        QTest::newRow("flag: integer") << FieldKind::Flag << QVariant(2) << T(ReportValue::Type::Boolean) << "true";
    }
    void fieldKindsTypeTheValues()
    {
        QFETCH(FieldKind, kind);
        QFETCH(QVariant, value);
        QFETCH(int, type);
        QFETCH(QString, text);
        DataSetRegistry registry;
        registry.addRows("Rows", {{"F", "Unkinded"}, {kind}, {{value, value}}});
        const ReportDataSet *rows = registry.dataSet("rows");
        QVERIFY(rows);
        const ReportValue typed = rows->row(0).at(0);
        QCOMPARE(int(typed.type()), type);
        const QVariant shown = typed.toVariant();
        QCOMPARE(shown.typeId() == QMetaType::QDateTime ? shown.toDateTime().toString("yyyy-MM-dd'T'HH:mm:ss")
                                                        : shown.toString(),
                 text);
        // A field without a kind reads as the caller typed it.
        QCOMPARE(rows->row(0).at(1), ReportValue::fromVariant(value));
    }

    // A bound reader is called when a report first uses its name, once.
    void readersAreCalledOnce()
    {
        DataSetRegistry registry;
        int calls = 0;
        registry.bindReader("Rows", [&calls] {
            ++calls;
            return DataRows{{"N"}, {FieldKind::Integer}, {{1}, {2}}};
        });
        QCOMPARE(calls, 0);
        QCOMPARE(registry.dataSet("ROWS")->rowCount(), 2);
        QCOMPARE(registry.dataSet("rows")->rowCount(), 2);
        QCOMPARE(calls, 1);
    }
};

QTEST_GUILESS_MAIN(tst_ReportEngine)
#include "tst_reportengine.moc"

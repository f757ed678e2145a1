// The four report templates built into the program: that they stay inside the template format,
// and what they print over the program's data.
#include "ProgramOnDatabase.h"

#include "quelt/DbLookupCombo.h"
#include "quelt/QueltServices.h"
#include "quelt/TfrmDeviceReports.h"
#include "quelt/TfrmReportType.h"
#include "core/db/SqlDialect.h"
#include "core/db/TdmADOQuelt.h"
#include "report/engine/Fr3File.h"
#include "report/engine/Report.h"
#include "report/export/ExportFilter.h"
#include "core/texts/TextCatalogue.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace quelt;
using namespace quelt::test;

namespace {

// The texts a view printed on a page, in the order printed.
QStringList texts(const report::PreparedPage &page, const QString &view)
{
    QStringList list;
    for (const report::PreparedItem &item : page.items) {
        if (item.kind == report::PreparedItem::Kind::Text && item.source == view)
            list << item.text;
    }
    return list;
}

// Counts the Fill items from the given view, adding each match as 1 through bool-to-int
// conversion; the tests use it to count shaded sections.
int fills(const report::PreparedPage &page, const QString &view)
{
    int count = 0;
    for (const report::PreparedItem &item : page.items)
        count += item.kind == report::PreparedItem::Kind::Fill && item.source == view;
    return count;
}

// The program on the main window's fixture with click charges, device counters and two groups of
// Head Office: "Team" (1001, 2001) and "Pair" (1001, 1002).
struct Program
{
    ProgramOnDatabase p;
    // Refers to the reports the environment records as shown, so a test can inspect each prepared
    // report after it clicks a preview button.
    const QList<report::PreparedReport> &shown = p.env.reportsShown;

    // Starts the program on SQLite and adds the groups, click charges and counters the report
    // tests expect. It returns false if starting fails or Head Office can't be made the current
    // department.
    bool start()
    {
        if (!p.start(QStringLiteral("QSQLITE")))
            return false;
        QSqlDatabase db = p.tdb->db();
        const db::SqlDialect dialect = db::SqlDialect::forDatabase(db);
        for (const char *group : {"Team", "Pair"}) {
            const qint64 id = dialect.insertReturningKey(db, "Groups", {"Name", "DepartmentID"},
                                                         {group, p.fixture.headOffice}, "GroupID");
            // Comparing through QByteArray compares the name's contents rather than pointers, so
            // "Team" gets 2001 and "Pair" gets 1002, each beside 1001.
            for (const char *code : {"1001", QByteArray(group) == "Team" ? "2001" : "1002"})
                execSql(db,
                        "INSERT INTO GroupMembers (GroupID, AccountCode, AccountCodeDepartment) VALUES (:g, :a, :d)",
                        {{"g", id}, {"a", code}, {"d", p.fixture.headOffice}});
        }
        // The click charges and device names set here feed the TotalCost sums and device rows that
        // the report tests check.
        execSql(db,
                "UPDATE Machines SET ClickChargeBW = '0.0125', ClickChargeColour = '0.0850', DeviceName = 'Reception' "
                "WHERE SerialNumber = '35012345'");
        execSql(db,
                "UPDATE Machines SET ClickChargeBW = '0.0150', ClickChargeColour = '0.0500', DeviceName = 'Print room' "
                "WHERE SerialNumber = '35054321'");
        // Only 35012345 gets counters. Its black-and-white ones are 100+300+1+7+9+10 = 427 and its
        // colour ones are 20+40+5+6+2+3+4+8 = 88, which deviceReportPage expects; 35054321 prints
        // zeros.
        execSql(
            db,
            "UPDATE MachineClicks SET CumulativePrintsBW = 100, CumulativePrintsColour = 20, CumulativeCopiesBW = 300, "
            "CumulativeCopiesColour = 40, CumulativeCopiesTwoColour = 5, CumulativeCopiesSingleColour = 6, "
            "CumulativeFilingPrintsBW = 1, CumulativeFilingPrintsColour = 2, CumulativeFilingPrintsTwoColour = 3, "
            "CumulativeFilingPrintsSingleColour = 4, CumulativeOtherPrintsBW = 7, CumulativeOtherPrintsColour = 8, "
            "CumulativeFaxPrint = 9, CumulativeIFaxPrint = 10 WHERE SerialNumber = '35012345'");
        // The rows were written through plain SQL, so the data module's tables are refreshed
        // before any form reads them.
        p.dm->atblGroups->refresh();
        p.dm->atblMachines->refresh();
        return p.dm->setCurrentDepartment(p.fixture.headOffice);
    }
};

} // namespace

class tst_ReportTemplates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templatesLoad_data();
    void templatesLoad();
    void accountReportPages();
    void singleAccountReport();
    void groupReportPages();
    void groupsOfTwoDepartmentsStayApart();
    void deviceReportPage();
};

// Each row names a built-in template and gives the name of its first variable, which carries a
// leading space. It also gives the count of variables after that first one, the single data set
// and the left margin. Device totals differs in all three: LocaliseStrings, 17 variables and a 5
// mm margin.
void tst_ReportTemplates::templatesLoad_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("variables");
    QTest::addColumn<QString>("dataLink");
    QTest::addColumn<double>("margin");

    QTest::newRow("accounts") << "frxAccounts"
                              << " LanguageStrings" << 24 << "frxDBDataset2" << 10.0;
    QTest::newRow("machines") << "frxMachines"
                              << " LanguageStrings" << 24 << "frxDBDataset3" << 10.0;
    QTest::newRow("groups") << "frxGroups"
                            << " LanguageStrings" << 24 << "frxDBDataset1" << 10.0;
    QTest::newRow("device totals") << "frxDeviceTotals"
                                   << " LocaliseStrings" << 17 << "frxDBDataset1" << 5.0;
}

void tst_ReportTemplates::templatesLoad()
{
    QFETCH(QString, file);
    QFETCH(QString, category);
    QFETCH(int, variables);
    QFETCH(QString, dataLink);
    QFETCH(double, margin);

    // The template is read from Qt resources; "skipped" lists what the loader couldn't keep, and
    // it must be empty for the template to stay within the format.
    const report::Fr3File::Loaded loaded = report::Fr3File::load(":/reports/" + file + ".fr3");
    QVERIFY2(loaded.skipped.isEmpty(), qPrintable(loaded.warning()));
    const report::ReportTemplate &t = loaded.report;
    QCOMPARE(t.variables.first().name, category);
    // The first variable names the category and is counted in the list, hence the added 1.
    QCOMPARE(t.variables.size(), variables + 1);
    QCOMPARE(t.dataSetNames, QStringList{dataLink});
    QCOMPARE(t.pages.size(), size_t(1));
    const report::ReportPage &page = *t.pages.front();
    // Each template is one landscape page of 297 x 210.
    QCOMPARE(page.pageSize(), QSizeF(297, 210));
    QCOMPARE(page.margins.left(), margin);
    QCOMPARE(page.font.family, "Tahoma");
    QCOMPARE(page.findBand("MasterData1")->dataSetName, dataLink);
    // No built-in band is kept together: a section may run over many pages.
    for (const auto &band : page.bands)
        QVERIFY2(!band->keepTogether, qPrintable(band->name));
    // Only the grouped templates have GroupHeader2, and the else branch checks that device totals
    // is the one without it. The inner group is a drill-down that still prints its footer and
    // reprints on each new page. The outer group starts a new page and isn't reprinted.
    if (const report::ReportBand *inner = t.findBand("GroupHeader2")) {
        QVERIFY(inner->drillDown);
        QVERIFY(inner->showFooterIfDrillDown);
        QVERIFY(inner->reprintOnNewPage);
        QVERIFY(t.findBand("GroupHeader1")->startNewPage);
        QVERIFY(!t.findBand("GroupHeader1")->reprintOnNewPage);
        QVERIFY(page.findBand("MasterData1")->keepFooter);
    } else {
        QCOMPARE(file, "frxDeviceTotals");
    }
}

void tst_ReportTemplates::accountReportPages()
{
    Program program;
    QVERIFY(program.start());
    TfrmReportType form(*program.p.dm, program.p.env.services);
    // Multi-account report over every department, previewed once.
    form.rbMultiReport->click();
    form.cbAllDepartments->setChecked(true);
    form.btnPreview->click();
    // On failure the message lists every text the form showed.
    QVERIFY2(program.p.env.messages.shown.isEmpty(), qPrintable(program.p.env.messages.texts().join('|')));
    QCOMPARE(program.shown.size(), 1);
    const report::PreparedReport &r = program.shown.first();
    QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join('|')));

    // Head Office, then Branch on a page of its own; the title and department name on the first only.
    QCOMPARE(r.pages.size(), 2);
    QCOMPARE(r.pages[0].orientation, QPageLayout::Landscape);
    QCOMPARE(texts(r.pages[0], "TitleText"), QStringList{"Account Report"});
    QCOMPARE(texts(r.pages[0], "DepartmentName"), QStringList{"Head Office"});
    QVERIFY(texts(r.pages[1], "TitleText").isEmpty());
    for (int page = 0; page < 2; ++page) {
        QCOMPARE(texts(r.pages[page], "PageNumber"), QStringList{QString::number(page + 1)});
        QCOMPARE(texts(r.pages[page], "PageOf"), QStringList{"of"});
        QCOMPARE(texts(r.pages[page], "PageCount"), QStringList{"2"});
        QCOMPARE(texts(r.pages[page], "PrintDate").size(), 1);
    }

    // Sections closed: no rows, but every section's totals over all its rows.
    QVERIFY(texts(r.pages[0], "RowCumulativeTotalBW").isEmpty());
    // Head Office's three account sections sum to 1740, 640 and 75, and their outer total is 1740
    // + 640 + 75 = 2455.
    QCOMPARE(texts(r.pages[0], "InnerSumCumulativeTotalBW"), QStringList({"1740", "640", "75"}));
    QCOMPARE(texts(r.pages[0], "OuterSumCumulativeTotalBW"), QStringList{"2455"});
    QCOMPARE(texts(r.pages[1], "InnerSumCumulativeTotalBW"), QStringList{"5"});
    // Money is summed exactly and rounded half away from zero when printed: 1520 x 0.0125 + 310 x 0.085
    // + 220 x 0.015 + 95 x 0.05 = 53.40; 640 x 0.0125 + 12 x 0.085 = 9.02; 75 x 0.015 = 1.125; in all 63.545.
    const QStringList cost = texts(r.pages[0], "InnerSumTotalCost") + texts(r.pages[0], "OuterSumTotalCost");
    // Three inner sums come first, then the outer one. endsWith ignores the currency sign, and
    // 1.125 and 63.545 round up to 1.13 and 63.55.
    QCOMPARE(cost.size(), 4);
    QVERIFY2(cost[0].endsWith("53.40") && cost[1].endsWith("9.02") && cost[2].endsWith("1.13")
                 && cost[3].endsWith("63.55"),
             qPrintable(cost.join('|')));
    // The first section of each department is shaded, then every other one.
    QCOMPARE(fills(r.pages[0], "Shading"), 2);
    // Head Office's three sections shade the first and third, giving 2; Branch's single section is
    // its first, so it is shaded.
    QCOMPARE(fills(r.pages[1], "Shading"), 1);
}

void tst_ReportTemplates::singleAccountReport()
{
    Program program;
    QVERIFY(program.start());
    // A title holding a quote prints as it stands.
    const int language = 9;
    QFile file(program.p.env.programFolder() + TextCatalogue::languageFileName(language));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("225\tRapport d'un compte\n");
    file.close();
    TextCatalogue::instance().loadForProgramFolder(program.p.env.programFolder(), language);
    TfrmReportType form(*program.p.dm, program.p.env.services);
    // A single account is chosen, so its section prints open with one row per device.
    form.dblcbAccountCode->setKeyValue("1001");
    form.btnPreview->click();
    QCOMPARE(program.shown.size(), 1);
    const report::PreparedPage &page = program.shown.first().pages.first();
    QCOMPARE(texts(page, "TitleText"), QStringList{"Rapport d'un compte"});

    // Open: one row per device, the date last billed formatted; the second device was never billed
    // and prints no date.
    QCOMPARE(texts(page, "RowDeviceName"), QStringList({"Reception", "Print room"}));
    QCOMPARE(texts(page, "RowCumulativeTotalBW"), QStringList({"1520", "220"}));
    // Only Reception has a date last billed, so one date prints for two device rows.
    QCOMPARE(texts(page, "RowBillingAmountDate"), QStringList{"01 Feb 2024"});
    QCOMPARE(texts(page, "InnerSumCumulativeTotalBW"), QStringList{"1740"});
}

void tst_ReportTemplates::groupReportPages()
{
    Program program;
    QVERIFY(program.start());
    TfrmReportType form(*program.p.dm, program.p.env.services);
    // Group report over account codes: one page per group, with "Pair" printed before "Team".
    form.rbGroup->click();
    form.rbMultiReport->click();
    form.rbByAccountCode->click();
    form.btnPreview->click();
    QCOMPARE(program.shown.size(), 1);
    const report::PreparedReport &r = program.shown.first();

    // 1001 stands under both groups, each group on its own page.
    QCOMPARE(r.pages.size(), 2);
    QCOMPARE(texts(r.pages[0], "GroupNameText"), QStringList{"Pair"});
    QCOMPARE(texts(r.pages[1], "GroupNameText"), QStringList{"Team"});
    QCOMPARE(texts(r.pages[0], "InnerSumCumulativeTotalBW"), QStringList({"1740", "640"}));
    QCOMPARE(texts(r.pages[1], "InnerSumCumulativeTotalBW"), QStringList({"1740", "75"}));
    // Team holds 1001 and 2001, so its total is 1740 + 75 = 1815.
    QCOMPARE(texts(r.pages[1], "OuterSumCumulativeTotalBW"), QStringList{"1815"});
    QCOMPARE(texts(r.pages[0], "OuterTotalsLabel"), QStringList{"Group Totals"});
}

// "Team" and the code 1001 in Head Office and in Branch: three sections, each of its own department.
void tst_ReportTemplates::groupsOfTwoDepartmentsStayApart()
{
    Program program;
    QVERIFY(program.start());
    QSqlDatabase db = program.p.tdb->db();
    const int branch = program.p.fixture.branch;
    const db::SqlDialect dialect = db::SqlDialect::forDatabase(db);
    // Adds a second group named "Team" in Branch, whose only member is Branch's 1001.
    const qint64 id = dialect.insertReturningKey(db, "Groups", {"Name", "DepartmentID"}, {"Team", branch}, "GroupID");
    execSql(db, "INSERT INTO GroupMembers (GroupID, AccountCode, AccountCodeDepartment) VALUES (:g, '1001', :d)",
            {{"g", id}, {"d", branch}});
    TfrmReportType form(*program.p.dm, program.p.env.services);
    form.rbGroup->click();
    form.rbMultiReport->click();
    form.cbAllDepartments->setChecked(true);
    form.rbByAccountCode->click();
    form.btnPreview->click();
    QCOMPARE(program.shown.size(), 1);
    const report::PreparedReport &r = program.shown.first();
    QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join('|')));

    // For each page with a group heading, builds "group/department:inner sums=outer sum"; pages
    // without a group name are skipped.
    QStringList sections;
    for (const report::PreparedPage &page : r.pages) {
        const QStringList group = texts(page, "GroupNameText");
        if (group.isEmpty())
            continue;
        sections << group.join(',') + '/' + texts(page, "GroupDepartmentText").join(',') + ':'
                + texts(page, "InnerSumCumulativeTotalBW").join(',') + '='
                + texts(page, "OuterSumCumulativeTotalBW").join(',');
    }
    // Pair in Head Office gives 1740 + 640 = 2380. Branch's Team counts only Branch's 1001, which
    // gives 5.
    QCOMPARE(sections,
             QStringList({"Pair/Head Office:1740,640=2380", "Team/Head Office:1740,75=1815", "Team/Branch:5=5"}));
}

void tst_ReportTemplates::deviceReportPage()
{
    Program program;
    QVERIFY(program.start());
    TfrmDeviceReports form(*program.p.dm, program.p.env.services);
    form.btnPreview->click();
    QCOMPARE(program.shown.size(), 1);
    const report::PreparedReport &r = program.shown.first();
    QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join('|')));
    QCOMPARE(r.pages.size(), 1);
    const report::PreparedPage &page = r.pages.first();

    QCOMPARE(texts(page, "TitleText"), QStringList{"Device Totals"});
    // Both devices print, in serial-number order.
    QCOMPARE(texts(page, "RowSerialNumber"), QStringList({"35012345", "35054321"}));
    // Black-and-white: prints, copies, filing, other, fax and internet fax; colour: the eight others.
    QCOMPARE(texts(page, "RowTotalBW"), QStringList({"427", "0"}));
    QCOMPARE(texts(page, "RowTotalColour"), QStringList({"88", "0"}));
    QCOMPARE(texts(page, "RowDeviceTotal"), QStringList({"515", "0"}));
    QCOMPARE(texts(page, "PageOf"), QStringList{"of"});
    QCOMPARE(texts(page, "PageCount"), QStringList{"1"});

    // In the tabular exports a heading stands in its values' column, though it starts off it: the
    // model's by 1 mm to the right, the total's by 2 mm and the single colour's by 1 mm to the left.
    QTemporaryDir dir;
    // The report is exported to CSV and read back to compare heading columns with value columns.
    const QString path = dir.filePath("devices.csv");
    report::ExportFilters::find("csv")->write(r, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QStringList> lines;
    // Drops the byte-order mark, splits lines on CRLF, strips each line's outer quotes and splits
    // it on quoted semicolons, so every field is read as a quoted cell.
    for (const QString &line :
         QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split("\r\n", Qt::SkipEmptyParts))
        lines << line.mid(1, line.size() - 2).split("\";\"");
    // The line holding the first device's serial number supplies that device's cells.
    const QStringList firstDevice = *std::find_if(lines.cbegin(), lines.cend(),
                                                  [](const QStringList &cells) { return cells.contains("35012345"); });
    // For each pair of heading view and value view, finds the line that holds the heading text and
    // takes its column index. The first device's cell in that column must equal the value's
    // printed text.
    for (const auto &[heading, value] :
         {std::pair{"Memo1", "RowModelName"}, {"Memo4", "RowDeviceTotal"}, {"Memo17", "Memo23"}}) {
        const QString title = texts(page, heading).value(0);
        const auto line = std::find_if(lines.cbegin(), lines.cend(),
                                       [&](const QStringList &cells) { return cells.contains(title); });
        QVERIFY2(line != lines.cend(), qPrintable(title));
        QCOMPARE(firstDevice.value(int(line->indexOf(title))), texts(page, value).value(0));
    }
}

// QTEST_MAIN builds a full application object, which the forms under test need for their widgets.
QTEST_MAIN(tst_ReportTemplates)
#include "tst_reporttemplates.moc"

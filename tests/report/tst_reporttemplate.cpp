// The template model as a value: a copy holds every field of the original and nothing shared with
// it, and == tells a template from one that differs in any single field.

#include "report/engine/ReportTemplate.h"

#include <QTest>

#include <functional>

using namespace quelt::report;

using Change = std::function<void(ReportTemplate &)>;
// Lets QTest data columns and QFETCH carry each row's change as a std::function.
Q_DECLARE_METATYPE(Change)

namespace {

// The first view of the first band of the first page. The template must have at least one of each,
// as the one from everyFieldSet does.
ReportView &view(ReportTemplate &t)
{
    return *t.pages.front()->bands.front()->views.front();
}

// The first band of the first page, under the same precondition.
ReportBand &band(ReportTemplate &t)
{
    return *t.pages.front()->bands.front();
}

// A template with every field away from its default.
ReportTemplate everyFieldSet()
{
    ReportTemplate t;
    t.name = "Report1";
    t.variables = {{" Texts", {}}, {"Title", "'Clicks'"}};
    t.dataSetNames = {"Machine Clicks"};
    t.scriptText = "begin end.";
    ReportPage *page = t.addPage("Page1");
    page->paperSize = {148, 210};
    page->orientation = QPageLayout::Landscape;
    page->margins = {5, 6, 7, 8};
    page->font = {"Tahoma", 9, true, true, true, true, ReportColor::system(8)};
    ReportBand *b = page->addBand(BandType::GroupHeader, "GroupHeader1");
    b->top = 12;
    b->height = 7;
    b->font.family = "Courier New";
    b->parentFont = false;
    b->dataSetName = "Machine Clicks";
    b->condition = "<Machine Clicks.\"SerialNumber\">";
    // The chained assignment sets all four flags to true. Each of them has its own row in the data
    // table that turns it back off.
    b->startNewPage = b->drillDown = b->expandDrillDown = b->showFooterIfDrillDown = true;
    b->reprintOnNewPage = b->keepTogether = b->keepFooter = true;
    // The view goes into the band whose fields were set above, so view() and band() in the rows
    // reach these very objects.
    ReportView *v = b->addView(ReportView::Kind::Rectangle, "Memo1");
    v->geometry = {1, 2, 30, 4};
    v->text = "[Page#]";
    v->font.pointSize = 12;
    v->parentFont = false;
    v->alignment = Qt::AlignRight | Qt::AlignBottom;
    v->wordWrap = false;
    v->displayFormat = {DisplayFormat::Kind::Numeric, "%2.2f", ","};
    v->highlightCondition = "1 = 1";
    v->highlightFill = ReportColor::rgb(Qt::yellow);
    v->highlightFontColor = ReportColor::rgb(Qt::red);
    v->fill = ReportColor::rgb(Qt::green);
    v->frameLines = FrameAll;
    v->frameWidth = 2;
    v->frameColor = ReportColor::system(3);
    // Each kept element holds a text and a position. One row clears the data-set list, and another
    // moves the variable element's position from 1 to 0.
    t.keptDataSetElements = {{"<frxDBDataset/>", 0}};
    t.keptVariableElements = {{"<Note/>", 1}};
    // This view is placed straight into the page's overlay rather than through addView. Its
    // bandsBefore of 1 is what the "place among the bands" row sets back to 0.
    ReportView *onPage = page->overlay.emplace_back(std::make_unique<ReportView>()).get();
    onPage->kind = ReportView::Kind::Kept;
    onPage->name = "PageBarCode";
    onPage->bandsBefore = 1;
    return t;
}

} // namespace

class tst_ReportTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row changes exactly one field of the template from everyFieldSet, or adds one view.
    // Together they show that == notices every field and that a copy shares none of them with its
    // original.
    void copiesAreEqualAndIndependent_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("report name") << Change([](ReportTemplate &t) { t.name = "Other"; });
        QTest::newRow("variable") << Change([](ReportTemplate &t) { t.variables.last().expression = "'x'"; });
        QTest::newRow("data set") << Change([](ReportTemplate &t) { t.dataSetNames.clear(); });
        QTest::newRow("script") << Change([](ReportTemplate &t) { t.scriptText.clear(); });
        QTest::newRow("page name") << Change([](ReportTemplate &t) { t.pages.front()->name = "P"; });
        QTest::newRow("paper") << Change([](ReportTemplate &t) { t.pages.front()->paperSize = {210, 297}; });
        QTest::newRow("orientation") << Change(
            [](ReportTemplate &t) { t.pages.front()->orientation = QPageLayout::Portrait; });
        QTest::newRow("margins") << Change([](ReportTemplate &t) { t.pages.front()->margins.setTop(9); });
        QTest::newRow("page font colour") << Change([](ReportTemplate &t) { t.pages.front()->font.color = {}; });
        QTest::newRow("page font strike") << Change([](ReportTemplate &t) { t.pages.front()->font.strikeOut = false; });
        QTest::newRow("band name") << Change([](ReportTemplate &t) { band(t).name = "B"; });
        QTest::newRow("band type") << Change([](ReportTemplate &t) { band(t).type = BandType::GroupFooter; });
        QTest::newRow("band top") << Change([](ReportTemplate &t) { band(t).top = 1; });
        QTest::newRow("band height") << Change([](ReportTemplate &t) { band(t).height = 1; });
        QTest::newRow("band font") << Change([](ReportTemplate &t) { band(t).font.family = "Arial"; });
        QTest::newRow("band parent font") << Change([](ReportTemplate &t) { band(t).parentFont = true; });
        QTest::newRow("band data set") << Change([](ReportTemplate &t) { band(t).dataSetName.clear(); });
        QTest::newRow("condition") << Change([](ReportTemplate &t) { band(t).condition.clear(); });
        QTest::newRow("new page") << Change([](ReportTemplate &t) { band(t).startNewPage = false; });
        QTest::newRow("drill-down") << Change([](ReportTemplate &t) { band(t).drillDown = false; });
        QTest::newRow("expand") << Change([](ReportTemplate &t) { band(t).expandDrillDown = false; });
        QTest::newRow("footer") << Change([](ReportTemplate &t) { band(t).showFooterIfDrillDown = false; });
        QTest::newRow("reprint") << Change([](ReportTemplate &t) { band(t).reprintOnNewPage = false; });
        QTest::newRow("keep together") << Change([](ReportTemplate &t) { band(t).keepTogether = false; });
        QTest::newRow("keep footer") << Change([](ReportTemplate &t) { band(t).keepFooter = false; });
        // Adds a second view rather than changing one, so == must compare the number of views as
        // well.
        QTest::newRow("view added") << Change(
            [](ReportTemplate &t) { band(t).addView(ReportView::Kind::Line, "Line1"); });
        QTest::newRow("view name") << Change([](ReportTemplate &t) { view(t).name = "V"; });
        QTest::newRow("view kind") << Change([](ReportTemplate &t) { view(t).kind = ReportView::Kind::Text; });
        QTest::newRow("geometry") << Change([](ReportTemplate &t) { view(t).geometry.moveLeft(3); });
        QTest::newRow("text") << Change([](ReportTemplate &t) { view(t).text.clear(); });
        QTest::newRow("view font") << Change([](ReportTemplate &t) { view(t).font.pointSize = 10; });
        QTest::newRow("view parent font") << Change([](ReportTemplate &t) { view(t).parentFont = true; });
        QTest::newRow("alignment") << Change([](ReportTemplate &t) { view(t).alignment = Qt::AlignLeft; });
        QTest::newRow("word wrap") << Change([](ReportTemplate &t) { view(t).wordWrap = true; });
        QTest::newRow("format kind") << Change(
            [](ReportTemplate &t) { view(t).displayFormat.kind = DisplayFormat::Kind::Text; });
        QTest::newRow("format") << Change([](ReportTemplate &t) { view(t).displayFormat.formatString = "%d"; });
        QTest::newRow("decimal separator")
            << Change([](ReportTemplate &t) { view(t).displayFormat.decimalSeparator.clear(); });
        QTest::newRow("highlight") << Change([](ReportTemplate &t) { view(t).highlightCondition.clear(); });
        // Assigning {} replaces the colour set in everyFieldSet with ReportColor's default value.
        QTest::newRow("highlight fill") << Change([](ReportTemplate &t) { view(t).highlightFill = {}; });
        QTest::newRow("highlight font") << Change([](ReportTemplate &t) { view(t).highlightFontColor = {}; });
        QTest::newRow("fill") << Change([](ReportTemplate &t) { view(t).fill = {}; });
        QTest::newRow("frame lines") << Change([](ReportTemplate &t) { view(t).frameLines = FrameTop; });
        QTest::newRow("frame width") << Change([](ReportTemplate &t) { view(t).frameWidth = 1; });
        QTest::newRow("kept in the data sets") << Change([](ReportTemplate &t) { t.keptDataSetElements.clear(); });
        QTest::newRow("kept in the variables")
            << Change([](ReportTemplate &t) { t.keptVariableElements.first().position = 0; });
        QTest::newRow("place among the bands")
            << Change([](ReportTemplate &t) { t.pages.front()->overlay.front()->bandsBefore = 0; });
        // system(3) becomes system(4), so this row compares two system colours, not only a system
        // colour against an rgb one.
        QTest::newRow("frame colour") << Change([](ReportTemplate &t) { view(t).frameColor = ReportColor::system(4); });
    }
    void copiesAreEqualAndIndependent()
    {
        QFETCH(Change, change);
        // The original is const, so any change that reached it could only come through objects
        // shared with the copy.
        const ReportTemplate original = everyFieldSet();
        ReportTemplate copy = original;
        QVERIFY(copy == original);
        change(copy);
        QVERIFY(!(copy == original));
        // A freshly built template is a reference the test never touched; equality with it shows
        // that the change to the copy left the original as it was.
        QVERIFY(original == everyFieldSet()); // nothing shared

        // Assignment over a default-constructed template is checked apart from the copy
        // constructor, using the copy that has already been changed.
        ReportTemplate assigned;
        assigned = copy;
        QVERIFY(assigned == copy);
    }
};

QTEST_GUILESS_MAIN(tst_ReportTemplate)
#include "tst_reporttemplate.moc"

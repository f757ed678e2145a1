// The template file: what the loader reads from hand-written .fr3 files, what it skips, what it
// refuses, and that saving and loading again prepares the same pages.

#include "ReportTestSupport.h"

#include "report/engine/Fr3File.h"
#include "report/engine/Report.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace quelt::report;
using namespace quelt::test;

// Covers Fr3File reading, writing and refusing .fr3 templates, and Report loading, saving and
// preparing them; a FixedClock makes prepared output comparable between runs.
class tst_Fr3File : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins the default QLocale to US English before any test runs, so text the code formats
    // through the default locale matches the English strings expected below.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void readsTheSubset()
    {
        // The accounts fixture stays inside the supported subset, so nothing is skipped and no
        // warning is made.
        const Fr3File::Loaded loaded = Fr3File::load(reportFixture("accounts.fr3"));
        QCOMPARE(loaded.skipped, QStringList());
        QVERIFY(loaded.warning().isEmpty());
        const ReportTemplate &t = loaded.report;
        QCOMPARE(t.dataSetNames, QStringList({"Accounts"}));
        // The first variable keeps the leading space of its name as written, and such an entry is
        // a category rather than a value.
        QCOMPARE(t.variables.first().name, QStringLiteral(" LanguageStrings"));
        QVERIFY(t.variables.first().isCategory());
        // Variable values stay expression text: the title is held with its single quotes.
        QCOMPARE(t.variable("reporttitle"), std::optional<QString>("'Account Report'"));
        QVERIFY(t.scriptText.startsWith("begin"));
        QCOMPARE(t.pages.size(), size_t(1));
        const ReportPage &page = *t.pages.front();
        QCOMPARE(page.orientation, QPageLayout::Landscape);
        QCOMPARE(page.pageSize(), QSizeF(297, 210));
        QCOMPARE(page.margins, QMarginsF(10, 10, 10, 10));
        // The band width is the landscape paper width less both margins: 297 − 10 − 10 = 277 mm.
        QCOMPARE(page.bandWidth(), 277.0);
        QCOMPARE(page.bands.size(), size_t(8));

        const ReportBand *group = t.findBand("GroupHeader2");
        QVERIFY(group);
        QCOMPARE(group->type, BandType::GroupHeader);
        // The group condition is kept as raw expression text, with the field name still quoted.
        QCOMPARE(group->condition, QStringLiteral("Accounts.\"AccountCode\""));
        QVERIFY(group->drillDown && group->showFooterIfDrillDown && !group->startNewPage);
        QCOMPARE(group->height, 6.0);
        QVERIFY(t.findBand("GroupHeader1")->startNewPage);
        QCOMPARE(t.findBand("MasterData1")->dataSetName, QStringLiteral("Accounts"));

        // findObject returns the base type; the static_cast relies on these names being views in
        // the fixture.
        const auto *title = static_cast<const ReportView *>(t.findObject("mmTitle"));
        QCOMPARE(title->kind, ReportView::Kind::Text);
        QCOMPARE(title->font.family, QStringLiteral("Tahoma"));
        QCOMPARE(title->font.pointSize, 16.0);
        QVERIFY(title->font.bold && !title->font.italic);
        QCOMPARE(title->alignment, Qt::AlignHCenter | Qt::AlignTop);
        // The title spans the whole band width of 277 mm from the band's origin.
        QCOMPARE(title->geometry, QRectF(0, 0, 277, 8));
        const auto *head = static_cast<const ReportView *>(t.findObject("mmHeadDevice"));
        QVERIFY(head->font.bold && head->font.italic);
        QCOMPARE(head->font.pointSize, 9.0);
        const auto *rule = static_cast<const ReportView *>(t.findObject("lnTitle"));
        QCOMPARE(rule->kind, ReportView::Kind::Line);
        QCOMPARE(rule->frameWidth, 3.0);
        QCOMPARE(rule->geometry.top(), 9.0);
        const auto *shade = static_cast<const ReportView *>(t.findObject("mmShade"));
        // The highlight condition is kept exactly as written, spacing included, and its fill is
        // compared through toQColor.
        QCOMPARE(shade->highlightCondition, QStringLiteral("<Line> Mod 2= 1"));
        QCOMPARE(shade->highlightFill.toQColor(), QColor(0xE4, 0xE4, 0xE4));
        const auto *billed = static_cast<const ReportView *>(t.findObject("mmBilled"));
        // The display format keeps the file's own pattern string unchanged.
        QCOMPARE(billed->displayFormat, (DisplayFormat{DisplayFormat::Kind::DateTime, "dd mmm yyyy"}));
        QVERIFY(!t.findObject("NoSuchObject"));
    }

    void storedColours_data()
    {
        // Each row gives the integer as stored in the file, the colour it paints as, and the
        // integer written back.
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QColor>("painted");
        QTest::addColumn<qint64>("written");
        // Stored 0x0000FF paints as pure red, so the low byte of the stored value is the red
        // channel.
        QTest::newRow("blue-green-red order") << qint64(0x0000FF) << QColor(255, 0, 0) << qint64(0x0000FF);
        QTest::newRow("light grey") << qint64(15000804) << QColor(0xE4, 0xE4, 0xE4) << qint64(15000804);
        QTest::newRow("scroll bar, new form") << qint64(-16777216) << QColor(0xC8, 0xC8, 0xC8) << qint64(-16777216);
        // Two stored forms give the same colour, but writing gives the new form -16777216; this is
        // the one row whose written value differs from its stored one.
        QTest::newRow("scroll bar, old form") << qint64(-2147483648LL) << QColor(0xC8, 0xC8, 0xC8) << qint64(-16777216);
        QTest::newRow("window text") << qint64(-16777208) << QColor(Qt::black) << qint64(-16777208);
        // This stored value means no colour: it paints as an invalid QColor yet still writes back
        // unchanged.
        QTest::newRow("none") << qint64(536870911) << QColor() << qint64(536870911);
    }
    void storedColours()
    {
        QFETCH(qint64, stored);
        QFETCH(QColor, painted);
        QFETCH(qint64, written);
        // fromStored and toStored round-trip each row except the old scroll bar form, which is
        // normalised.
        const ReportColor colour = ReportColor::fromStored(stored);
        QCOMPARE(colour.toQColor(), painted);
        QCOMPARE(colour.toStored(), written);
    }

    void skipsWhatItDoesNotHoldAndNeverRunsTheScript()
    {
        // Each skipped entry names a type, a type.attribute, or a type.attribute=value, and the
        // list is compared in this order.
        const Fr3File::Loaded loaded = Fr3File::load(reportFixture("unsupported.fr3"));
        QCOMPARE(loaded.skipped,
                 QStringList({"TfrxADOQuery", "TfrxMasterData.OnBeforePrint", "TfrxMemoView.Rotation",
                              "TfrxPictureView", "TfrxShapeView.Shape=skEllipse", "TfrxChild", "TfrxDialogPage"}));
        // The warning names the skipped types so the user can see what the template used beyond
        // the subset.
        QVERIFY(loaded.warning().contains("TfrxPictureView"));
        // The script is loaded as text even though it calls DeleteFile; the prepare below shows
        // only data reaching the page.
        QVERIFY(loaded.report.scriptText.contains("DeleteFile"));
        // What is inside the subset is kept: the memo (unrotated) and the shape as a rectangle.
        QVERIFY(loaded.report.findObject("mmSerial"));
        QVERIFY(loaded.report.findObject("Shape1"));
        // The picture, though skipped, is held as a Kept view so it can be written back.
        QCOMPARE(static_cast<const ReportView *>(loaded.report.findObject("Picture1"))->kind, ReportView::Kind::Kept);

        FixedClock clock;
        Report report(clock);
        QVERIFY(report.loadFromFile(reportFixture("unsupported.fr3")));
        // Report::loadWarnings carries the loader's single combined warning.
        QCOMPARE(report.loadWarnings(), QStringList({loaded.warning()}));
        // The fixture's band reads the data set "Machines"; with two rows registered, page one
        // shows exactly their values and nothing else.
        report.dataSets().addRows("Machines", {"SerialNumber"}, {{"X1"}, {"X2"}});
        const PreparedReport &pages = report.prepare();
        QCOMPARE(pageTexts(pages.pages.at(0)), QStringList({"X1", "X2"}));
    }

    // What the model does not hold is kept: an edited template writes back every element it does
    // not know as it stood, among the same siblings, and every attribute it does not know.
    void keepsWhatItDoesNotHold()
    {
        QFile file(reportFixture("kept.fr3"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The source is kept as text so each unknown element can be cut out of it verbatim and
        // searched for in the written output.
        const QString source = QString::fromUtf8(file.readAll());
        Fr3File::Loaded loaded = Fr3File::read(source.toUtf8());
        QVERIFY(loaded.warning().contains("TfrxBarCodeView"));
        auto *edited = static_cast<ReportView *>(loaded.report.findObject("mmEdit"));
        QVERIFY(edited);
        // Editing one modelled memo shows that writing goes through the model and does not just
        // echo the input.
        edited->text = "After";
        const auto *barCode = static_cast<const ReportView *>(loaded.report.findObject("BarCode1"));
        QVERIFY(barCode);
        QCOMPARE(barCode->kind, ReportView::Kind::Kept);
        QCOMPARE(barCode->keptType, QStringLiteral("TfrxBarCodeView"));
        QCOMPARE(barCode->geometry.left(), 34.395833); // on the micrometre grid

        const QString written = QString::fromUtf8(Fr3File::write(loaded.report));
        // Each unknown element whole, and where it stood: after the same modelled sibling.
        const QList<std::pair<const char *, const char *>> elements{{"<TfrxDataPage ", "</TfrxDataPage>"},
                                                                    {"<TfrxBarCodeView Name=\"PageBarCode\"", "/>"},
                                                                    {"<TfrxBarCodeView Name=\"BarCode1\"", "/>"},
                                                                    {"<TfrxRichView ", "</TfrxRichView>"},
                                                                    {"<TfrxChild ", "/>"},
                                                                    {"<TfrxDialogPage ", "/>"}};
        // order holds the extracted elements in list order so the position checks below can index
        // them.
        QStringList order;
        for (const auto &[start, end] : elements) {
            // Each element runs from its start tag to the end of the first terminator after it;
            // with "/>" that is the first self-closing end, so only childless elements use that
            // terminator here.
            const qsizetype from = source.indexOf(QLatin1String(start));
            // Length is the terminator's index plus its length minus the start: start at 100 and
            // "/>" at 140 give 42 characters.
            const QString element
                = source.mid(from, source.indexOf(QLatin1String(end), from) + qsizetype(strlen(end)) - from);
            QVERIFY2(written.contains(element), qPrintable(element));
            order << element;
        }
        // The data page stays before the data set list, the page-level barcode before the first
        // band, and inside the band each unknown view stays between the same modelled neighbours:
        // mmSerial, BarCode1, mmEdit, the rich view, Shape1.
        QVERIFY(written.indexOf(order[0]) < written.indexOf("<Datasets"));
        QVERIFY(written.indexOf(order[1]) < written.indexOf("<TfrxMasterData"));
        QVERIFY(written.indexOf("Name=\"mmSerial\"") < written.indexOf(order[2]));
        QVERIFY(written.indexOf(order[2]) < written.indexOf("Name=\"mmEdit\""));
        QVERIFY(written.indexOf("Name=\"mmEdit\"") < written.indexOf(order[3]));
        QVERIFY(written.indexOf(order[3]) < written.indexOf("Name=\"Shape1\""));
        // The unknown child band follows the master band's end, and the dialog page follows the
        // report page.
        QVERIFY(written.indexOf("</TfrxMasterData>") < written.indexOf(order[4]));
        QVERIFY(written.indexOf("</TfrxReportPage>") < written.indexOf(order[5]));
        // Attributes of modelled elements the model does not hold, and the shape it cannot draw.
        for (const char *attribute :
             {"OnStartReport=\"frxReportOnStartReport\"", "ReportOptions.Author=\"Wang\"",
              "OnBeforePrint=\"Page1OnBeforePrint\"", "OnBeforePrint=\"MasterData1OnBeforePrint\"",
              "DataSet=\"dsMachines\"", "Rotation=\"90\"", "DataField=\"SerialNumber\"", "Shape=\"skEllipse\""})
            QVERIFY2(written.contains(QLatin1String(attribute)), attribute);
        // The edited memo text is the one model change that must show in the output.
        QVERIFY(written.contains("Text=\"After\""));

        // Loaded again, it holds the same, warns the same and writes the same.
        const Fr3File::Loaded again = Fr3File::read(written.toUtf8());
        // A second round trip gives the same skipped list and the same text, so writing is stable
        // after the first pass.
        QCOMPARE(again.skipped, loaded.skipped);
        QCOMPARE(QString::fromUtf8(Fr3File::write(again.report)), written);
    }

    // A moved, resized or renamed object the model does not hold changes only those attributes, on
    // a band or on the page itself.
    void keptObjectsMoveAndRename_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // before and after either wrap the check box in a band, or leave it directly on the page
        // ahead of the band.
        QTest::newRow("on a band") << QByteArray(R"(<TfrxMasterData Name="B" Height="40">)")
                                   << QByteArray("</TfrxMasterData>");
        QTest::newRow("on the page") << QByteArray() << QByteArray(R"(<TfrxMasterData Name="B" Height="40"/>)");
    }
    void keptObjectsMoveAndRename()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        // The check box is unknown to the model and has a single-quoted Left and a child element,
        // so the expected output shows which parts stay untouched.
        const QByteArray xml = R"(<TfrxReport><TfrxReportPage Name="P">)" + before
            + R"(<TfrxCheckBoxView Name="Check1" Left='10' Top="20" Height="30" Checked="True"><X/></TfrxCheckBoxView>)"
            + after + R"(</TfrxReportPage></TfrxReport>)";
        Fr3File::Loaded loaded = Fr3File::read(xml);
        auto *check = static_cast<ReportView *>(loaded.report.findObject("Check1"));
        QVERIFY(check);
        // Top moves to 10 mm and the width becomes 5 mm; Left and Height are not changed and must
        // stay as written.
        check->geometry.moveTop(10);
        check->geometry.setWidth(5);
        // The new name holds a double quote, which must be escaped as &quot; in the attribute and
        // read back as the same name.
        check->name = "Check\"2";
        const QString written = QString::fromUtf8(Fr3File::write(loaded.report));
        // Top changes in place; Width was absent so it is appended after the existing attributes.
        // Values are in file units of 96 per inch: 10 mm × 96 / 25.4 = 37.795…, printed with 17
        // significant digits.
        const QString expected
            = QStringLiteral(
                  R"(<TfrxCheckBoxView Name="Check&quot;2" Left='10' Top="%1" Height="30" Checked="True" Width="%2"><X/></TfrxCheckBoxView>)")
                  .arg(QString::number(10 * (96 / 25.4), 'g', 17), QString::number(5 * (96 / 25.4), 'g', 17));
        QVERIFY2(written.contains(expected), qPrintable(written));
        // Reading the written text finds the object again by its unescaped new name.
        const Fr3File::Loaded again = Fr3File::read(written.toUtf8());
        QVERIFY(again.report.findObject("Check\"2"));
        // Where it stood among the bands.
        QCOMPARE(written.indexOf(expected) < written.indexOf("<TfrxMasterData"), before.isEmpty());
    }

    // The lists of data sets and variables keep what is no item, where it stood among the items.
    void keepsWhatListsHoldBesideTheirItems_data()
    {
        // Each row gives the list XML, the non-item element expected back, and text that must come
        // before and after it in the output.
        QTest::addColumn<QByteArray>("lists");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("between data sets") << QByteArray(
            R"(<Datasets><item DataSetName="A"/><Custom Name='x'><y/></Custom><item DataSetName="B"/></Datasets>)")
                                           << R"(<Custom Name='x'><y/></Custom>)"
                                           << R"(DataSetName="A")"
                                           << R"(DataSetName="B")";
        // The only data set item has no DataSetName, so no data set is held, yet the custom
        // element must still be written inside the list.
        QTest::newRow("without an item held")
            << QByteArray(R"(<Datasets><item DataSet="unnamed"/><Custom/></Datasets><Variables/>)") << "<Custom/>"
            << "<Datasets"
            << "</Datasets>";
        QTest::newRow("before the first variable") << QByteArray(
            R"(<Datasets/><Variables><Note Text="keep &amp; see"/><item Name="v" Value="1"/></Variables>)")
                                                   << R"(<Note Text="keep &amp; see"/>)"
                                                   << "<Variables"
                                                   << R"(Name="v")";
        // An element after the last variable must stay after it, behind a category entry and a
        // value entry.
        QTest::newRow("after the last variable")
            << QByteArray(R"(<Variables><item Name=" Texts"/><item Name="v" Value="1"/><Note>x</Note></Variables>)")
            << "<Note>x</Note>"
            << R"(Name="v")"
            << "</Variables>";
    }
    void keepsWhatListsHoldBesideTheirItems()
    {
        QFETCH(QByteArray, lists);
        QFETCH(QString, kept);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // The lists sit ahead of a single empty report page inside TfrxReport.
        const Fr3File::Loaded loaded
            = Fr3File::read("<TfrxReport>" + lists + R"(<TfrxReportPage Name="P"/></TfrxReport>)");
        const QString written = QString::fromUtf8(Fr3File::write(loaded.report));
        QVERIFY2(written.contains(kept), qPrintable(written));
        QVERIFY2(written.indexOf(before) < written.indexOf(kept), qPrintable(written));
        QVERIFY2(written.indexOf(kept) < written.indexOf(after), qPrintable(written));
        // Read and written again, the output is unchanged, so kept entries neither move nor
        // repeat.
        QCOMPARE(QString::fromUtf8(Fr3File::write(Fr3File::read(written.toUtf8()).report)), written);
    }

    // The attributes that hold sections together are read on the bands the engine honours them on,
    // written back, and named as skipped elsewhere.
    void keepingAttributes_data()
    {
        // band is one band element; the three flags are expected on it; skipped names the
        // attributes that band type does not honour.
        QTest::addColumn<QByteArray>("band");
        QTest::addColumn<bool>("reprint");
        QTest::addColumn<bool>("together");
        QTest::addColumn<bool>("keepFooter");
        QTest::addColumn<QStringList>("skipped");
        QTest::newRow("group header") << QByteArray(R"(<TfrxGroupHeader Name="B" ReprintOnNewPage="True" )"
                                                    R"(KeepTogether="True"/>)")
                                      << true << true << false << QStringList();
        QTest::newRow("group header, off") << QByteArray(R"(<TfrxGroupHeader Name="B" ReprintOnNewPage="False" )"
                                                         R"(KeepTogether="False"/>)")
                                           << false << false << false << QStringList();
        // A data band honours KeepFooter but not KeepTogether, which is reported as skipped.
        QTest::newRow("data band") << QByteArray(R"(<TfrxMasterData Name="B" KeepFooter="True" KeepTogether="True"/>)")
                                   << false << false << true << QStringList({"TfrxMasterData.KeepTogether"});
        // A group footer honours neither attribute, so every flag stays false and both are named
        // as skipped.
        QTest::newRow("group footer")
            << QByteArray(R"(<TfrxGroupFooter Name="B" ReprintOnNewPage="True" KeepFooter="True"/>)") << false << false
            << false << QStringList({"TfrxGroupFooter.ReprintOnNewPage", "TfrxGroupFooter.KeepFooter"});
    }
    void keepingAttributes()
    {
        QFETCH(QByteArray, band);
        QFETCH(bool, reprint);
        QFETCH(bool, together);
        QFETCH(bool, keepFooter);
        QFETCH(QStringList, skipped);
        const QByteArray xml = "<TfrxReport><TfrxReportPage Name=\"P\">" + band + "</TfrxReportPage></TfrxReport>";
        Fr3File::Loaded loaded = Fr3File::read(xml);
        QCOMPARE(loaded.skipped, skipped);
        // Pass one checks the freshly read band, pass two the band after a write and read; each
        // pass also checks that a copy carries the three flags.
        for (int pass = 0; pass < 2; ++pass) {
            const ReportBand *b = loaded.report.findBand("B");
            QVERIFY(b);
            QCOMPARE(b->reprintOnNewPage, reprint);
            QCOMPARE(b->keepTogether, together);
            QCOMPARE(b->keepFooter, keepFooter);
            const ReportBand copy = *b;
            QCOMPARE(copy.reprintOnNewPage, reprint);
            QCOMPARE(copy.keepTogether, together);
            QCOMPARE(copy.keepFooter, keepFooter);
            // Written back as they were, and so named again.
            loaded = Fr3File::read(Fr3File::write(loaded.report));
            QCOMPARE(loaded.skipped, skipped);
        }
    }

    void refusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // Reads a fixture as raw bytes, or gives an empty array when it cannot be opened.
        auto fixture = [](const char *name) {
            QFile f(reportFixture(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QTest::newRow("cut short") << fixture("corrupt.fr3") << "not well-formed";
        // A file with a document type definition must fail with a message naming it.
        QTest::newRow("external entity") << fixture("entities.fr3") << "document type definition";
        QTest::newRow("not a report") << QByteArray("<html><body/></html>") << "no report template";
        QTest::newRow("empty") << QByteArray() << "not well-formed";
        // A numeric attribute that does not parse must fail with "no number".
        QTest::newRow("bad number") << QByteArray(
            "<TfrxReport><TfrxReportPage><TfrxMasterData Height=\"x\"/></TfrxReportPage></TfrxReport>")
                                    << "no number";
        // Values no printer can print: refused with the object and the value named.
        auto page = [](const char *attributes, const char *bands = "") {
            // Builds a report whose one page, Page1, carries the given attributes and band XML.
            return QByteArray("<TfrxReport><TfrxReportPage Name=\"Page1\" ") + attributes + ">" + bands
                + "</TfrxReportPage></TfrxReport>";
        };
        // Wraps a memo named Memo1 in a master band 20 units high on that page.
        auto memo = [&](const char *attributes) {
            return page("",
                        QByteArray("<TfrxMasterData Name=\"MasterData1\" Height=\"20\"><TfrxMemoView Name=\"Memo1\" ")
                            + attributes + "/></TfrxMasterData>");
        };
        QTest::newRow("paper too small") << page("PaperWidth=\"5\"") << "Page1: the paper size 5 mm";
        QTest::newRow("paper of 1e300") << page("PaperHeight=\"1e300\"") << "Page1: the paper size 1e+300 mm";
        QTest::newRow("paper of zero") << page("PaperWidth=\"0\"") << "Page1: the paper size 0 mm";
        QTest::newRow("negative margin") << page("LeftMargin=\"-1\"") << "Page1: the margin -1 mm";
        QTest::newRow("margins leave no room")
            << page("LeftMargin=\"100\" RightMargin=\"105\"") << "Page1: the margins leave less";
        // Positions are in units of 1/96 inch, turned into millimetres by 25.4 / 96 = 0.264583
        // before the check, so 1e300 is reported as 2.64583e+299 mm.
        QTest::newRow("position of 1e300") << memo("Left=\"1e300\"") << "Memo1: Left = 2.64583e+299 mm";
        QTest::newRow("negative position of 1e300") << memo("Top=\"-1e300\"") << "Memo1: Top = -2.64583e+299 mm";
        // 20000 units × 0.264583 = 5291.67 mm, past the limit the row name gives.
        QTest::newRow("width beyond 5 m") << memo("Width=\"20000\"") << "Memo1: Width = 5291.67 mm";
        // NaN is refused as well as out-of-range values.
        QTest::newRow("position not a number") << memo("Height=\"nan\"") << "Memo1: Height = nan mm";
        QTest::newRow("band beyond 5 m") << page("", "<TfrxMasterData Name=\"MasterData1\" Height=\"1e9\"/>")
                                         << "MasterData1: Height";
        // A font height in pixels becomes a size in points by 72/96: 2147483648 × 0.75 =
        // 1610612736, printed as 1.61061e+09.
        QTest::newRow("font height of int min")
            << memo("Font.Height=\"-2147483648\"") << "Memo1: the font size 1.61061e+09";
        QTest::newRow("font size zero") << memo("Font.Size=\"0\"") << "Memo1: the font size 0";
        QTest::newRow("page font size") << page("Font.Size=\"1000\"") << "Page1: the font size 1000";
        // Heights of 600 and 400 units are 158.75 and 105.833 mm; the message implies 277 mm of
        // printable height, leaving 277 − 158.75 − 105.833 = 12.4167 mm, while the master band's
        // 56.69 units are 15 mm.
        QTest::newRow("header and footer fill the page")
            << page(
                   "",
                   "<TfrxPageHeader Name=\"PageHeader1\" Height=\"600\"/><TfrxPageFooter Name=\"PageFooter1\" Height=\"400\"/>"
                   "<TfrxMasterData Name=\"MasterData1\" Height=\"56.6929133858268\"/>")
            << "Page1: the page header PageHeader1 (158.75 mm) and the page footer PageFooter1 (105.833 mm) leave 12.4167 mm, less "
               "than the band MasterData1 needs (15 mm)";
    }
    void refusesBadFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        // Each row must throw TemplateFileError from read; the message only has to contain the
        // reason.
        try {
            Fr3File::read(content);
            QFAIL("read without an error");
        } catch (const TemplateFileError &e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
    }

    // A FIFO would block the reader for ever, a directory reads as nothing: neither is opened.
    void refusesWhatIsNoRegularFile()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath("pipe.fr3");
        // mkfifo returns 0 on success; mode 0600 gives the owner read and write.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Both the FIFO and the directory itself are given to load, and each must fail with the
        // same message.
        for (const QString &path : {fifo, dir.path()}) {
            try {
                Fr3File::load(path);
                QFAIL("loaded");
            } catch (const TemplateFileError &e) {
                QVERIFY2(e.message().contains("no regular file"), qPrintable(e.message()));
            }
        }
    }

    void refusesOversizedFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.fr3");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script attribute alone holds MaxFileSize bytes, so with the tags around it the file
        // exceeds the limit by their length.
        file.write("<TfrxReport ScriptText.Text=\"");
        file.write(QByteArray(Fr3File::MaxFileSize, 'x'));
        file.write("\"/>");
        file.close();
        QVERIFY_THROWS_EXCEPTION(TemplateFileError, Fr3File::load(path));
    }

    void missingFileLeavesAnEmptyReport()
    {
        FixedClock clock;
        Report report(clock);
        // A good load first, so the failed load below has a template to clear.
        QVERIFY(report.loadFromFile(reportFixture("accounts.fr3")));
        // A missing file returns false instead of throwing and leaves an empty template, unlike
        // the thrown failures in the next test, which keep the previous one.
        QVERIFY(!report.loadFromFile(reportFixture("no-such-file.fr3")));
        QVERIFY(report.reportTemplate().pages.empty());
        QVERIFY(report.reportTemplate().variables.isEmpty());
        // Preparing an empty template yields no pages.
        QCOMPARE(report.prepare().pages.size(), 0);
    }

    // A reading the user cancels halfway leaves the report with the template and warnings it had;
    // one that fails leaves it so too.
    void cancelledOrFailedLoadLeavesTheReportAsItWas()
    {
        FixedClock clock;
        Report report(clock);
        // The starting state has warnings, so keeping them can be told apart from clearing them.
        QVERIFY(report.loadFromFile(reportFixture("unsupported.fr3")));
        const ReportTemplate before = report.reportTemplate();
        const QStringList warnings = report.loadWarnings();
        QVERIFY(!warnings.isEmpty());

        QList<int> steps;
        // Cancels at the first step at or past 500, which throws ReportCancelled out of
        // loadFromFile.
        ScriptedProgress progress(steps, 500);
        QVERIFY_THROWS_EXCEPTION(ReportCancelled, report.loadFromFile(reportFixture("accounts.fr3"), &progress));
        // Progress was begun and advanced before the cancel.
        QVERIFY(progressMoved(steps));
        QVERIFY(report.reportTemplate() == before);
        QCOMPARE(report.loadWarnings(), warnings);

        // A corrupt file throws without any progress sink and again leaves the template untouched.
        QVERIFY_THROWS_EXCEPTION(TemplateFileError, report.loadFromFile(reportFixture("corrupt.fr3")));
        QVERIFY(report.reportTemplate() == before);

        // Reuses steps, which begin clears; this sink never cancels.
        ScriptedProgress whole(steps);
        QVERIFY(report.loadFromFile(reportFixture("accounts.fr3"), &whole));
        // A full load ends on step ProgressMeter::Steps.
        QCOMPARE(steps.last(), ProgressMeter::Steps);
        // The accounts fixture gives no warnings, so the old ones are replaced by none.
        QVERIFY(report.loadWarnings().isEmpty());
    }

    void savedTemplatesPrepareTheSamePages()
    {
        FixedClock clock;
        Report original(clock);
        original.loadFromFile(reportFixture("accounts.fr3"));
        // A changed drill-down flag and a variable holding an apostrophe make saving write
        // non-default state and quoted text.
        original.reportTemplate().findBand("GroupHeader2")->expandDrillDown = true;
        original.setTextVariable("Extra", "it's");
        QTemporaryDir dir;
        const QString path = dir.filePath("saved.fr3");
        original.saveToFile(path);

        Report reloaded(clock);
        QVERIFY(reloaded.loadFromFile(path));
        QCOMPARE(reloaded.loadWarnings(), QStringList());
        QCOMPARE(reloaded.reportTemplate().variables, original.reportTemplate().variables);
        QCOMPARE(reloaded.reportTemplate().scriptText, original.reportTemplate().scriptText);
        // Equal write outputs show the saved file reads back to the same template as the original.
        QCOMPARE(Fr3File::write(reloaded.reportTemplate()), Fr3File::write(original.reportTemplate()));

        // billed is left unset, so addAccounts passes null dates.
        const QList<AccountRow> rows{{"Sales", "A1", "Printer", 3, 0.5}, {"Admin", "B1", "Fax", 4, 0.25}};
        addAccounts(original, rows);
        addAccounts(reloaded, rows);
        const PreparedReport &a = original.prepare();
        const PreparedReport &b = reloaded.prepare();
        // Pages, fonts, and each item's text, rect, colour, alignment, font and pen width must
        // match one to one in the same order.
        QCOMPARE(b.pages.size(), a.pages.size());
        QCOMPARE(b.fonts, a.fonts);
        for (int p = 0; p < a.pages.size(); ++p) {
            QCOMPARE(b.pages.at(p).items.size(), a.pages.at(p).items.size());
            for (int i = 0; i < a.pages.at(p).items.size(); ++i) {
                const PreparedItem &x = a.pages.at(p).items.at(i), &y = b.pages.at(p).items.at(i);
                QCOMPARE(y.text, x.text);
                QCOMPARE(y.rect, x.rect);
                QCOMPARE(y.color, x.color);
                QCOMPARE(y.alignment, x.alignment);
                QCOMPARE(y.font, x.font);
                QCOMPARE(y.penWidth, x.penWidth);
            }
        }
    }
};

// Runs without a GUI application; the moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_GUILESS_MAIN(tst_Fr3File)
#include "tst_fr3file.moc"

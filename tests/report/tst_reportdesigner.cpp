#include "ReportTestSupport.h"

#include "report/engine/Fr3File.h"
#include "report/engine/Fr3Writer.h"
#include "report/widgets/DesignerCanvas.h"
#include "report/widgets/DesignerDataSource.h"
#include "report/widgets/DesignerDataTree.h"
#include "report/widgets/DesignerDocument.h"
#include "report/widgets/DesignerHost.h"
#include "report/widgets/DesignerItems.h"
#include "report/widgets/ReportDesigner.h"
#include "report/widgets/DesignerPropertyPanel.h"

#include "core/texts/TextCatalogue.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QComboBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quelt;
using namespace quelt::report;
using namespace quelt::test;

namespace {

// Two data sets of fixed rows.
class FixedData : public DesignerDataSource
{
public:
    QStringList dataSetNames() const override { return {"Machines", "Account Codes"}; }
    QStringList fields(const QString &dataSet) const override
    {
        return dataSet == QLatin1String("Machines") ? QStringList{"SerialNumber", "ModelName"}
                                                    : QStringList{"AccountCode", "UserName"};
    }
    void bind(DataSetRegistry &registry) const override
    {
        ++binds;
        registry.addRows(QStringLiteral("Machines"), fields(QStringLiteral("Machines")),
                         {{"35012345", "MX-3570N"}, {"35054321", "MX-4070N"}, {"27000111", "AR-M207"}});
        registry.addRows(QStringLiteral("Account Codes"), fields(QStringLiteral("Account Codes")), {{"1001", "Alice"}});
    }
    mutable int binds = 0;
};

class ScriptedDesignerHost : public DesignerHost
{
public:
    QString openFileName(QWidget *) override { return openName; }
    QString saveFileName(QWidget *, const QString &) override { return saveName; }
    SaveAnswer askSaveChanges(QWidget *, const QString &name) override
    {
        asked << name;
        return answer;
    }
    bool pageSetup(QWidget *, ReportPage &page) override
    {
        page.orientation = QPageLayout::Landscape;
        page.margins = QMarginsF(15, 12, 15, 12);
        return true;
    }
    void preview(QWidget *, Report &report) override { previewed = pageTexts(report.prepare().pages.value(0)); }
    void showError(QWidget *, const QString &message) override { errors << message; }

    QString openName;
    QString saveName;
    SaveAnswer answer = SaveAnswer::Cancel;
    QStringList asked;
    QStringList errors;
    QStringList previewed;
};

// Every item of every page as one line, for comparing prepared reports.
QStringList dump(const PreparedReport &prepared)
{
    QStringList lines;
    for (const PreparedPage &page : prepared.pages) {
        lines << QStringLiteral("page %1x%2").arg(page.size.width()).arg(page.size.height());
        for (const PreparedItem &item : page.items) {
            const ReportFont &font = prepared.fonts.value(item.font);
            lines << QStringLiteral("%1 %2,%3 %4x%5 %6 %7 %8 %9 %10")
                         .arg(int(item.kind))
                         .arg(item.rect.x())
                         .arg(item.rect.y())
                         .arg(item.rect.width())
                         .arg(item.rect.height())
                         .arg(item.text)
                         .arg(item.color, 0, 16)
                         .arg(item.alignment)
                         .arg(font.family)
                         .arg(font.pointSize);
        }
    }
    return lines;
}

void dropExpression(DesignerCanvas *canvas, const QString &bandName, QPointF mm, const QString &expression)
{
    QMimeData mime;
    mime.setData(DesignerCanvas::expressionMimeType(), expression.toUtf8());
    const QPoint at = canvas->viewportPoint(bandName, mm);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas->viewport(), &drop);
}

// Presses the left button at one point of the canvas, moves to the other and lets go.
void dragOnCanvas(DesignerCanvas *canvas, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
{
    QWidget *viewport = canvas->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, modifiers, from);
    for (const QPoint at : {(from + to) / 2, to}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, to);
}

void turnWheel(DesignerCanvas *canvas, QPoint at, int angle, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent wheel(QPointF(at), canvas->viewport()->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, angle),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas->viewport(), &wheel);
}

// A shown designer on an empty report.
struct ShownDesigner
{
    ShownDesigner()
        : designer(report, data, host)
    {
        designer.resize(1200, 900);
        designer.show();
    }
    bool shown() { return QTest::qWaitForWindowExposed(&designer); }

    FixedClock clock;
    Report report{clock};
    FixedData data;
    ScriptedDesignerHost host;
    ReportDesigner designer;
};

// A shown designer on a report title of 10 mm with one text and a master data band of 20 mm.
struct TwoBandDesigner
{
    TwoBandDesigner()
        : designer(report, data, host)
    {
        DesignerDocument &doc = designer.document();
        doc.addBand(BandType::ReportTitle);
        doc.addBand(BandType::MasterData);
        doc.setBandHeight(QStringLiteral("MasterData1"), 20);
        doc.addView(ReportView::Kind::Text, QStringLiteral("ReportTitle1"), QRectF(5, 2, 35, 5),
                    QStringLiteral("Title"));
        doc.select({});
        designer.resize(1200, 900);
        designer.show();
    }
    bool shown() { return QTest::qWaitForWindowExposed(&designer); }
    // The template as a file would hold it, read back.
    ReportTemplate saved()
    {
        host.saveName = dir.filePath(QStringLiteral("saved.fr3"));
        if (!designer.saveAs())
            return {};
        return Fr3File::load(designer.fileName()).report;
    }

    QTemporaryDir dir;
    FixedClock clock;
    Report report{clock};
    FixedData data;
    ScriptedDesignerHost host;
    ReportDesigner designer;
};

// A shown designer that opened a copy of the template with objects the engine does not print;
// `original` is the file as it was.
struct KeptDesigner : ShownDesigner
{
    bool opened()
    {
        path = dir.filePath(QStringLiteral("kept.fr3"));
        QFile source(reportFixture(QStringLiteral("kept.fr3")));
        if (!shown() || !source.open(QIODevice::ReadOnly) || !QFile::copy(source.fileName(), path))
            return false;
        original = QString::fromUtf8(source.readAll());
        host.openName = path;
        designer.actOpen->trigger();
        return true;
    }

    QTemporaryDir dir;
    QString path;
    QString original;
};

ReportView *view(Report &report, const QString &name)
{
    ReportObject *object = report.reportTemplate().findObject(name);
    return object && object->objectType() == ObjectType::View ? static_cast<ReportView *>(object) : nullptr;
}

} // namespace

class tst_ReportDesigner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty report opens on A4 portrait with 10 mm margins and Arial 10, and that page is not a change.
    void newReportDefaults()
    {
        FixedClock clock;
        Report report(clock);
        FixedData data;
        ScriptedDesignerHost host;
        ReportDesigner designer(report, data, host);
        QCOMPARE(report.reportTemplate().pages.size(), size_t(1));
        const ReportPage &page = *report.reportTemplate().pages.front();
        QCOMPARE(page.pageSize(), QSizeF(210, 297));
        QCOMPARE(page.margins, QMarginsF(10, 10, 10, 10));
        QCOMPARE(page.font.family, QStringLiteral("Arial"));
        QCOMPARE(page.font.pointSize, 10.0);
        QVERIFY(designer.document().undoStack()->isClean());
        // The data tree lists the data sets with their columns and the system variables.
        QVERIFY(designer.tree->itemFor(QStringLiteral("[Machines.\"ModelName\"]")));
        QVERIFY(designer.tree->itemFor(QStringLiteral("[Account Codes.\"UserName\"]")));
        QVERIFY(designer.tree->itemFor(QStringLiteral("[Page#]")));
    }

    // Bands, dropped fields, mouse and keys: the template follows, and the preview prints the rows.
    void buildByMouseAndKeyboard()
    {
        ShownDesigner shown;
        QVERIFY(shown.shown());
        Report &report = shown.report;
        ScriptedDesignerHost &host = shown.host;
        ReportDesigner &designer = shown.designer;
        DesignerDocument &doc = designer.document();

        designer.actInsertBand.at(3)->trigger(); // master data
        designer.actInsertBand.at(0)->trigger(); // report title: goes above it
        const std::vector<ReportBand *> bands = report.reportTemplate().pages.front()->orderedBands();
        QCOMPARE(bands.size(), size_t(2));
        QCOMPARE(bands.at(0)->name, QStringLiteral("ReportTitle1"));
        QCOMPARE(bands.at(1)->name, QStringLiteral("MasterData1"));
        report.reportTemplate().findBand(QStringLiteral("MasterData1"))->dataSetName = QStringLiteral("Machines");
        doc.reset();

        dropExpression(designer.canvas, QStringLiteral("MasterData1"), {5.3, 0.4},
                       QStringLiteral("[Machines.\"SerialNumber\"]"));
        dropExpression(designer.canvas, QStringLiteral("MasterData1"), {60, 0.2},
                       QStringLiteral("[Machines.\"ModelName\"]"));
        ReportBand *master = report.reportTemplate().findBand(QStringLiteral("MasterData1"));
        QCOMPARE(master->views.size(), size_t(2));
        QCOMPARE(master->views.at(0)->text, QStringLiteral("[Machines.\"SerialNumber\"]"));
        QCOMPARE(master->views.at(0)->geometry.topLeft(), QPointF(5, 0)); // on the millimetre grid
        QCOMPARE(doc.selection(), QStringList{"Memo2"});

        // A click selects; the arrow keys move by a millimetre, Shift resizes.
        QTest::mouseClick(designer.canvas->viewport(), Qt::LeftButton, {},
                          designer.canvas->viewportPoint(QStringLiteral("MasterData1"), {10, 2.5}));
        QCOMPARE(doc.selection(), QStringList{"Memo1"});
        QTest::keyClick(designer.canvas, Qt::Key_Right);
        QTest::keyClick(designer.canvas, Qt::Key_Right);
        QTest::keyClick(designer.canvas, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(view(report, "Memo1")->geometry, QRectF(7, 0, 35, 6));

        // Dragging with the mouse snaps to whole millimetres.
        const QPoint from = designer.canvas->viewportPoint(QStringLiteral("MasterData1"), {20, 2.5});
        const QPoint to = designer.canvas->viewportPoint(QStringLiteral("MasterData1"), {23.4, 2.5});
        dragOnCanvas(designer.canvas, from, to);
        QCOMPARE(view(report, "Memo1")->geometry, QRectF(10, 0, 35, 6));

        // Undo walks back through the move, the resize and the key moves; redo forward again.
        designer.actUndo->trigger();
        QCOMPARE(view(report, "Memo1")->geometry, QRectF(7, 0, 35, 6));
        designer.actUndo->trigger();
        QCOMPARE(view(report, "Memo1")->geometry, QRectF(7, 0, 35, 5));
        designer.actRedo->trigger();
        designer.actRedo->trigger();
        QCOMPARE(view(report, "Memo1")->geometry, QRectF(10, 0, 35, 6));

        // Copy and paste make a new object beside the first; delete removes it, undo brings it back.
        doc.select({"Memo1"});
        designer.actCopy->trigger();
        designer.actPaste->trigger();
        QCOMPARE(doc.selection(), QStringList{"Memo3"});
        QCOMPARE(view(report, "Memo3")->geometry, QRectF(12, 2, 35, 6));
        QCOMPARE(view(report, "Memo3")->text, view(report, "Memo1")->text);
        QTest::keyClick(designer.canvas, Qt::Key_Delete);
        QVERIFY(!view(report, "Memo3"));
        designer.actUndo->trigger();
        QVERIFY(view(report, "Memo3"));
        doc.select({"Memo3"});
        designer.actDelete->trigger();
        QVERIFY(!view(report, "Memo3"));

        designer.actPreview->trigger();
        QCOMPARE(host.previewed, (QStringList{"35012345", "MX-3570N", "35054321", "MX-4070N", "27000111", "AR-M207"}));
        QCOMPARE(shown.data.binds, 1);
    }

    // The canvas opens fitting the page's width; Ctrl and the wheel or the keys zoom in steps, the
    // wheel around the point under the mouse; "Fit page width" fits again, also as the window grows.
    void zoom()
    {
        TwoBandDesigner fixture;
        QVERIFY(fixture.shown());
        ReportDesigner &designer = fixture.designer;
        DesignerCanvas *canvas = designer.canvas;
        const auto paperPixels = [canvas] { return 210 * canvas->zoom() * DesignerCanvas::ScreenPixelsPerMm; };
        QVERIFY(canvas->fitsPageWidth());
        QCOMPARE(canvas->horizontalScrollBar()->maximum(), 0); // nothing to scroll sideways
        QVERIFY(paperPixels() <= canvas->viewport()->width());
        QVERIFY(paperPixels() > 0.9 * canvas->viewport()->width());
        QCOMPARE(designer.cbZoom->currentData().toInt(), 0);

        const double fitted = canvas->zoom();
        const QPoint at = canvas->viewportPoint(QStringLiteral("MasterData1"), {170, 10});
        const QPointF held = canvas->mapToScene(at);
        turnWheel(canvas, at, 60, Qt::ControlModifier); // half a notch: nothing yet
        QCOMPARE(canvas->zoom(), fitted);
        turnWheel(canvas, at, 60, Qt::ControlModifier);
        QVERIFY(!canvas->fitsPageWidth());
        const QList<int> &steps = DesignerCanvas::zoomPercentages();
        // The next step up; one within half a percent counts as reached.
        const int next = *std::find_if(steps.begin(), steps.end(), [&](int step) { return step > fitted * 100 + 0.5; });
        QCOMPARE(canvas->zoom(), next / 100.0);
        QCOMPARE(designer.cbZoom->currentText(), QStringLiteral("%1%").arg(next));
        QVERIFY(QLineF(canvas->mapToScene(at), held).length() < 0.5); // millimetres
        while (canvas->zoom() < 1.5)
            turnWheel(canvas, at, 120, Qt::ControlModifier);
        QCOMPARE(canvas->zoom(), 1.5);
        QVERIFY(canvas->horizontalScrollBar()->maximum() > 0);
        QVERIFY(QLineF(canvas->mapToScene(at), held).length() < 0.5);
        const int scrolled = canvas->verticalScrollBar()->value();
        turnWheel(canvas, at, -120, Qt::NoModifier); // without Ctrl the wheel scrolls
        QCOMPARE(canvas->zoom(), 1.5);
        QVERIFY(canvas->verticalScrollBar()->value() > scrolled);

        designer.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&designer));
        QTest::keyClick(canvas, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(canvas->zoom(), 1.25);
        QTest::keyClick(canvas, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(canvas->zoom(), 1.5);
        for (int i = 0; i < 12; ++i)
            designer.actZoomOut->trigger();
        QCOMPARE(canvas->zoom(), DesignerCanvas::MinZoom);

        designer.actFitPageWidth->trigger();
        QVERIFY(canvas->fitsPageWidth());
        QCOMPARE(canvas->zoom(), fitted);
        designer.resize(1500, 900);
        QTRY_VERIFY(canvas->zoom() > fitted);
        QCOMPARE(canvas->horizontalScrollBar()->maximum(), 0); // nothing to scroll sideways
        QCOMPARE(designer.cbZoom->currentData().toInt(), 0);
    }

    // Dragging a band's lower edge sets its height on the grid, never below nothing, and moves the
    // bands under it; each drag is one undo step, and the file keeps the height.
    void bandHeightByDraggingItsEdge_data()
    {
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("height");
        QTest::newRow("taller, snapped") << 17.4 << 17.0;
        QTest::newRow("shorter") << 4.0 << 4.0;
        QTest::newRow("above its top") << -3.0 << 0.0;
    }
    void bandHeightByDraggingItsEdge()
    {
        QFETCH(double, to);
        QFETCH(double, height);
        TwoBandDesigner fixture;
        QVERIFY(fixture.shown());
        DesignerCanvas *canvas = fixture.designer.canvas;
        canvas->setZoom(2); // room between the pixels for the snapping to show
        const double masterTop = canvas->bandItem(QStringLiteral("MasterData1"))->scenePos().y();

        dragOnCanvas(canvas, canvas->viewportPoint(QStringLiteral("ReportTitle1"), {100, 10}),
                     canvas->viewportPoint(QStringLiteral("ReportTitle1"), {100, to}));
        ReportTemplate &t = fixture.report.reportTemplate();
        QCOMPARE(t.findBand(QStringLiteral("ReportTitle1"))->height, height);
        QCOMPARE(canvas->bandItem(QStringLiteral("MasterData1"))->scenePos().y(), masterTop + height - 10);
        QVERIFY(t.findBand(QStringLiteral("MasterData1"))->top
                > t.findBand(QStringLiteral("ReportTitle1"))->top + height);
        QVERIFY(t.findObject(QStringLiteral("Memo1"))); // the text over the edge stays

        fixture.designer.actUndo->trigger();
        QCOMPARE(t.findBand(QStringLiteral("ReportTitle1"))->height, 10.0);
        QCOMPARE(canvas->bandItem(QStringLiteral("MasterData1"))->scenePos().y(), masterTop);
        fixture.designer.actRedo->trigger();
        QCOMPARE(fixture.saved().findBand(QStringLiteral("ReportTitle1"))->height, height);
    }

    // A drag from a band's empty space or from beside the bands selects the objects the rubber band
    // touches, Shift adding them to the selection; a click there selects the band or nothing; a drag
    // from an object still moves it. Points are millimetres of the title (0..10 mm, its text at 5..40
    // x 2..7) and of the master data band below it (0..20 mm).
    void rubberBandSelects_data()
    {
        QTest::addColumn<QString>("fromBand");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QString>("toBand");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("moved");
        const QString title = QStringLiteral("ReportTitle1"), master = QStringLiteral("MasterData1");
        QTest::newRow("around a text on its band")
            << master << QPointF(2, 1) << master << QPointF(45, 9) << false << QStringList{"Memo2"} << QString();
        QTest::newRow("touching a corner")
            << master << QPointF(30, 12) << master << QPointF(36, 6) << false << QStringList{"Memo2"} << QString();
        QTest::newRow("across a rule without height")
            << master << QPointF(60, 6) << master << QPointF(70, 14) << false << QStringList{"Line1"} << QString();
        QTest::newRow("from the margin over two bands") << title << QPointF(-6, 1) << master << QPointF(20, 4) << false
                                                        << QStringList{"Memo1", "Memo2"} << QString();
        QTest::newRow("from the caption strip")
            << master << QPointF(95, -2) << master << QPointF(130, 18) << false << QStringList{"Shape1"} << QString();
        QTest::newRow("shift adds") << master << QPointF(2, 1) << master << QPointF(45, 9) << true
                                    << QStringList{"Memo2", "Shape1"} << QString();
        QTest::newRow("nothing touched") << master << QPointF(140, 2) << master << QPointF(180, 18) << false
                                         << QStringList{} << QString();
        QTest::newRow("a click on the band") << master << QPointF(150, 10) << master << QPointF(150, 10) << false
                                             << QStringList{"MasterData1"} << QString();
        QTest::newRow("a click beside the bands")
            << title << QPointF(-6, 5) << title << QPointF(-6, 5) << false << QStringList{} << QString();
        QTest::newRow("a drag from a text moves it") << master << QPointF(10, 4) << master << QPointF(30, 4) << false
                                                     << QStringList{"Memo2"} << QStringLiteral("Memo2");
    }
    void rubberBandSelects()
    {
        QFETCH(QString, fromBand);
        QFETCH(QPointF, from);
        QFETCH(QString, toBand);
        QFETCH(QPointF, to);
        QFETCH(bool, shift);
        QFETCH(QStringList, selected);
        QFETCH(QString, moved);
        TwoBandDesigner d;
        QVERIFY(d.shown());
        DesignerDocument &doc = d.designer.document();
        const QString master = QStringLiteral("MasterData1");
        doc.addView(ReportView::Kind::Text, master, QRectF(5, 2, 30, 5), QStringLiteral("Row"));
        doc.addView(ReportView::Kind::Line, master, QRectF(50, 10, 40, 0));
        doc.addView(ReportView::Kind::Rectangle, master, QRectF(100, 5, 20, 10));
        doc.select({QStringLiteral("Shape1")});
        DesignerCanvas *canvas = d.designer.canvas;
        canvas->setZoom(2);
        const ReportTemplate before = d.report.reportTemplate();

        dragOnCanvas(canvas, canvas->viewportPoint(fromBand, from), canvas->viewportPoint(toBand, to),
                     shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(doc.selection(), selected);
        QVERIFY(!canvas->viewport()->findChild<QWidget *>(QStringLiteral("DesignerRubberBand"))->isVisible());
        for (const QString name : {"Memo1", "Memo2", "Line1", "Shape1"}) {
            const bool same
                = view(d.report, name)->geometry == static_cast<ReportView *>(before.findObject(name))->geometry;
            QVERIFY2(same == (name != moved), qPrintable(name));
        }
    }

    // Where a selected text's corner sits on the band's edge, its handle resizes the text, all of it.
    void handleOnTheBandEdgeResizesTheText()
    {
        TwoBandDesigner fixture;
        QVERIFY(fixture.shown());
        DesignerCanvas *canvas = fixture.designer.canvas;
        canvas->setZoom(2);
        DesignerDocument &doc = fixture.designer.document();
        doc.addView(ReportView::Kind::Text, QStringLiteral("MasterData1"), QRectF(5, 15, 35, 5),
                    QStringLiteral("Total"));
        const QString master = QStringLiteral("MasterData1");
        dragOnCanvas(canvas, canvas->viewportPoint(master, {40.6, 20.6}), canvas->viewportPoint(master, {45.6, 18.6}));
        QCOMPARE(view(fixture.report, doc.selection().value(0))->geometry, QRectF(5, 15, 41, 4));
        QCOMPARE(fixture.report.reportTemplate().findBand(master)->height, 20.0);
    }

    // An object dragged into another band moves into it where it was put on the page; one whose
    // corner lands in the gap between bands stays in its own. One undo step puts it back.
    void objectDraggedBetweenBands_data()
    {
        QTest::addColumn<QPointF>("by");
        QTest::addColumn<QString>("band");
        QTest::addColumn<QRectF>("geometry");
        // The title is at 15..25 mm on the page, the master data at 30..50; the text at 5, 2 in the title.
        QTest::newRow("into the band below") << QPointF(3, 20) << "MasterData1" << QRectF(8, 7, 35, 5);
        QTest::newRow("to the master's top") << QPointF(0, 13) << "MasterData1" << QRectF(5, 0, 35, 5);
        QTest::newRow("corner in the gap") << QPointF(0, 11) << "ReportTitle1" << QRectF(5, 13, 35, 5);
        QTest::newRow("within its band") << QPointF(10, 1) << "ReportTitle1" << QRectF(15, 3, 35, 5);
    }
    void objectDraggedBetweenBands()
    {
        QFETCH(QPointF, by);
        QFETCH(QString, band);
        QFETCH(QRectF, geometry);
        TwoBandDesigner fixture;
        QVERIFY(fixture.shown());
        DesignerCanvas *canvas = fixture.designer.canvas;
        canvas->setZoom(2);
        const QPointF grip(20, 4);
        dragOnCanvas(canvas, canvas->viewportPoint(QStringLiteral("ReportTitle1"), grip),
                     canvas->viewportPoint(QStringLiteral("ReportTitle1"), grip + by));

        ReportTemplate &t = fixture.report.reportTemplate();
        const auto holder = [](const ReportTemplate &tpl, const QString &name) -> QString {
            for (const auto &b : tpl.pages.front()->bands) {
                if (b->findView(name))
                    return b->name;
            }
            return {};
        };
        QCOMPARE(holder(t, "Memo1"), band);
        QCOMPARE(view(fixture.report, "Memo1")->geometry, geometry);
        QCOMPARE(canvas->viewItem(QStringLiteral("Memo1"))->parentItem(), canvas->bandItem(band));
        QCOMPARE(fixture.designer.document().selection(), QStringList{"Memo1"});

        fixture.designer.actUndo->trigger();
        QCOMPARE(holder(t, "Memo1"), QStringLiteral("ReportTitle1"));
        QCOMPARE(view(fixture.report, "Memo1")->geometry, QRectF(5, 2, 35, 5));
        fixture.designer.actRedo->trigger();
        const ReportTemplate saved = fixture.saved();
        QCOMPARE(holder(saved, "Memo1"), band);
        QCOMPARE(static_cast<ReportView *>(saved.findObject(QStringLiteral("Memo1")))->geometry, geometry);
    }

    // A template built in code, saved by the designer and loaded again prepares the same pages.
    void savedTemplatePreparesTheSamePages()
    {
        QTemporaryDir dir;
        FixedClock clock;
        Report report(clock);
        FixedData data;
        ScriptedDesignerHost host;
        ReportDesigner designer(report, data, host);
        DesignerDocument &doc = designer.document();
        doc.addBand(BandType::PageHeader);
        const QString master = doc.addBand(BandType::MasterData);
        doc.addBand(BandType::PageFooter);
        doc.edit(QStringLiteral("set up"), [&](ReportTemplate &t) {
            t.findBand(master)->dataSetName = QStringLiteral("Machines");
            t.setVariable(QStringLiteral("Title"), ReportTemplate::quotedText(QStringLiteral("Devices 'all'")));
        });
        doc.addView(ReportView::Kind::Text, QStringLiteral("PageHeader1"), QRectF(0, 0, 100, 8),
                    QStringLiteral("[Title]"));
        view(report, "Memo1")->font.bold = true;
        view(report, "Memo1")->font.pointSize = 14;
        view(report, "Memo1")->parentFont = false;
        doc.addView(ReportView::Kind::Line, QStringLiteral("PageHeader1"), QRectF(0, 9, 190, 0));
        doc.addView(ReportView::Kind::Text, master, QRectF(0, 0, 40, 5), QStringLiteral("[Machines.\"SerialNumber\"]"));
        doc.addView(ReportView::Kind::Rectangle, master, QRectF(45, 0, 60, 5));
        doc.addView(ReportView::Kind::Text, master, QRectF(45, 0, 60, 5), QStringLiteral("[Machines.\"ModelName\"]"));
        view(report, "Memo3")->alignment = Qt::AlignRight | Qt::AlignVCenter;
        view(report, "Memo3")->frameLines = FrameAll;
        view(report, "Memo3")->fill = ReportColor::rgb(QColor(0xEE, 0xEE, 0xFF));
        doc.addView(ReportView::Kind::Text, QStringLiteral("PageFooter1"), QRectF(150, 0, 40, 5),
                    QStringLiteral("Page [Page#] of [TotalPages#]"));
        host.answer = DesignerHost::SaveAnswer::Save;
        host.saveName = dir.filePath(QStringLiteral("devices")); // the extension is added
        QVERIFY(designer.saveAs());
        QCOMPARE(designer.fileName(), dir.filePath(QStringLiteral("devices.fr3")));
        QVERIFY(doc.undoStack()->isClean());

        data.bind(report.dataSets());
        const QStringList designed = dump(report.prepare());
        Report reloaded(clock);
        QVERIFY(reloaded.loadFromFile(designer.fileName()));
        QVERIFY(reloaded.loadWarnings().isEmpty());
        data.bind(reloaded.dataSets());
        QCOMPARE(dump(reloaded.prepare()), designed);
        QVERIFY(designed.join('\n').contains(QStringLiteral("Devices 'all'")));
        QVERIFY(designed.join('\n').contains(QStringLiteral("Page 1 of 1")));
    }

    // Unsaved changes: Cancel keeps the designer open; Discard closes it; a failed save is reported.
    void unsavedChangesAreAskedFor()
    {
        FixedClock clock;
        Report report(clock);
        FixedData data;
        ScriptedDesignerHost host;
        ReportDesigner designer(report, data, host);
        designer.show();
        designer.actPageSetup->trigger();
        QCOMPARE(report.reportTemplate().pages.front()->pageSize(), QSizeF(297, 210));
        QCOMPARE(report.reportTemplate().pages.front()->margins, QMarginsF(15, 12, 15, 12));
        designer.actClose->trigger();
        QCOMPARE(host.asked.size(), 1);
        QVERIFY(designer.isVisible());

        host.answer = DesignerHost::SaveAnswer::Save;
        host.saveName = QStringLiteral("/nonexistent-folder/x.fr3");
        designer.actClose->trigger();
        QCOMPARE(host.errors.size(), 1);
        QVERIFY(designer.isVisible());
        QVERIFY(designer.fileName().isEmpty());

        host.answer = DesignerHost::SaveAnswer::Discard;
        designer.actClose->trigger();
        QVERIFY(!designer.isVisible());
    }

    // The editing keys, sent to the canvas of a shown, active designer: Ctrl+A selects every
    // object, Ctrl+X cuts them (Ctrl+V brings them back), Ctrl+Z and Ctrl+Y undo and redo.
    void editingKeys()
    {
        TwoBandDesigner d;
        QVERIFY(d.shown());
        QVERIFY(QTest::qWaitForWindowActive(&d.designer));
        DesignerDocument &doc = d.designer.document();
        doc.addView(ReportView::Kind::Text, QStringLiteral("MasterData1"), QRectF(5, 2, 30, 5), QStringLiteral("Row"));
        doc.select({});
        DesignerCanvas *canvas = d.designer.canvas;
        canvas->setFocus();
        QTest::keyClick(canvas, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(doc.selection(), QStringList({QStringLiteral("Memo1"), QStringLiteral("Memo2")}));
        QTest::keyClick(canvas, Qt::Key_X, Qt::ControlModifier);
        QVERIFY(!view(d.report, QStringLiteral("Memo1")) && !view(d.report, QStringLiteral("Memo2")));
        QVERIFY(doc.canPaste());
        QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(view(d.report, QStringLiteral("Memo1")) && view(d.report, QStringLiteral("Memo2")));
        QTest::keyClick(canvas, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(!view(d.report, QStringLiteral("Memo1")));
        QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); // nothing left to redo
        QVERIFY(!view(d.report, QStringLiteral("Memo1")));
    }

    // A name another object has is refused with a message, and the name field shows the old name.
    void duplicateNameIsRefused()
    {
        TwoBandDesigner d;
        QVERIFY(d.shown());
        DesignerDocument &doc = d.designer.document();
        doc.select({QStringLiteral("Memo1")});
        const int steps = doc.undoStack()->count();
        auto *name = d.designer.properties->findChild<QLineEdit *>(QStringLiteral("edtName"));
        QVERIFY(name);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("MasterData1"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(d.host.errors, QStringList({tx(441).arg(QStringLiteral("MasterData1"))}));
        QVERIFY(view(d.report, QStringLiteral("Memo1")));
        QCOMPARE(doc.undoStack()->count(), steps);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the panel is built anew
        QCOMPARE(d.designer.properties->findChild<QLineEdit *>(QStringLiteral("edtName"))->text(),
                 QStringLiteral("Memo1"));
    }

    // A text typed into a memo is checked when it is entered: an expression that cannot be read
    // shows the very warning the preview gives, and the text is kept to be mended.
    void expressionCheckedOnEntry()
    {
        TwoBandDesigner d;
        QVERIFY(d.shown());
        QVERIFY(QTest::qWaitForWindowActive(&d.designer));
        d.designer.document().select({QStringLiteral("Memo1")});
        auto *text = d.designer.properties->findChild<QPlainTextEdit *>(QStringLiteral("edtText"));
        QVERIFY(text);
        text->setFocus();
        text->selectAll();
        QTest::keyClicks(text, QStringLiteral("Total [1 +] pages"));
        d.designer.canvas->setFocus(); // the text is entered
        QCOMPARE(d.host.errors.size(), 1);
        QCOMPARE(view(d.report, QStringLiteral("Memo1"))->text, QStringLiteral("Total [1 +] pages"));
        QVERIFY2(d.report.prepare().warnings.contains(d.host.errors.first()), qPrintable(d.host.errors.first()));
    }

    // A field dropped on a master band under its data header also gets its caption in the header,
    // above it, in the same undo step; without a header only the field is placed.
    void droppedFieldGetsItsCaption()
    {
        TwoBandDesigner d;
        QVERIFY(d.shown());
        DesignerDocument &doc = d.designer.document();
        dropExpression(d.designer.canvas, QStringLiteral("MasterData1"), {20, 0.2},
                       QStringLiteral("[Machines.\"SerialNumber\"]"));
        QCOMPARE(d.report.reportTemplate().findBand(QStringLiteral("MasterData1"))->views.size(), size_t(1));
        const QString header = doc.addBand(BandType::DataHeader);
        const int steps = doc.undoStack()->count();
        dropExpression(d.designer.canvas, QStringLiteral("MasterData1"), {60, 0.2},
                       QStringLiteral("[Machine Clicks.\"ModelName\"]"));
        const ReportBand *band = d.report.reportTemplate().findBand(header);
        QCOMPARE(band->views.size(), size_t(1));
        QCOMPARE(band->views.front()->text, QStringLiteral("ModelName"));
        QCOMPARE(band->views.front()->geometry.left(), view(d.report, doc.selection().value(0))->geometry.left());
        QCOMPARE(doc.undoStack()->count(), steps + 1);
        doc.undoStack()->undo();
        QVERIFY(band = d.report.reportTemplate().findBand(header));
        QVERIFY(band->views.empty());
    }

    // On a screen 1280 pixels wide the property panel of a text shows whole, without scrolling sideways.
    void propertyPanelFits1280()
    {
        TwoBandDesigner d;
        d.designer.resize(1280, 800);
        QVERIFY(d.shown());
        d.designer.document().select({QStringLiteral("Memo1")});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        DesignerPropertyPanel *panel = d.designer.properties;
        const int right = panel->mapTo(&d.designer, QPoint(panel->width(), 0)).x();
        QVERIFY(right <= d.designer.width());
        QVERIFY(panel->widget()->minimumSizeHint().width() <= panel->viewport()->width());
        QVERIFY(panel->width() <= 400);
    }

    // A template with objects the engine does not print: the designer warns as the preview does,
    // shows them as grey placeholders, moves and deletes them, and saves the rest as it was.
    void keptObjectsArePlaceholders()
    {
        KeptDesigner shown;
        QVERIFY(shown.opened());
        const QString &path = shown.path;
        const QString &original = shown.original;
        Report &report = shown.report;
        ScriptedDesignerHost &host = shown.host;
        ReportDesigner &designer = shown.designer;
        QCOMPARE(host.errors, QStringList({Fr3File::load(path).warning()}));

        DesignerViewItem *barCode = designer.canvas->viewItem(QStringLiteral("BarCode1"));
        QVERIFY(barCode);
        QCOMPARE(barCode->view().kind, ReportView::Kind::Kept);
        QVERIFY(designer.canvas->viewItem(QStringLiteral("Rich1")));
        // The bar code goes, the rich text moves 2 mm to the right.
        designer.document().select({QStringLiteral("BarCode1")});
        QTest::keyClick(designer.canvas, Qt::Key_Delete);
        QVERIFY(!report.reportTemplate().findObject(QStringLiteral("BarCode1")));
        designer.document().select({QStringLiteral("Rich1")});
        QTest::keyClick(designer.canvas, Qt::Key_Right);
        QTest::keyClick(designer.canvas, Qt::Key_Right);
        QVERIFY(designer.save());

        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(saved.readAll());
        QVERIFY(!written.contains(QStringLiteral("BarCode1")));
        const qsizetype rich = original.indexOf(QStringLiteral("<TfrxRichView "));
        QString moved = original.mid(rich, original.indexOf(QStringLiteral("</TfrxRichView>")) + 15 - rich);
        const double left = view(report, QStringLiteral("Rich1"))->geometry.left();
        QVERIFY(left > 400 / Fr3Writer::PixelsPerMm + 1.5);
        moved.replace(QStringLiteral("Left=\"400\""),
                      QStringLiteral("Left=\"%1\"").arg(QString::number(left * Fr3Writer::PixelsPerMm, 'g', 17)));
        QVERIFY2(written.contains(moved), qPrintable(written));
        for (const QString &start : {QStringLiteral("<TfrxDataPage "), QStringLiteral("<TfrxChild "),
                                     QStringLiteral("<TfrxBarCodeView Name=\"PageBarCode\"")}) {
            const qsizetype at = original.indexOf(start);
            const QString element = original.mid(at, original.indexOf(QLatin1Char('>'), at) + 1 - at);
            QVERIFY2(written.contains(element), qPrintable(element));
        }
    }

    // An object the engine does not print, placed on the page itself, is a placeholder over the
    // bands where it stands on the paper; a move by the mouse changes only its position in the file,
    // and it can be deleted.
    void pageObjectsArePlaceholders()
    {
        KeptDesigner shown;
        QVERIFY(shown.opened());
        const QString &path = shown.path;
        const qsizetype at = shown.original.indexOf(QStringLiteral("<TfrxBarCodeView Name=\"PageBarCode\""));
        const QString element = shown.original.mid(at, shown.original.indexOf(QStringLiteral("/>"), at) + 2 - at);
        ReportDesigner &designer = shown.designer;

        DesignerCanvas *canvas = designer.canvas;
        canvas->setZoom(2);
        DesignerViewItem *item = canvas->viewItem(QStringLiteral("PageBarCode"));
        QVERIFY(item);
        QCOMPARE(item->view().kind, ReportView::Kind::Kept);
        const QRectF read = item->view().geometry;
        QCOMPARE(item->scenePos(), QPointF(10, 10) + read.topLeft()); // the page's margins
        canvas->centerOn(item);
        const QPointF grip = item->rect().center();
        dragOnCanvas(canvas, canvas->mapFromScene(item->mapToScene(grip)),
                     canvas->mapFromScene(item->mapToScene(grip + QPointF(5, -3))));
        ReportView *moved = view(shown.report, QStringLiteral("PageBarCode"));
        QVERIFY(moved);
        QCOMPARE(moved->geometry,
                 QRectF(QPointF(std::round(read.left() + 5), std::round(read.top() - 3)), read.size()));
        QVERIFY(!designer.document().bandOf(moved)); // still on the page
        QCOMPARE(designer.document().selection(), QStringList{"PageBarCode"});
        QVERIFY(designer.save());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QString expected = element;
        expected.replace(QStringLiteral("Left=\"500\""),
                         QStringLiteral("Left=\"%1\"")
                             .arg(QString::number(moved->geometry.left() * Fr3Writer::PixelsPerMm, 'g', 17)));
        expected.replace(
            QStringLiteral("Top=\"900\""),
            QStringLiteral("Top=\"%1\"").arg(QString::number(moved->geometry.top() * Fr3Writer::PixelsPerMm, 'g', 17)));
        const QString written = QString::fromUtf8(saved.readAll());
        QVERIFY2(written.contains(expected), qPrintable(written));
        QVERIFY(written.indexOf(expected) < written.indexOf(QStringLiteral("<TfrxMasterData")));

        // A copy goes onto the page beside it; Select All takes both with the objects on the bands.
        designer.actCopy->trigger();
        designer.actPaste->trigger();
        QCOMPARE(designer.document().selection(), QStringList{"PageBarCode1"});
        QCOMPARE(view(shown.report, QStringLiteral("PageBarCode1"))->geometry, moved->geometry.translated(2, 2));
        QVERIFY(!designer.document().bandOf(view(shown.report, QStringLiteral("PageBarCode1"))));
        designer.actSelectAll->trigger();
        QVERIFY(designer.document().selection().contains(QStringLiteral("PageBarCode1")));
        QVERIFY(designer.document().selection().contains(QStringLiteral("mmEdit")));
        designer.actUndo->trigger();
        QVERIFY(!canvas->viewItem(QStringLiteral("PageBarCode1")));

        designer.document().select({QStringLiteral("PageBarCode")});
        QTest::keyClick(canvas, Qt::Key_Delete);
        QVERIFY(!shown.report.reportTemplate().findObject(QStringLiteral("PageBarCode")));
        QVERIFY(!canvas->viewItem(QStringLiteral("PageBarCode")));
        QVERIFY(designer.save());
        QFile again(path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QVERIFY(!QString::fromUtf8(again.readAll()).contains(QStringLiteral("PageBarCode")));
    }

    // Opening a file that is not a template reports it and keeps the report as it was.
    void openingABadFileKeepsTheReport()
    {
        QTemporaryDir dir;
        QFile bad(dir.filePath(QStringLiteral("bad.fr3")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a report");
        bad.close();
        FixedClock clock;
        Report report(clock);
        FixedData data;
        ScriptedDesignerHost host;
        ReportDesigner designer(report, data, host);
        designer.document().addBand(BandType::MasterData);
        host.answer = DesignerHost::SaveAnswer::Discard;
        host.openName = bad.fileName();
        designer.actOpen->trigger();
        QCOMPARE(host.errors.size(), 1);
        QVERIFY(report.reportTemplate().findBand(QStringLiteral("MasterData1")));
    }
};

QTEST_MAIN(tst_ReportDesigner)
#include "tst_reportdesigner.moc"

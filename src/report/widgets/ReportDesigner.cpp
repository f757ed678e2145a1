/*
 * Hosts the report template editor as a dialog, with menus and a toolbar of actions above a
 * splitter. The splitter holds the data tree, the canvas and the property panel. Every edit goes
 * through the DesignerDocument and its undo stack. The stack's clean state drives the title's star
 * and the save prompt, and the document's change and selection signals re-enable actions. Dialogs,
 * file names and preview come from a DesignerHost. New and Open replace the template object in
 * place, and templateReplaced then resets the document and refills the tree.
 */
#include "ReportDesigner.h"

#include "DesignerCanvas.h"
#include "DesignerDataSource.h"
#include "DesignerDataTree.h"
#include "DesignerDocument.h"
#include "DesignerHost.h"
#include "DesignerPropertyPanel.h"

#include "core/common/ExceptionText.h"
#include "report/engine/Fr3File.h"
#include "report/engine/ReportTexts.h"

#include "core/texts/TextCatalogue.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace quelt::report {

namespace {

// Shorthands: t returns a catalogue text as it is, and plain strips ampersands and ellipses for
// labels such as undo step names, the zoom combo and the Band button.
QString t(ReportTexts::Key key)
{
    return ReportTexts::text(key);
}

QString plain(ReportTexts::Key key)
{
    return ReportTexts::text(key).remove(QLatin1Char('&')).remove(QStringLiteral("..."));
}

// Where a new object goes on its band, and its size.
const QRectF NewText(2, 0, 40, 5);
// Zero height, so a new line starts horizontal, 40 long.
const QRectF NewLine(2, 2, 40, 0);
const QRectF NewRectangle(2, 0, 30, 10);

} // namespace

ReportDesigner::ReportDesigner(Report &report, const DesignerDataSource &data, QWidget *parent)
    : ReportDesigner(report, data, DialogDesignerHost::instance(), parent)
{
}

ReportDesigner::ReportDesigner(Report &report, const DesignerDataSource &data, DesignerHost &host, QWidget *parent)
    : QDialog(parent)
    , m_report(report)
    , m_data(data)
    , m_host(host)
{
    setObjectName(QStringLiteral("frxDesigner1"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    // A child of the dialog, so QObject deletes it after the destructor body has removed the
    // views.
    m_document = new DesignerDocument(report.reportTemplate(), this);
    m_document->page();
    buildActions();
    buildLayout();
    // Changes and selection changes can both alter which actions apply; only the clean state
    // alters the title.
    connect(m_document, &DesignerDocument::changed, this, &ReportDesigner::updateActions);
    connect(m_document, &DesignerDocument::selectionChanged, this, &ReportDesigner::updateActions);
    connect(m_document->undoStack(), &QUndoStack::cleanChanged, this, &ReportDesigner::updateTitle);
    tree->fill(report.reportTemplate());
    updateTitle();
    updateActions();
    resize(1200, 820);
}

// Left to QObject, children would be deleted in creation order, and the document was made before
// the splitter and its views.
ReportDesigner::~ReportDesigner()
{
    // The views go before the document they show.
    delete properties;
    delete canvas;
    delete tree;
}

void ReportDesigner::buildActions()
{
    // Builds an action from a catalogue text, an object name and an optional shortcut, connected
    // to a member slot or a lambda; an empty key sequence leaves no shortcut.
    const auto action
        = [this](ReportTexts::Key key, const QString &objectName, const QKeySequence &shortcut, auto slot) {
              auto *a = new QAction(t(key), this);
              a->setObjectName(objectName);
              if (!shortcut.isEmpty())
                  a->setShortcut(shortcut);
              connect(a, &QAction::triggered, this, slot);
              return a;
          };
    actNew = action(ReportTexts::FileNew, QStringLiteral("actNew"), QKeySequence::New, &ReportDesigner::newReport);
    actOpen = action(ReportTexts::FileOpen, QStringLiteral("actOpen"), QKeySequence::Open, &ReportDesigner::openReport);
    actSave = action(ReportTexts::FileSave, QStringLiteral("actSave"), QKeySequence::Save, &ReportDesigner::save);
    actSaveAs
        = action(ReportTexts::FileSaveAs, QStringLiteral("actSaveAs"), QKeySequence::SaveAs, &ReportDesigner::saveAs);
    actPageSetup = action(ReportTexts::PageSetup, QStringLiteral("actPageSetup"), {}, &ReportDesigner::pageSetup);
    actPreview = action(ReportTexts::DesignerPreview, QStringLiteral("actPreview"), QKeySequence(Qt::CTRL | Qt::Key_P),
                        &ReportDesigner::preview);
    actClose = action(ReportTexts::DesignerClose, QStringLiteral("actClose"), {}, &ReportDesigner::reject);
    actUndo = action(ReportTexts::Undo, QStringLiteral("actUndo"), QKeySequence::Undo,
                     [this] { m_document->undoStack()->undo(); });
    actRedo = action(ReportTexts::Redo, QStringLiteral("actRedo"), QKeySequence::Redo,
                     [this] { m_document->undoStack()->redo(); });
    // Replaces the single platform redo key with Ctrl+Y and Ctrl+Shift+Z.
    actRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Copying pushes no undo step, so updateActions runs here to refresh Paste.
    actCopy = action(ReportTexts::Copy, QStringLiteral("actCopy"), QKeySequence::Copy, [this] {
        m_document->copySelection();
        updateActions();
    });
    // Cut and Select All take their texts by catalogue number rather than from ReportTexts, so
    // they are built without the helper.
    actCut = new QAction(tx(439), this);
    actCut->setObjectName(QStringLiteral("actCut"));
    actCut->setShortcut(QKeySequence::Cut);
    connect(actCut, &QAction::triggered, this, [this] {
        // Copies first, then removes; the removal's document signal refreshes the actions.
        m_document->copySelection();
        m_document->removeSelection();
    });
    actSelectAll = new QAction(tx(440), this);
    actSelectAll->setObjectName(QStringLiteral("actSelectAll"));
    actSelectAll->setShortcut(QKeySequence::SelectAll);
    connect(actSelectAll, &QAction::triggered, this, [this] { m_document->selectAllViews(); });
    actPaste
        = action(ReportTexts::Paste, QStringLiteral("actPaste"), QKeySequence::Paste, [this] { m_document->paste(); });
    actDelete = action(ReportTexts::Delete, QStringLiteral("actDelete"), {}, [this] { m_document->removeSelection(); });
    actInsertText = action(ReportTexts::InsertText, QStringLiteral("actInsertText"), {},
                           [this] { insertObject(int(ReportView::Kind::Text)); });
    actInsertLine = action(ReportTexts::InsertLine, QStringLiteral("actInsertLine"), {},
                           [this] { insertObject(int(ReportView::Kind::Line)); });
    actInsertRectangle = action(ReportTexts::InsertRectangle, QStringLiteral("actInsertRectangle"), {},
                                [this] { insertObject(int(ReportView::Kind::Rectangle)); });
    // The canvas is made later, with the layout.
    actZoomIn
        = action(ReportTexts::ZoomIn, QStringLiteral("actZoomIn"), QKeySequence::ZoomIn, [this] { canvas->zoomIn(); });
    // Adds Ctrl+= beside the platform zoom-in key.
    actZoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    actZoomOut = action(ReportTexts::ZoomOut, QStringLiteral("actZoomOut"), QKeySequence::ZoomOut,
                        [this] { canvas->zoomOut(); });
    actFitPageWidth
        = action(ReportTexts::FitPageWidth, QStringLiteral("actFitPageWidth"), {}, [this] { canvas->fitPageWidth(); });
    actBandUp = action(ReportTexts::BandUp, QStringLiteral("actBandUp"), {}, [this] {
        // Moves the current band one place up, and does nothing when no band is current.
        if (ReportBand *band = m_document->currentBand())
            m_document->moveBand(band->name, -1);
    });
    actBandDown = action(ReportTexts::BandDown, QStringLiteral("actBandDown"), {}, [this] {
        if (ReportBand *band = m_document->currentBand())
            m_document->moveBand(band->name, +1);
    });
    // Band types in menu order; each action's object name is actInsert followed by the type's
    // prefix from DesignerDocument.
    const std::pair<BandType, ReportTexts::Key> bands[] = {{BandType::ReportTitle, ReportTexts::BandReportTitle},
                                                           {BandType::PageHeader, ReportTexts::BandPageHeader},
                                                           {BandType::GroupHeader, ReportTexts::BandGroupHeader},
                                                           {BandType::MasterData, ReportTexts::BandMasterData},
                                                           {BandType::GroupFooter, ReportTexts::BandGroupFooter},
                                                           {BandType::ReportSummary, ReportTexts::BandReportSummary},
                                                           {BandType::PageFooter, ReportTexts::BandPageFooter}};
    for (const auto &[type, key] : bands) {
        auto *a = new QAction(t(key), this);
        a->setObjectName(QStringLiteral("actInsert") + DesignerDocument::bandPrefix(type));
        // type = type copies the structured binding into the lambda, since C++17 lambdas cannot
        // capture structured bindings directly.
        connect(a, &QAction::triggered, this, [this, type = type] { m_document->addBand(type); });
        actInsertBand << a;
    }
}

void ReportDesigner::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(t(ReportTexts::MenuFile));
    file->addActions({actNew, actOpen, actSave, actSaveAs});
    file->addSeparator();
    file->addActions({actPageSetup, actPreview});
    file->addSeparator();
    file->addAction(actClose);
    QMenu *edit = menuBar->addMenu(t(ReportTexts::MenuEdit));
    edit->addActions({actUndo, actRedo});
    edit->addSeparator();
    edit->addActions({actCut, actCopy, actPaste, actDelete});
    edit->addSeparator();
    edit->addAction(actSelectAll);
    QMenu *insert = menuBar->addMenu(t(ReportTexts::MenuInsert));
    insert->addActions({actInsertText, actInsertLine, actInsertRectangle});
    QMenu *view = menuBar->addMenu(t(ReportTexts::MenuView));
    view->addActions({actZoomIn, actZoomOut, actFitPageWidth});
    mnuBands = menuBar->addMenu(t(ReportTexts::MenuBand));
    mnuBands->addActions(actInsertBand);
    mnuBands->addSeparator();
    mnuBands->addActions({actBandUp, actBandDown});
    layout->setMenuBar(menuBar);

    toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *a : {actNew, actOpen, actSave, actPreview, actUndo, actRedo, actDelete, actInsertText, actInsertLine,
                       actInsertRectangle}) {
        // Each toolbar button is a separate action with plain text that triggers the menu action
        // and copies its enabled state on every change, so shortcuts belong only to the menu
        // actions.
        QAction *shown = toolBar->addAction(a->text().remove(QLatin1Char('&')).remove(QStringLiteral("...")));
        connect(shown, &QAction::triggered, a, &QAction::trigger);
        connect(a, &QAction::changed, shown, [a, shown] { shown->setEnabled(a->isEnabled()); });
    }
    auto *bandButton = toolBar->addAction(plain(ReportTexts::MenuBand));
    bandButton->setMenu(mnuBands);
    // A plain click on Band opens the band menu at the mouse, as its arrow does.
    connect(bandButton, &QAction::triggered, this, [this] { mnuBands->popup(QCursor::pos()); });
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->setToolTip(t(ReportTexts::Zoom));
    // Item data 0 stands for fit page width; every other item holds its percentage.
    cbZoom->addItem(plain(ReportTexts::FitPageWidth), 0);
    for (int percent : DesignerCanvas::zoomPercentages())
        cbZoom->addItem(QStringLiteral("%1%").arg(percent), percent);
    // activated fires only on a user's choice, so showZoom setting the index does not feed back
    // into the canvas.
    connect(cbZoom, &QComboBox::activated, this, [this](int index) {
        const int percent = cbZoom->itemData(index).toInt();
        if (percent == 0)
            canvas->fitPageWidth();
        else
            canvas->setZoom(percent / 100.0);
        canvas->setFocus();
    });
    toolBar->addSeparator();
    toolBar->addWidget(cbZoom);
    layout->addWidget(toolBar);

    auto *splitter = new QSplitter(this);
    tree = new DesignerDataTree(m_data, splitter);
    canvas = new DesignerCanvas(*m_document, splitter);
    properties = new DesignerPropertyPanel(*m_document, m_data.dataSetNames(), splitter);
    // Refusals from the property panel are shown through the host's error display.
    connect(properties, &DesignerPropertyPanel::refused, this,
            [this](const QString &message) { m_host.showError(this, message); });
    splitter->addWidget(tree);
    splitter->addWidget(canvas);
    splitter->addWidget(properties);
    // The canvas, index 1, takes all extra width and cannot be collapsed.
    splitter->setStretchFactor(1, 1);
    splitter->setCollapsible(1, false);
    splitter->setSizes({230, 600, 370});
    layout->addWidget(splitter, 1);
    connect(canvas, &DesignerCanvas::zoomChanged, this, &ReportDesigner::showZoom);
    showZoom();
    canvas->setFocus();
}

void ReportDesigner::showZoom()
{
    // A zoom of 1.25 looks for item 125; a zoom not in the list finds -1 and the combo keeps its
    // current entry.
    const int data = canvas->fitsPageWidth() ? 0 : int(std::lround(canvas->zoom() * 100));
    const int index = cbZoom->findData(data);
    if (index >= 0)
        cbZoom->setCurrentIndex(index);
}

void ReportDesigner::setFileName(const QString &fileName)
{
    m_fileName = fileName;
    updateTitle();
}

void ReportDesigner::updateTitle()
{
    const QString name = m_fileName.isEmpty() ? t(ReportTexts::Untitled) : QFileInfo(m_fileName).fileName();
    // The title text takes the file name as its argument, and a trailing star marks unsaved
    // changes.
    setWindowTitle(t(ReportTexts::DesignerTitle).arg(name)
                   + (m_document->undoStack()->isClean() ? QString() : QStringLiteral(" *")));
}

void ReportDesigner::updateActions()
{
    // Delete works on any selection, Copy and Cut only on selected views; inserting and moving
    // bands need a current band.
    const bool hasSelection = !m_document->selection().isEmpty();
    const bool viewsSelected = !m_document->selectedViews().empty();
    actUndo->setEnabled(m_document->undoStack()->canUndo());
    actRedo->setEnabled(m_document->undoStack()->canRedo());
    actDelete->setEnabled(hasSelection);
    actCopy->setEnabled(viewsSelected);
    actCut->setEnabled(viewsSelected);
    actPaste->setEnabled(m_document->canPaste());
    const bool onBand = m_document->currentBand() != nullptr;
    actInsertText->setEnabled(onBand);
    actInsertLine->setEnabled(onBand);
    actInsertRectangle->setEnabled(onBand);
    actBandUp->setEnabled(onBand);
    actBandDown->setEnabled(onBand);
}

// Runs after the template object has been cleared or reassigned in place; the document and data
// tree are rebuilt from it, then the title and actions follow.
void ReportDesigner::templateReplaced()
{
    m_document->reset();
    tree->fill(m_report.reportTemplate());
    updateTitle();
    updateActions();
}

bool ReportDesigner::mayDiscard()
{
    if (m_document->undoStack()->isClean())
        return true;
    const QString name = m_fileName.isEmpty() ? t(ReportTexts::Untitled) : QFileInfo(m_fileName).fileName();
    // Save may turn into Save As; a failed or cancelled save returns false and stops the caller.
    switch (m_host.askSaveChanges(this, name)) {
    case DesignerHost::SaveAnswer::Save:
        return save();
    case DesignerHost::SaveAnswer::Discard:
        return true;
    case DesignerHost::SaveAnswer::Cancel:
        break;
    }
    return false;
}

void ReportDesigner::newReport()
{
    if (!mayDiscard())
        return;
    // Cleared in place rather than replaced; templateReplaced then rebuilds the views from it.
    m_report.reportTemplate().clear();
    m_fileName.clear();
    templateReplaced();
}

void ReportDesigner::openReport()
{
    if (!mayDiscard())
        return;
    const QString file = m_host.openFileName(this);
    if (file.isEmpty())
        return;
    try {
        // The template is only assigned after a complete load, so any throw leaves the open
        // template as it was.
        const std::unique_ptr<ReportProgress> progress = m_host.loadProgress(this);
        Fr3File::Loaded loaded = Fr3File::load(file, progress.get());
        m_report.reportTemplate() = std::move(loaded.report);
        m_fileName = file;
        templateReplaced();
        // A load with skipped entries still replaces the template, and then shows the warning.
        if (!loaded.skipped.isEmpty())
            m_host.showError(this, loaded.warning());
    } catch (const ReportCancelled &) {
        // The user stopped it: the open template stays, and there is nothing to say.
    } catch (const std::exception &e) {
        m_host.showError(this, t(ReportTexts::OpenFailed).arg(exceptionText(e)));
    }
}

bool ReportDesigner::save()
{
    if (m_fileName.isEmpty())
        return saveAs();
    try {
        Fr3File::save(m_report.reportTemplate(), m_fileName);
    } catch (const std::exception &e) {
        m_host.showError(this, t(ReportTexts::SaveFailed).arg(exceptionText(e)));
        return false;
    }
    // Marking the stack clean removes the star through cleanChanged; updateTitle also covers a new
    // name set by saveAs.
    m_document->undoStack()->setClean();
    updateTitle();
    return true;
}

bool ReportDesigner::saveAs()
{
    // The host gets the current name as a starting point; an empty answer means cancelled.
    QString file = m_host.saveFileName(this, m_fileName);
    if (file.isEmpty())
        return false;
    // A name without a suffix gets .fr3, so sales becomes sales.fr3.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".fr3");
    // The new name is set before save so that save writes there; on failure the previous name and
    // title come back.
    const QString previous = m_fileName;
    m_fileName = file;
    if (!save()) {
        m_fileName = previous;
        updateTitle();
        return false;
    }
    return true;
}

void ReportDesigner::pageSetup()
{
    // Only the paper, orientation and margins are copied into a scratch page for the host to edit.
    ReportPage chosen;
    const ReportPage *page = m_document->page();
    chosen.paperSize = page->paperSize;
    chosen.orientation = page->orientation;
    chosen.margins = page->margins;
    if (!m_host.pageSetup(this, chosen))
        return;
    // The name is taken before the edit, and the page is found again by name in the template the
    // edit receives.
    const QString pageName = page->name;
    m_document->edit(plain(ReportTexts::PageSetup), [&](ReportTemplate &tpl) {
        auto *p = static_cast<ReportPage *>(tpl.findObject(pageName));
        p->paperSize = chosen.paperSize;
        p->orientation = chosen.orientation;
        p->margins = chosen.margins;
    });
}

void ReportDesigner::preview()
{
    // Any exception from binding the data or from the preview ends in one data error message.
    try {
        // Fresh rows for every preview: what the data sets hold now.
        m_report.dataSets().clear();
        m_data.bind(m_report.dataSets());
        m_host.preview(this, m_report);
    } catch (const std::exception &e) {
        m_host.showError(this, t(ReportTexts::DataFailed).arg(exceptionText(e)));
    }
}

void ReportDesigner::insertObject(int kind)
{
    ReportBand *band = m_document->currentBand();
    if (!band)
        return;
    const auto k = ReportView::Kind(kind);
    // Each kind gets its own default place and size on the band; a kind other than Text or Line
    // gets the rectangle's.
    const QRectF geometry = k == ReportView::Kind::Text ? NewText
        : k == ReportView::Kind::Line                   ? NewLine
                                                        : NewRectangle;
    m_document->addView(k, band->name, geometry);
}

// Escape, the window's close button and the Close action all end here, so unsaved changes are
// asked about before the dialog closes.
void ReportDesigner::reject()
{
    if (mayDiscard())
        QDialog::reject();
}

} // namespace quelt::report

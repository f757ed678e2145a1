/*
 * Shows an already prepared report one page at a time, inside a scroll area that holds a
 * PreviewPageView. The toolbar, the page keys and the zoom combo all end in setCurrentPage or
 * setZoom. setCurrentPage clamps the index and calls showPage, which refreshes the label, the
 * buttons' enabled state, the warnings and then the scale through applyZoom. Printing, exporting,
 * progress and error messages go through the PreviewHost. A drill-down click prepares the report
 * again in place and then re-shows the same page at the same scroll position.
 */
#include "ReportPreviewDialog.h"

#include "PreviewHost.h"
#include "PreviewPageView.h"

#include "core/common/ExceptionText.h"
#include "report/engine/ReportTexts.h"
#include "report/export/TiffExport.h"
#include "report/export/ExportFilter.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelt::report {

namespace {

// Zoom steps offered after the two fitting entries; each item's data is the percent itself.
constexpr int Percentages[] = {25, 50, 75, 100, 150, 200, 400};

// Passing SP_CustomBase means "no icon": Print, Export and Close use it and show text only.
QToolButton *toolButton(QWidget *parent, const QString &objectName, const QString &text, QStyle::StandardPixmap icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setToolTip(text);
    if (icon != QStyle::SP_CustomBase)
        button->setIcon(parent->style()->standardIcon(icon));
    return button;
}

} // namespace

ReportPreviewDialog::ReportPreviewDialog(Report &report, PreviewHost &host, QWidget *parent)
    : QDialog(parent)
    , m_report(report)
    , m_host(host)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(ReportTexts::text(ReportTexts::PreviewTitle));
    setModal(true);
    resize(1000, 760);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    buildToolbar();
    // Navigation, zoom, Print and Export sit on the left; the stretch pushes Close to the right
    // edge.
    auto *bar = new QHBoxLayout;
    for (QWidget *w :
         std::initializer_list<QWidget *>{btnFirst, btnPrior, lblPage, btnNext, btnLast, cbZoom, btnPrint, btnExport})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(btnClose);
    layout->addLayout(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPages"));
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PreviewPageView;
    m_scroll->setWidget(m_view);
    // The filter on the viewport lets eventFilter re-fit the fitting zooms whenever the visible
    // area changes size.
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll, 1);
    lblWarnings = new QLabel(this);
    lblWarnings->setObjectName(QStringLiteral("lblWarnings"));
    lblWarnings->setWordWrap(true);
    lblWarnings->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblWarnings);
    connect(m_view, &PreviewPageView::sectionClicked, this, &ReportPreviewDialog::toggleSection);
    addShortcuts();

    // Page 0 first, so setZoom below measures against a real page, or the A4 fallback when there
    // are none.
    setCurrentPage(0);
    setZoom(ZoomMode::PageWidth);
}

void ReportPreviewDialog::buildToolbar()
{
    btnFirst = toolButton(this, QStringLiteral("btnFirst"), ReportTexts::text(ReportTexts::FirstPage),
                          QStyle::SP_MediaSkipBackward);
    btnPrior = toolButton(this, QStringLiteral("btnPrior"), ReportTexts::text(ReportTexts::PriorPage),
                          QStyle::SP_MediaSeekBackward);
    btnNext = toolButton(this, QStringLiteral("btnNext"), ReportTexts::text(ReportTexts::NextPage),
                         QStyle::SP_MediaSeekForward);
    btnLast = toolButton(this, QStringLiteral("btnLast"), ReportTexts::text(ReportTexts::LastPage),
                         QStyle::SP_MediaSkipForward);
    connect(btnFirst, &QToolButton::clicked, this, [this] { setCurrentPage(0); });
    // Prior on page 0 or Next on the last page would go out of range; setCurrentPage clamps it
    // back.
    connect(btnPrior, &QToolButton::clicked, this, [this] { setCurrentPage(m_page - 1); });
    connect(btnNext, &QToolButton::clicked, this, [this] { setCurrentPage(m_page + 1); });
    connect(btnLast, &QToolButton::clicked, this,
            [this] { setCurrentPage(int(m_report.prepared().pages.size()) - 1); });

    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPage->setMinimumWidth(110);
    lblPage->setAlignment(Qt::AlignCenter);

    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->setToolTip(ReportTexts::text(ReportTexts::Zoom));
    // The item data encodes the mode: -1 is whole page, 0 is page width, and any positive value is
    // a percent. zoomChosen and setZoom translate between the two.
    cbZoom->addItem(ReportTexts::text(ReportTexts::WholePage), -1);
    cbZoom->addItem(ReportTexts::text(ReportTexts::PageWidth), 0);
    for (int percent : Percentages)
        cbZoom->addItem(QStringLiteral("%1%").arg(percent), percent);
    // activated fires only on a user's choice, so setZoom's own setCurrentIndex does not call back
    // into zoomChosen.
    connect(cbZoom, &QComboBox::activated, this, &ReportPreviewDialog::zoomChosen);

    btnPrint
        = toolButton(this, QStringLiteral("btnPrint"), ReportTexts::text(ReportTexts::Print), QStyle::SP_CustomBase);
    btnPrint->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(btnPrint, &QToolButton::clicked, this, &ReportPreviewDialog::printReport);

    btnExport
        = toolButton(this, QStringLiteral("btnExport"), ReportTexts::text(ReportTexts::Export), QStyle::SP_CustomBase);
    btnExport->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnExport->setPopupMode(QToolButton::InstantPopup);
    mnuExport = new QMenu(btnExport);
    mnuExport->setObjectName(QStringLiteral("mnuExport"));
    for (const ExportFilter *filter : ExportFilters::all()) {
        QAction *action = mnuExport->addAction(filter->name());
        action->setObjectName(QStringLiteral("actExport_") + filter->id());
        // The id is copied into the lambda, so the slot does not depend on the filter pointer
        // later on.
        const QString id = filter->id();
        connect(action, &QAction::triggered, this, [this, id] { exportReport(id); });
    }
    btnExport->setMenu(mnuExport);

    btnClose
        = toolButton(this, QStringLiteral("btnClose"), ReportTexts::text(ReportTexts::Close), QStyle::SP_CustomBase);
    btnClose->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(btnClose, &QToolButton::clicked, this, &QDialog::accept);
}

// The page keys turn pages, as in every viewer, whichever control has the focus; Ctrl+P prints.
void ReportPreviewDialog::addShortcuts()
{
    // Each key clicks its toolbar button, so a key does nothing while that button is disabled (for
    // example PgDn on the last page, or Ctrl+P with no pages).
    const std::pair<QKeySequence, QToolButton *> keys[] = {{QKeySequence(Qt::Key_PageDown), btnNext},
                                                           {QKeySequence(Qt::Key_PageUp), btnPrior},
                                                           {QKeySequence(Qt::Key_Home), btnFirst},
                                                           {QKeySequence(Qt::Key_End), btnLast},
                                                           {QKeySequence::Print, btnPrint}};
    for (const auto &[sequence, button] : keys) {
        auto *shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, button, &QToolButton::click);
    }
}

bool ReportPreviewDialog::showReport(Report &report, QWidget *parent)
{
    // Uses the shared dialog-based host, which supplies the standard progress, print and export
    // dialogs.
    return showReport(report, DialogPreviewHost::instance(), parent);
}

bool ReportPreviewDialog::showReport(Report &report, PreviewHost &host, QWidget *parent)
{
    try {
        // The progress object lives only for the preparation. Exceptions other than
        // ReportCancelled reach the caller.
        const std::unique_ptr<ReportProgress> progress = host.prepareProgress(parent);
        report.prepare(true, progress.get());
    } catch (const ReportCancelled &) {
        return false;
    }
    ReportPreviewDialog dialog(report, host, parent);
    dialog.exec();
    return true;
}

void ReportPreviewDialog::setCurrentPage(int index)
{
    const int count = int(m_report.prepared().pages.size());
    // Clamps into 0..count-1. Five pages with index 7 gives page 4. With no pages, qMax keeps the
    // upper bound at 0, so m_page stays 0 rather than going to -1.
    m_page = qBound(0, index, qMax(0, count - 1));
    showPage();
}

void ReportPreviewDialog::showPage()
{
    const int count = int(m_report.prepared().pages.size());
    // PageOfPages takes the 1-based page, then the count, for example "Page 3 of 5" when m_page is
    // 2.
    lblPage->setText(count == 0 ? ReportTexts::text(ReportTexts::NoPages)
                                : ReportTexts::text(ReportTexts::PageOfPages).arg(m_page + 1).arg(count));
    btnFirst->setEnabled(m_page > 0);
    btnPrior->setEnabled(m_page > 0);
    btnNext->setEnabled(m_page + 1 < count);
    btnLast->setEnabled(m_page + 1 < count);
    btnPrint->setEnabled(count > 0);
    btnExport->setEnabled(count > 0);
    // -1 tells the view there is no page to draw.
    m_view->setPage(&m_report.prepared(), count == 0 ? -1 : m_page);
    // Warnings from loading the template come first, then those from the preparation; the label is
    // hidden when both lists are empty.
    const QStringList warnings = m_report.loadWarnings() + m_report.prepared().warnings;
    lblWarnings->setText(warnings.join(QLatin1Char('\n')));
    lblWarnings->setVisible(!warnings.isEmpty());
    // Pages can differ in size, so the fitting zooms are recomputed for each page shown.
    applyZoom();
}

void ReportPreviewDialog::setZoom(ZoomMode mode, int percent)
{
    m_zoomMode = mode;
    // Clamped to 10..800 percent: 1000 becomes 800. The fitting modes also store a clamped value
    // here, but applyZoom ignores it for them.
    m_percent = qBound(10, percent, 800);
    const int data = mode == ZoomMode::WholePage ? -1 : mode == ZoomMode::PageWidth ? 0 : m_percent;
    // A percent that is not in the list, such as 120, finds no item and leaves the combo as it
    // was.
    const int index = cbZoom->findData(data);
    if (index >= 0)
        cbZoom->setCurrentIndex(index);
    applyZoom();
}

void ReportPreviewDialog::zoomChosen(int index)
{
    const int data = cbZoom->itemData(index).toInt();
    // Item data -1 selects WholePage, 0 selects PageWidth, and 150 selects Percent at 150.
    setZoom(data < 0 ? ZoomMode::WholePage : data == 0 ? ZoomMode::PageWidth : ZoomMode::Percent, data);
}

void ReportPreviewDialog::applyZoom()
{
    const auto &pages = m_report.prepared().pages;
    // Page sizes are in millimetres; with no pages an A4 sheet is assumed so the scale still has a
    // size to work from.
    const QSizeF mm = pages.isEmpty() ? QSizeF(210, 297) : pages.at(m_page).size;
    // The border the view draws around the page on each side is taken off the room first.
    const QSize room = m_scroll->viewport()->size() - QSize(2 * PreviewPageView::Border, 2 * PreviewPageView::Border);
    // The scale is in pixels per millimetre: at 96 logical dpi and 100 percent that is 96 / 25.4,
    // about 3.78.
    double scale = logicalDpiX() / 25.4 * m_percent / 100.0;
    if (m_zoomMode == ZoomMode::WholePage)
        scale = qMin(room.width() / mm.width(), room.height() / mm.height());
    else if (m_zoomMode == ZoomMode::PageWidth)
        scale = (room.width() - m_scroll->verticalScrollBar()->sizeHint().width()) / mm.width();
    m_view->setScale(scale);
}

bool ReportPreviewDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The fitting zooms follow the room the scroll area has, which the layout sets after the dialog's
    // own resize.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_zoomMode != ZoomMode::Percent)
        applyZoom();
    return QDialog::eventFilter(watched, event);
}

void ReportPreviewDialog::toggleSection(const QString &section)
{
    // Preparing again rebuilds the pages, so the scroll position is saved here and restored after
    // the page is re-shown.
    const int scroll = m_scroll->verticalScrollBar()->value();
    try {
        const std::unique_ptr<ReportProgress> progress = m_host.prepareProgress(this);
        m_report.toggleSection(section, progress.get());
    } catch (const ReportCancelled &) {
        // The user stopped it: the section and the pages are as they were.
    } catch (const std::exception &e) {
        m_host.showError(this, exceptionText(e));
    }
    // The page count can shrink when a section closes, so the current page is clamped again.
    setCurrentPage(m_page);
    m_scroll->verticalScrollBar()->setValue(scroll);
}

void ReportPreviewDialog::printReport()
{
    if (m_report.prepared().pages.isEmpty())
        return;
    m_host.print(this, m_report.prepared());
}

void ReportPreviewDialog::exportReport(const QString &filterId)
{
    // An unknown filter id, or a report with no pages, exports nothing.
    const ExportFilter *filter = ExportFilters::find(filterId);
    if (!filter || m_report.prepared().pages.isEmpty())
        return;
    // A TIFF's resolution and colours are asked first; this export writes with them.
    TiffExport tiff;
    // When the chosen filter is the TIFF one, the filter pointer is redirected to this local
    // TiffExport. The local carries the chosen options and lives until the write ends.
    if (filter->id() == tiff.id()) {
        TiffExport::Options options;
        // Cancelling the options dialog ends the export before any file name is asked.
        if (!m_host.tiffOptions(this, options))
            return;
        tiff.setOptions(options);
        filter = &tiff;
    }
    const QString path = m_host.exportFileName(this, *filter);
    // An empty path means the user cancelled the file dialog.
    if (path.isEmpty())
        return;
    const std::unique_ptr<ExportProgress> progress = m_host.exportProgress(this);
    try {
        filter->write(m_report.prepared(), path, progress.get());
    } catch (const ExportCancelled &) {
        // The user stopped it: the old file is as it was, and there is nothing to say.
    } catch (const ExportError &e) {
        // ExportError supplies its own reason; any other exception is turned into text by
        // exceptionText. Both are shown with the path.
        m_host.showError(this, ReportTexts::text(ReportTexts::ExportFailed).arg(path, e.reason()));
    } catch (const std::exception &e) {
        m_host.showError(this, ReportTexts::text(ReportTexts::ExportFailed).arg(path, exceptionText(e)));
    }
}

} // namespace quelt::report

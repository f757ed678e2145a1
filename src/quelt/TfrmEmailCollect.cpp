/*
 * Runs the e-mail collection in a fixed-size dialog and shows its progress. The dialog owns a log,
 * a process runner and the EmailCollection, and passes itself to the collection as its observer.
 * The run starts from showEvent through a zero-delay timer, so it begins once the dialog is on
 * screen. Its callbacks fill the grid, move the progress bar and count busy levels for the wait
 * cursor. A close request during the run is held in m_pendingResult and applied when the run ends.
 * The two static commands create the dialog through DialogInstance under a BusyGuard, then either
 * connect first or set CollectAll, and exec it.
 */
#include "TfrmEmailCollect.h"

#include "DialogInstance.h"
#include "LiveForms.h"
#include "QueltServices.h"
#include "core/common/BusyGuard.h"
#include "core/common/Clock.h"
#include "core/db/TdmADOQuelt.h"
#include "core/settings/AppPath.h"
#include "core/texts/TextCatalogue.h"
#include "widgets/GuardedCommand.h"

#include <algorithm>

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quelt {

namespace {

// Counts only the message columns; the number column is the vertical header, and ColumnWidths
// holds one more width for it.
constexpr int MessageColumns = 5; // sender, subject, attachment, saved copy, status

// An empty log-file setting falls back to Log/EmailLog.log under the application path.
QString logFileName(const ProgramValues &values)
{
    return values.logFileName.isEmpty() ? AppPath::file(QStringLiteral("Log/EmailLog.log")) : values.logFileName;
}

} // namespace

// For example, setRange(0, 0) becomes 0 to 1, while setRange(0, 5) stays 0 to 5.
void TfrmEmailCollect::BarProgress::setRange(int minimum, int maximum)
{
    // A bar whose maximum is its minimum shows a busy animation, not a position: a range of a
    // single step is shown as one step wide.
    m_form.pbMailCountProgress->setRange(minimum, std::max(maximum, minimum + 1));
}

void TfrmEmailCollect::BarProgress::setPosition(int position)
{
    // The bar ignores a value outside its range; past the end it shows full.
    QProgressBar *bar = m_form.pbMailCountProgress;
    // Example: with a range of 0 to 1, a position of 3 is shown as 1.
    bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
}

void TfrmEmailCollect::BarProgress::letEventsRun()
{
    // Lets repaints and clicks through during the process run. A click on Close arrives in done()
    // and is deferred while m_running is set.
    QCoreApplication::processEvents();
}

int TfrmEmailCollect::Messages::message(const QString &text, MsgDlgType type, MsgDlgButtons buttons)
{
    // The hourglass of a long step is not the cursor to answer a box with.
    const bool busy = m_form.m_busyDepth > 0;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int result = m_form.m_services.messages->message(text, type, buttons);
    if (busy)
        QApplication::restoreOverrideCursor();
    return result;
}

// m_processRun and m_collection use m_messages, m_progress and m_log, which are declared before
// them in the class and are therefore constructed first.
TfrmEmailCollect::TfrmEmailCollect(db::TdmADOQuelt &dm, QueltServices &services, QWidget *parent)
    : QDialog(parent)
    , m_services(services)
    , m_log(logFileName(services.values))
    , m_processRun(dm, m_messages, *services.clock, *services.serialNumberMatched, &m_progress)
    , m_collection(collection::CollectionServices{dm, *services.mailboxes, m_messages, m_log, *services.clock,
                                                  m_processRun, *this, *services.serialNumberMatched})
{
    setObjectName(QStringLiteral("frmEmailCollect"));
    // Adds the fixed-size hint and drops the help button; the size is the design's client size.
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(ClientSize);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlTop->setFixedHeight(41);
    auto *top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(8, 4, 8, 4);
    lblNumberOfMessages = new QLabel(pnlTop);
    lblNumberOfMessages->setObjectName(QStringLiteral("lblNumberOfMessages"));
    ebNumberOfMessages = new QLineEdit(pnlTop);
    ebNumberOfMessages->setObjectName(QStringLiteral("ebNumberOfMessages"));
    ebNumberOfMessages->setReadOnly(true);
    ebNumberOfMessages->setFixedWidth(60);
    pbMailCountProgress = new QProgressBar(pnlTop);
    pbMailCountProgress->setObjectName(QStringLiteral("pbMailCountProgress"));
    pbMailCountProgress->setTextVisible(false);
    pbMailCountProgress->setRange(0, 100);
    pbMailCountProgress->setValue(0);
    top->addWidget(lblNumberOfMessages);
    top->addWidget(ebNumberOfMessages);
    top->addSpacing(16);
    top->addWidget(pbMailCountProgress, 1);
    layout->addWidget(pnlTop);

    sgEmailList = new QTableWidget(0, MessageColumns, this);
    sgEmailList->setObjectName(QStringLiteral("sgEmailList"));
    sgEmailList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgEmailList->setSelectionMode(QAbstractItemView::SingleSelection);
    sgEmailList->setWordWrap(false);
    QHeaderView *titles = sgEmailList->horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(false);
    titles->setHighlightSections(false);
    // ColumnWidths[0] is the number column's width, so message column c takes entry c + 1.
    for (int column = 0; column < MessageColumns; ++column)
        titles->resizeSection(column, ColumnWidths[std::size_t(column) + 1]);
    QHeaderView *numbers = sgEmailList->verticalHeader();
    numbers->setSectionResizeMode(QHeaderView::Fixed);
    numbers->setMinimumSectionSize(RowHeight);
    numbers->setDefaultSectionSize(RowHeight);
    numbers->setFixedWidth(ColumnWidths[0]);
    numbers->setDefaultAlignment(Qt::AlignCenter);
    numbers->setHighlightSections(false);
    layout->addWidget(sgEmailList, 1);

    pnlBottom = new QFrame(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlBottom->setFixedHeight(41);
    auto *bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(8, 4, 8, 4);
    lblCompletion = new QLabel(pnlBottom);
    lblCompletion->setObjectName(QStringLiteral("lblCompletion"));
    lblCompletion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = lblCompletion->font();
    bold.setBold(true);
    lblCompletion->setFont(bold);
    btnClose = new QPushButton(pnlBottom);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    bottom->addWidget(lblCompletion, 1);
    bottom->addSpacing(16);
    bottom->addWidget(btnClose);
    layout->addWidget(pnlBottom);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    // Centred on the screen.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, ClientSize, screen->availableGeometry()));

    FormCreate();
}

TfrmEmailCollect::~TfrmEmailCollect()
{
    // Undoes every outstanding setBusy(true), so no wait cursor stays on if the dialog is
    // destroyed during a run.
    while (m_busyDepth > 0)
        setBusy(false);
}

void TfrmEmailCollect::FormCreate()
{
    setWindowTitle(tx(110));
    // Keeps the plain title, because departmentStarted appends each department's name to it.
    m_caption = windowTitle();
    lblNumberOfMessages->setText(tx(111));
    btnClose->setText(tx(37));
    ebNumberOfMessages->clear();
    lblCompletion->clear();
    // CollectAll is reset here, so the collect-all command must set it after construction.
    CollectAll = false;
}

bool TfrmEmailCollect::ConnectToServer()
{
    return m_collection.ConnectToServer();
}

void TfrmEmailCollect::DisconnectFromServer()
{
    m_collection.DisconnectFromServer();
}

int TfrmEmailCollect::messageCount() const
{
    return m_collection.messageCount();
}

// Maps grid coordinates onto the table: grid row r > 0 is table row r - 1, and grid column c > 0
// is table column c - 1. For example, cell(2, 3) reads item(2, 1), and a missing item reads as
// empty.
QString TfrmEmailCollect::cell(int column, int row) const
{
    if (row == 0) {
        const QTableWidgetItem *title = column > 0 ? sgEmailList->horizontalHeaderItem(column - 1) : nullptr;
        return title ? title->text() : QString();
    }
    const QTableWidgetItem *item
        = column == 0 ? sgEmailList->verticalHeaderItem(row - 1) : sgEmailList->item(row - 1, column - 1);
    return item ? item->text() : QString();
}

void TfrmEmailCollect::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The collection runs once, when the dialog first shows, and not again when it regains the
    // focus after one of its own boxes.
    if (!m_activated) {
        m_activated = true;
        // The zero-delay timer lets the show finish and the dialog paint before the long run
        // starts.
        QTimer::singleShot(0, this, &TfrmEmailCollect::FormActivate);
    }
}

void TfrmEmailCollect::FormActivate()
{
    m_running = true;
    // A failure is shown by GuardedCommand::run and still falls through to the lines below, so a
    // pending close is still honoured.
    GuardedCommand::run([this] { m_collection.run(CollectAll); });
    m_running = false;
    m_done = true;
    if (m_pendingResult >= 0)
        QDialog::done(std::exchange(m_pendingResult, -1));
}

void TfrmEmailCollect::done(int result)
{
    // A click on Close (or the title bar's close box) during the run takes effect when it ends.
    if (m_running) {
        // Only the latest request is kept.
        m_pendingResult = result;
        return;
    }
    QDialog::done(result);
}

void TfrmEmailCollect::setTitles(bool shown)
{
    QStringList labels;
    for (int column = 0; column < MessageColumns; ++column)
        labels << (shown ? tx(117 + column) : QString());
    sgEmailList->setHorizontalHeaderLabels(labels);
}

void TfrmEmailCollect::departmentStarted(const QString &name)
{
    setWindowTitle(m_caption + QStringLiteral(" - ") + name);
    // Every cell emptied, the titles too.
    sgEmailList->setRowCount(0);
    setTitles(false);
    // The main window's department bar has followed the data module to this department: it and
    // the emptied list are drawn before the mailbox is reached, which may take a while.
    QCoreApplication::processEvents();
}

void TfrmEmailCollect::messageCountKnown(int count)
{
    ebNumberOfMessages->setText(QString::number(count));
}

void TfrmEmailCollect::fetchStarted(int count)
{
    // The bar's range is the message count, so messageDone(n) shows n of count.
    pbMailCountProgress->setRange(0, count);
    pbMailCountProgress->setValue(0);
    // clearContents drops the previous items, and the row count then becomes the new message
    // count.
    sgEmailList->clearContents();
    sgEmailList->setRowCount(count);
    setTitles(true);
    QStringList numbers;
    // Row labels run from 1 to count, so message n sits in table row n - 1; rowChanged and cell()
    // both rely on that.
    for (int number = 1; number <= count; ++number)
        numbers << QString::number(number);
    sgEmailList->setVerticalHeaderLabels(numbers);
}

void TfrmEmailCollect::rowChanged(int number, const collection::CollectionRow &row)
{
    const QStringList cells{row.from, row.subject, row.attachment, row.copyName, row.status};
    for (int column = 0; column < MessageColumns; ++column) {
        QTableWidgetItem *item = sgEmailList->item(number - 1, column);
        // Items are created the first time a row is reported; later reports only change their
        // text.
        if (!item) {
            item = new QTableWidgetItem;
            sgEmailList->setItem(number - 1, column, item);
        }
        item->setText(cells[column]);
    }
}

void TfrmEmailCollect::messageDone(int number)
{
    pbMailCountProgress->setValue(number);
    // Repaints the bar and the row after each message and lets a Close click reach done().
    QCoreApplication::processEvents();
}

void TfrmEmailCollect::completed()
{
    lblCompletion->setText(tx(115));
}

void TfrmEmailCollect::setBusy(bool busy)
{
    if (busy) {
        // Only the first level turns on the wait cursor, and only the last release restores it. A
        // release at depth 0 does nothing.
        if (m_busyDepth++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busyDepth > 0 && --m_busyDepth == 0) {
        QApplication::restoreOverrideCursor();
    }
}

void TfrmEmailCollect::btnCollectEmailsClick(db::TdmADOQuelt &dm, QueltServices &services, QWidget *parent)
{
    // No second data-changing command starts while this one lets window messages through.
    BusyGuard guard;
    // Another command holds the guard, so this click does nothing.
    if (!guard.acquired())
        return;
    DialogInstance<TfrmEmailCollect> form(services.liveForms->frmEmailCollect, dm, services, parent);
    // Connects before exec, so the count decides whether the dialog is shown at all.
    form->ConnectToServer();
    // No connection counts as no message.
    if (form->messageCount() < 1)
        services.messages->information(tx(112));
    else
        form->exec();
    // Disconnects whether or not the dialog was shown.
    form->DisconnectFromServer();
}

void TfrmEmailCollect::btnCollectAllEmailsClick(db::TdmADOQuelt &dm, QueltServices &services, QWidget *parent)
{
    BusyGuard guard;
    if (!guard.acquired())
        return;
    // The collection itself returns to the department that is current now.
    DialogInstance<TfrmEmailCollect> form(services.liveForms->frmEmailCollect, dm, services, parent);
    // Set after construction, because FormCreate in the constructor resets it to false.
    form->CollectAll = true;
    // Unlike the single-department command, this one does no connect or count beforehand, so the
    // dialog is always shown.
    form->exec();
}

} // namespace quelt

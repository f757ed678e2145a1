/*
 * Runs the alias import dialog. Browse fills the read-only file field, and Import checks that a
 * name was chosen and is an existing file. It then reads the file against the current department's
 * account codes, stores the names through an AliasImport run and reconnects the data module.
 * m_running is shared by the click handlers and the run's stop check: Close, Esc and the title-bar
 * close clear it during a run, and the scope guard in btnImportClick closes the dialog once the
 * run ends. The hourglass and the disabled buttons are undone by scoped objects, both on a normal
 * return and on a throw.
 */
#include "TfrmImportAliases.h"

#include "DialogInstance.h"
#include "LiveForms.h"
#include "core/common/BusyGuard.h"
#include "core/common/MessageSink.h"
#include "core/db/TdmADOQuelt.h"
#include "core/exchange/AliasFile.h"
#include "core/exchange/AliasImport.h"
#include "core/texts/TextCatalogue.h"
#include "widgets/GuardedCommand.h"
#include "widgets/NamedWidget.h"
#include "widgets/ProgressBarSink.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include "widgets/filedialogs/QueltFileDialog.h"
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <QScopeGuard>

namespace quelt {

namespace {

// Texts of the messages.
constexpr int NoFileChosen = 263;
constexpr int FileDoesNotExist = 267;

// The hourglass while the import runs; the cursor before it comes back on every way out.
class HourglassCursor
{
public:
    // Qt keeps a stack of override cursors, so one set here and one restore in the destructor
    // leave any cursor set earlier in place.
    HourglassCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourglassCursor() { QApplication::restoreOverrideCursor(); }
    // Copying is deleted so that no second object restores the cursor a second time.
    HourglassCursor(const HourglassCursor &) = delete;
    HourglassCursor &operator=(const HourglassCursor &) = delete;
};

} // namespace

TfrmImportAliases::TfrmImportAliases(db::TdmADOQuelt &dm, MessageSink &messages, const QString &appPath,
                                     QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_messages(messages)
    , m_appPath(appPath)
{
    setObjectName(QStringLiteral("frmImportAliases"));
    // Adds the fixed-size hint and drops the context-help button; together with the SetFixedSize
    // constraint below, the dialog cannot be resized.
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    buildControls();
    // Comes after buildControls because it sets the texts of the widgets built there and opens the
    // account-code list.
    FormCreate();
    // layout() is the QVBoxLayout that buildControls installed on this dialog, so this must follow
    // it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    WindowPlacement::centreOnScreen(this);
}

void TfrmImportAliases::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = named(new QFrame(this), "Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *top = new QVBoxLayout(Panel1);
    auto *file = new QHBoxLayout;
    lblFileName = named(new QLabel(Panel1), "lblFileName");
    ebFileName = named(new QLineEdit(Panel1), "ebFileName");
    // The name changes only through the browse button, which writes it with native separators.
    ebFileName->setReadOnly(true);
    ebFileName->setMinimumWidth(320);
    sbtnBrowse = named(new QToolButton(Panel1), "sbtnBrowse");
    sbtnBrowse->setText(QStringLiteral("..."));
    file->addWidget(lblFileName);
    file->addWidget(ebFileName, 1);
    file->addWidget(sbtnBrowse);
    top->addLayout(file);
    ProgressBar = named(new QProgressBar(Panel1), "ProgressBar");
    ProgressBar->setTextVisible(false);
    // A range of 0..1 at value 0 shows an empty bar until an import gives it the busy range.
    ProgressBar->setRange(0, 1);
    ProgressBar->setValue(0);
    top->addWidget(ProgressBar);
    layout->addWidget(Panel1);

    Panel2 = named(new QFrame(this), "Panel2");
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *buttons = new QHBoxLayout(Panel2);
    btnImport = named(new QPushButton(Panel2), "btnImport");
    btnClose = named(new QPushButton(Panel2), "btnClose");
    buttons->addStretch();
    buttons->addWidget(btnImport);
    buttons->addWidget(btnClose);
    layout->addWidget(Panel2);

    // A file that cannot be read or a row that cannot be stored is shown by the command guard.
    GuardedCommand::onClicked(sbtnBrowse, this, &TfrmImportAliases::sbtnBrowseClick);
    GuardedCommand::onClicked(btnImport, this, &TfrmImportAliases::btnImportClick);
    GuardedCommand::onClicked(btnClose, this, &TfrmImportAliases::btnCloseClick);
}

void TfrmImportAliases::FormCreate()
{
    setWindowTitle(tx(265));
    lblFileName->setText(tx(254));
    btnImport->setText(tx(266));
    btnClose->setText(tx(37));
    // Opened here so the list is ready; import opens it again because the reconnect of an earlier
    // import closes it.
    m_dm.atblAccountCodesFast->open();
}

void TfrmImportAliases::sbtnBrowseClick()
{
    QueltFileDialog dialog(this, QString(), m_appPath);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    // AnyFile lets the user type a name that need not exist; btnImportClick rejects it later if it
    // is not an existing file.
    dialog.setFileMode(QFileDialog::AnyFile);
    // A typed name without a suffix gets .csv from the dialog.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        ebFileName->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

void TfrmImportAliases::btnImportClick()
{
    // The names change: no other data-changing command runs meanwhile.
    BusyGuard busy;
    // Returns silently when another data-changing command holds the guard, or when this dialog's
    // import is running and a click arrives while the run lets events through.
    if (!busy.acquired() || m_running)
        return;
    // Turned back to forward slashes, since the field shows the native form.
    const QString file = QDir::fromNativeSeparators(ebFileName->text());
    if (file.isEmpty()) {
        m_messages.error(tx(NoFileChosen));
        return;
    }
    // isFile is false both for a missing path and for a folder, so both get the FileDoesNotExist
    // text.
    if (!QFileInfo(file).isFile()) {
        m_messages.error(tx(FileDoesNotExist));
        return;
    }
    setRunning(true);
    // Runs on a normal return and when import throws: the buttons come back, and a close asked for
    // during the run ends the dialog with mrOk.
    const auto stopped = qScopeGuard([this] {
        setRunning(false);
        if (m_closeAsked)
            done(mrOk);
    });
    import(file);
}

void TfrmImportAliases::import(const QString &file)
{
    const HourglassCursor hourglass;
    ProgressBarSink progress(ProgressBar, ProgressBarSink::LetEventsRun);
    // A range of 0..0 makes the bar a busy indicator, not a percentage.
    progress.setRange(0, 0);
    progress.setPosition(0);

    // The department's codes as they are now (the reconnect of an earlier import closed the list).
    db::DataSet *codes = m_dm.atblAccountCodesFast;
    codes->open();
    QStringList accountCodes;
    // Collects each row's AccountCode in row order.
    for (int row = 0; row < codes->count(); ++row)
        accountCodes << codes->recordAt(row).value(QStringLiteral("AccountCode")).toString();
    // The whole file is checked before the first name is stored; only these codes' lines are kept.
    const exchange::AliasList aliases = exchange::AliasFile::read(file, accountCodes);
    {
        // Holds the connection, which the reconnect below replaces.
        exchange::AliasImport run(m_dm.database(), progress);
        // The stop check returns false as soon as btnCloseClick clears m_running.
        run.run(m_dm.currentDepartmentId(), accountCodes, aliases, [this] { return m_running; });
    }

    // Every list shows the new names after the reconnect, which returns to the department. A
    // failed connection has been shown and ends the program.
    m_dm.ReconnectDatabase();
}

void TfrmImportAliases::setRunning(bool running)
{
    m_running = running;
    // Close is never disabled, so it can still stop a running import.
    btnImport->setEnabled(!running);
    sbtnBrowse->setEnabled(!running);
}

void TfrmImportAliases::btnCloseClick()
{
    // During an import Close only asks for a stop: clearing m_running ends the run after its
    // current code, and m_closeAsked lets the scope guard in btnImportClick close the dialog.
    if (m_running) {
        m_running = false;
        m_closeAsked = true;
        return;
    }
    done(mrOk);
}

void TfrmImportAliases::reject()
{
    // Esc takes the same path, so it cannot close the dialog in the middle of an import.
    btnCloseClick();
}

void TfrmImportAliases::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        // Ignoring the event keeps the window open; btnCloseClick then asks for the stop and the
        // close.
        event->ignore();
        btnCloseClick();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmImportAliases::mnuImportAliasesClick(db::TdmADOQuelt &dm, MessageSink &messages, const QString &appPath,
                                              LiveForms &live, QWidget *parent)
{
    DialogInstance<TfrmImportAliases> dialog(live.frmImportAliases, dm, messages, appPath, parent);
    // Blocks until done(mrOk) from Close, Esc or the title-bar close.
    dialog->exec();
}

} // namespace quelt

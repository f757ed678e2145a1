/*
 * Builds the export dialog, labels it from the text catalogue and fills its list with the set
 * names found in the export-set folder under the application path. Create and Edit open a
 * TfrmExtractor through the replaceable m_runEditor, and the list is read again afterwards because
 * the editor may have written a set file. Delete removes the highlighted set's file and also reads
 * the list again. Process checks that there are sets, an output file and a highlight. It then
 * builds ExportOptions from the separator box, the check box and the system locale, and passes the
 * set file and output path to an ExportRun that reports to the progress bar. reportWritten tells
 * the result.
 */
#include "TfrmExportToFile.h"

#include "DialogInstance.h"
#include "LiveForms.h"
#include "TfrmExtractor.h"
#include "core/common/ExceptionText.h"
#include "core/common/FailureText.h"
#include "core/common/MessageSink.h"
#include "core/exchange/ExchangeTexts.h"
#include "core/exchange/ExportRun.h"
#include "core/exchange/ExportSetFolder.h"
#include "core/texts/TextCatalogue.h"
#include "widgets/GuardedCommand.h"
#include "widgets/NamedWidget.h"
#include "widgets/ProgressBarSink.h"
#include "widgets/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include "widgets/filedialogs/QueltFileDialog.h"
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <QScopeGuard>

namespace quelt {

namespace {

// Texts of the messages.
constexpr int NoSets = 280;
constexpr int NoSetHighlighted = 281;
constexpr int EditSetCaption = 282;
constexpr int ConfirmDelete = 284;
constexpr int NoSetsToProcess = 283;
constexpr int NoOutputFile = 263;
constexpr int NoRowsSelected = 261;

} // namespace

// The default runner shows the editor modally, and setEditorRunner swaps it. The controls must
// exist before FormCreate sets their texts and reads the folder. The fixed size constraint comes
// after both, so the dialog takes the size of its filled contents before it is centred.
TfrmExportToFile::TfrmExportToFile(QSqlDatabase db, MessageSink &messages, const QString &appPath, QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
    , m_messages(messages)
    , m_appPath(appPath)
    , m_runEditor([](TfrmExtractor &editor) { return editor.exec(); })
{
    setObjectName(QStringLiteral("frmExportToFile"));
    // Adds the fixed-size hint to the flags QDialog already set and removes the context-help
    // button from them.
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    buildControls();
    FormCreate();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    WindowPlacement::centreOnScreen(this);
}

// The widgets are created top to bottom in one vertical layout: the heading panel, the set list
// with its three buttons, the output group, the progress bar, and then Process and Close. Their
// texts come later, from FormCreate.
void TfrmExportToFile::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    pnlTop = named(new QFrame(this), "pnlTop");
    pnlTop->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlTop->setFixedHeight(12);
    layout->addWidget(pnlTop);

    auto *sets = new QGridLayout;
    lblExportSet = named(new QLabel(this), "lblExportSet");
    lbExportSet = named(new QListWidget(this), "lbExportSet");
    lbExportSet->setFixedSize(260, 160);
    btnCreateSet = named(new QPushButton(this), "btnCreateSet");
    btnEditSet = named(new QPushButton(this), "btnEditSet");
    btnDeleteSet = named(new QPushButton(this), "btnDeleteSet");
    auto *setButtons = new QVBoxLayout;
    setButtons->addWidget(btnCreateSet);
    setButtons->addWidget(btnEditSet);
    setButtons->addWidget(btnDeleteSet);
    setButtons->addStretch();
    sets->addWidget(lblExportSet, 0, 0);
    sets->addWidget(lbExportSet, 1, 0);
    sets->addLayout(setButtons, 1, 1);
    layout->addLayout(sets);

    gbOutputFile = named(new QGroupBox(this), "gbOutputFile");
    auto *output = new QGridLayout(gbOutputFile);
    lblFieldSeparator = named(new QLabel(gbOutputFile), "lblFieldSeparator");
    cmbFieldSeparator = named(new QComboBox(gbOutputFile), "cmbFieldSeparator");
    cb8Char = named(new QCheckBox(QStringLiteral("8 Character Serial Number"), gbOutputFile), "cb8Char");
    lblFileName = named(new QLabel(gbOutputFile), "lblFileName");
    ebFileName = named(new QLineEdit(gbOutputFile), "ebFileName");
    ebFileName->setReadOnly(true);
    sbtnBrowse = named(new QToolButton(gbOutputFile), "sbtnBrowse");
    sbtnBrowse->setText(QStringLiteral("..."));
    output->addWidget(lblFieldSeparator, 0, 0);
    output->addWidget(cmbFieldSeparator, 0, 1);
    output->addWidget(cb8Char, 0, 2, 1, 2);
    output->addWidget(lblFileName, 1, 0);
    output->addWidget(ebFileName, 1, 1, 1, 2);
    output->addWidget(sbtnBrowse, 1, 3);
    layout->addWidget(gbOutputFile);

    ProgressBar = named(new QProgressBar(this), "ProgressBar");
    ProgressBar->setTextVisible(false);
    // A range of 0 to 1 at value 0 shows an empty bar before any run.
    ProgressBar->setRange(0, 1);
    ProgressBar->setValue(0);
    layout->addWidget(ProgressBar);

    auto *buttons = new QHBoxLayout;
    btnProcessSet = named(new QPushButton(this), "btnProcessSet");
    btnClose = named(new QPushButton(this), "btnClose");
    buttons->addStretch();
    buttons->addWidget(btnProcessSet);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    // Failures that no message covers are shown by the command guard.
    GuardedCommand::onClicked(btnCreateSet, this, &TfrmExportToFile::btnCreateSetClick);
    GuardedCommand::onClicked(btnEditSet, this, &TfrmExportToFile::btnEditSetClick);
    GuardedCommand::onClicked(btnDeleteSet, this, &TfrmExportToFile::btnDeleteSetClick);
    GuardedCommand::onClicked(btnProcessSet, this, &TfrmExportToFile::btnProcessSetClick);
    GuardedCommand::onClicked(sbtnBrowse, this, &TfrmExportToFile::sbtnBrowseClick);
    // Close accepts rather than rejects; mnuExportDataClick ignores the result of exec either way.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

// Must run after buildControls, because every widget it touches is created there. It ends by
// loading the set list.
void TfrmExportToFile::FormCreate()
{
    setWindowTitle(tx(268));
    gbOutputFile->setTitle(tx(252));
    lblExportSet->setText(tx(269).trimmed());
    btnCreateSet->setText(tx(270));
    btnEditSet->setText(tx(271));
    btnDeleteSet->setText(tx(272));
    btnProcessSet->setText(tx(273));
    lblFileName->setText(tx(254));
    btnClose->setText(tx(256));
    lblFieldSeparator->setText(tx(253));
    // Two filter entries: the catalogue's label for *.csv, then a label for all files.
    m_dialogFilter = tx(348) + QStringLiteral(" (*.csv);;") + tx(358) + QStringLiteral(" (*)");
    const QString blanks = QStringLiteral("   ");
    // Each entry begins with its separator character, followed by three blanks and a description.
    // separator() reads only that first character, so any new entry must keep its character first.
    cmbFieldSeparator->addItems({QLatin1Char(',') + blanks + tx(258), QLatin1Char(';') + blanks + tx(257),
                                 QLatin1Char(':') + blanks + tx(259)});
    cmbFieldSeparator->setCurrentIndex(0);
    RefreshExportSets();
}

// With no current entry the text is empty and a comma is used. Otherwise an entry such as ",
// ..." gives ','.
QChar TfrmExportToFile::separator() const
{
    const QString entry = cmbFieldSeparator->currentText();
    return entry.isEmpty() ? QLatin1Char(',') : entry.at(0);
}

// Names are read from the folder each time, so the list also reflects files added or removed
// outside this dialog. When the folder is empty nothing is highlighted, and the Edit, Delete and
// Process checks report that.
void TfrmExportToFile::RefreshExportSets()
{
    lbExportSet->clear();
    lbExportSet->addItems(exchange::ExportSetFolder(m_appPath).names());
    if (lbExportSet->count() > 0)
        lbExportSet->setCurrentRow(0);
}

// The inner block destroys the editor before the list is refreshed. The last row is then
// highlighted whether or not the editor saved anything.
void TfrmExportToFile::btnCreateSetClick()
{
    {
        TfrmExtractor editor(m_db, m_messages, m_appPath, this);
        m_runEditor(editor);
    }
    RefreshExportSets();
    if (lbExportSet->count() > 0)
        lbExportSet->setCurrentRow(lbExportSet->count() - 1);
}

bool TfrmExportToFile::setHighlightedForChange()
{
    if (lbExportSet->count() == 0) {
        m_messages.error(tx(NoSets));
        return false;
    }
    // The current item can exist while it is not selected, so both conditions are checked.
    if (!lbExportSet->currentItem() || !lbExportSet->currentItem()->isSelected()) {
        m_messages.error(tx(NoSetHighlighted));
        return false;
    }
    return true;
}

void TfrmExportToFile::btnEditSetClick()
{
    if (!setHighlightedForChange())
        return;
    // Row and name are read before the editor runs, because the refresh in the guard clears the
    // list.
    const int position = lbExportSet->currentRow();
    const QString name = lbExportSet->currentItem()->text();
    // The list is read again and the set highlighted again also when the set cannot be loaded.
    const auto restore = qScopeGuard([this, position] {
        RefreshExportSets();
        // If the list has become shorter, the old row can be past the end. The first row,
        // highlighted by RefreshExportSets, then stays highlighted.
        if (position < lbExportSet->count())
            lbExportSet->setCurrentRow(position);
    });
    TfrmExtractor editor(m_db, m_messages, m_appPath, this);
    editor.setWindowTitle(tx(EditSetCaption));
    // If LoadExportSet throws, the editor is never shown. The guard still refreshes the list, and
    // the exception goes on to the command guard.
    editor.LoadExportSet(name);
    m_runEditor(editor);
}

void TfrmExportToFile::btnDeleteSetClick()
{
    if (!setHighlightedForChange())
        return;
    // Only Yes deletes: closing the question keeps the set.
    if (m_messages.message(tx(ConfirmDelete), MsgDlgType::mtWarning, mbYes | mbNo) != mrYes)
        return;
    // The name is read after the question, while the highlight is still the one the user
    // confirmed.
    const QString name = lbExportSet->currentItem()->text();
    // The refresh runs even when remove throws, so the list shows what the folder holds after the
    // attempt.
    const auto refresh = qScopeGuard([this] { RefreshExportSets(); });
    exchange::ExportSetFolder(m_appPath).remove(name);
}

void TfrmExportToFile::sbtnBrowseClick()
{
    QueltFileDialog dialog(this, QString(), m_appPath, m_dialogFilter);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    // AnyFile accepts a name that does not exist yet. The path is shown with native separators and
    // converted back before the run.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        ebFileName->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

void TfrmExportToFile::btnProcessSetClick()
{
    // The checks run in this order: no sets at all, no output file, no selected highlight. The
    // first one that fails is reported, and nothing runs.
    if (lbExportSet->count() == 0) {
        m_messages.information(tx(NoSetsToProcess));
        return;
    }
    if (ebFileName->text().isEmpty()) {
        m_messages.error(tx(NoOutputFile));
        return;
    }
    if (!lbExportSet->currentItem() || !lbExportSet->currentItem()->isSelected()) {
        m_messages.information(tx(NoSetHighlighted));
        return;
    }

    // The options are read at the moment of the run, so changing the controls afterwards affects
    // only the next run.
    exchange::ExportOptions options;
    options.separator = separator();
    options.eightCharacterSerials = cb8Char->isChecked();
    options.locale = QLocale::system();
    // The run lets no window message through between rows.
    ProgressBarSink progress(ProgressBar);
    exchange::ExportRun run(m_db, progress);
    try {
        // The set file's path is resolved inside the try, so a failure there is reported the same
        // way as a failed run.
        const QString setFile = exchange::ExportSetFolder(m_appPath).filePath(lbExportSet->currentItem()->text());
        // A run that selects no rows is reported and returns before reportWritten, so the default
        // button stays on Process.
        if (run.run(setFile, QDir::fromNativeSeparators(ebFileName->text()), options)
            == exchange::ExportRun::Outcome::NoRows) {
            m_messages.information(tx(NoRowsSelected));
            return;
        }
    } catch (const std::exception &e) {
        m_messages.error(
            failureText(QStringLiteral("frmExtractor"), QStringLiteral("btnProcessClick"), exceptionText(e)));
        return;
    }
    reportWritten(run);
}

void TfrmExportToFile::reportWritten(const exchange::ExportRun &run)
{
    // The Enter that ran the set would run it again and write the file once more: after a run it
    // presses Close.
    btnClose->setDefault(true);
    btnClose->setFocus();
    // The arg calls fill the text's lowest placeholder with the row count and the next with the
    // path as shown in the edit box.
    const QString written = tx(exchange::ExchangeTexts::RowsWritten).arg(run.rowCount()).arg(ebFileName->text());
    // When the run collected unwritable characters, their message follows a blank line, and the
    // whole text is shown as a warning instead of as information.
    if (run.unwritable().isEmpty())
        m_messages.information(written);
    else
        m_messages.message(written + QStringLiteral("\n\n") + run.unwritable().message(), MsgDlgType::mtWarning, mbOK);
}

void TfrmExportToFile::mnuExportDataClick(QSqlDatabase db, MessageSink &messages, const QString &appPath,
                                          LiveForms &live, QWidget *parent)
{
    // The dialog is tied to live.frmExportToFile only for this call; exec blocks until Close is
    // pressed or the window is closed.
    DialogInstance<TfrmExportToFile> dialog(live.frmExportToFile, std::move(db), messages, appPath, parent);
    dialog->exec();
}

} // namespace quelt

/*
 * Answers the preview's requests with real dialogs. It uses a save dialog for export file names
 * and a TIFF options dialog whose last choice is remembered. Export and preparation get progress
 * dialogs, printing gets a print dialog, and errors get a critical message box. instance returns
 * one shared host, so the remembered TIFF options last as long as that object.
 */
#include "PreviewHost.h"

#include "ReportPrinter.h"
#include "ReportProgressDialog.h"
#include "TiffOptionsDialog.h"

#include "report/engine/ReportTexts.h"
#include "report/export/ExportFilter.h"

#include "core/texts/TextCatalogue.h"

#include "widgets/filedialogs/PrintFileChooser.h"
#include "widgets/filedialogs/QueltFileDialog.h"
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace quelt::report {

namespace {

// Catalogue numbers of the two progress captions, looked up with tx.
enum Text {
    Preparing = 443,
    Exporting = 464,
};

} // namespace

QString DialogPreviewHost::exportFileName(QWidget *parent, const ExportFilter &filter)
{
    QueltFileDialog dialog(parent, ReportTexts::text(ReportTexts::Export));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("%1 (%2)").arg(filter.name(), filter.pattern()));
    dialog.setDefaultSuffix(filter.suffix());
    // A cancel, or an accepted dialog that selected no file, both give an empty name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool DialogPreviewHost::tiffOptions(QWidget *parent, TiffExport::Options &options)
{
    // The dialog starts from the last accepted options; a cancel leaves both those and the
    // caller's options unchanged.
    TiffOptionsDialog dialog(parent, m_tiffOptions);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_tiffOptions = dialog.options();
    options = m_tiffOptions;
    return true;
}

std::unique_ptr<ExportProgress> DialogPreviewHost::exportProgress(QWidget *parent)
{
    return std::make_unique<ReportProgressDialog>(parent, tx(Exporting));
}

std::unique_ptr<ReportProgress> DialogPreviewHost::prepareProgress(QWidget *parent)
{
    return std::make_unique<ReportProgressDialog>(parent, tx(Preparing));
}

bool DialogPreviewHost::print(QWidget *parent, const PreparedReport &report)
{
    QPrinter printer(QPrinter::HighResolution);
    ReportPrinter::setUp(printer, report);
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies
                      | QAbstractPrintDialog::PrintCurrentPage | QAbstractPrintDialog::PrintToFile);
    // The page range is limited to the report's pages, 1 to 12 for a twelve-page report.
    dialog.setMinMax(1, int(report.pages.size()));
    PrintFileChooser::install(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Once the dialog is accepted the result is true even if printing fails; the failure is shown
    // here and not passed back.
    if (!ReportPrinter::print(printer, report))
        showError(parent, ReportTexts::text(ReportTexts::PrintFailed));
    return true;
}

void DialogPreviewHost::showError(QWidget *parent, const QString &message)
{
    QMessageBox::critical(parent, ReportTexts::text(ReportTexts::PreviewTitle), message);
}

DialogPreviewHost &DialogPreviewHost::instance()
{
    // A function-local static, made on first use and shared by every caller.
    static DialogPreviewHost host;
    return host;
}

} // namespace quelt::report

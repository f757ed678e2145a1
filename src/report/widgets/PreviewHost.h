#pragma once

#include "report/engine/PreparedReport.h"
#include "report/export/TiffExport.h"
#include "report/export/ExportProgress.h"

#include <QString>

#include <memory>

class QWidget;

namespace quelt::report {

class ExportFilter;

// What the preview asks of the outside world: a file name to export to, a TIFF's options, a
// progress bar for a long preparation or export, a printer, and a place to show a failure. The real host uses
// dialogs; tests script the answers.
class PreviewHost
{
public:
    virtual ~PreviewHost() = default;
    // The file to write; an empty text when the user cancels.
    virtual QString exportFileName(QWidget *parent, const ExportFilter &filter) = 0;
    // The resolution and colours of a TIFF, asked before its file name; false when cancelled.
    virtual bool tiffOptions(QWidget *parent, TiffExport::Options &options)
    {
        (void)parent;
        (void)options;
        return true;
    }
    // Follows an export; one that shows nothing by default.
    virtual std::unique_ptr<ExportProgress> exportProgress(QWidget *parent)
    {
        (void)parent;
        return std::make_unique<ExportProgress>();
    }
    // Follows the preparation of the pages (and their preparation again when a section opens or
    // closes); one that shows nothing by default.
    virtual std::unique_ptr<ReportProgress> prepareProgress(QWidget *parent)
    {
        (void)parent;
        return std::make_unique<ReportProgress>();
    }
    // Prints the pages after the user chose a printer, range and copies; false when cancelled.
    virtual bool print(QWidget *parent, const PreparedReport &report) = 0;
    virtual void showError(QWidget *parent, const QString &message) = 0;
};

// The file dialog, the print dialog and a message box.
class DialogPreviewHost : public PreviewHost
{
public:
    QString exportFileName(QWidget *parent, const ExportFilter &filter) override;
    // A small dialog; the choice is kept for the rest of the session.
    bool tiffOptions(QWidget *parent, TiffExport::Options &options) override;
    // A progress bar with Cancel, shown once an export has run for a second.
    std::unique_ptr<ExportProgress> exportProgress(QWidget *parent) override;
    // The same for the preparation.
    std::unique_ptr<ReportProgress> prepareProgress(QWidget *parent) override;
    bool print(QWidget *parent, const PreparedReport &report) override;
    void showError(QWidget *parent, const QString &message) override;
    static DialogPreviewHost &instance();

private:
    TiffExport::Options m_tiffOptions;
};

} // namespace quelt::report

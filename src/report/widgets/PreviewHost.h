#pragma once

#include "report/engine/PreparedReport.h"

#include <QString>

class QWidget;

namespace quelt::report {

class ExportFilter;

// What the preview asks of the outside world: a file name to export to, a printer, and a place to
// show a failure. The real host uses the file and print dialogs; tests script the answers.
class PreviewHost
{
public:
    virtual ~PreviewHost() = default;
    // The file to write; an empty text when the user cancels.
    virtual QString exportFileName(QWidget *parent, const ExportFilter &filter) = 0;
    // Prints the pages after the user chose a printer, range and copies; false when cancelled.
    virtual bool print(QWidget *parent, const PreparedReport &report) = 0;
    virtual void showError(QWidget *parent, const QString &message) = 0;
};

// The file dialog, the print dialog and a message box.
class DialogPreviewHost : public PreviewHost
{
public:
    QString exportFileName(QWidget *parent, const ExportFilter &filter) override;
    bool print(QWidget *parent, const PreparedReport &report) override;
    void showError(QWidget *parent, const QString &message) override;
    static DialogPreviewHost &instance();
};

} // namespace quelt::report

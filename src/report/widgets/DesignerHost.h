#pragma once

#include "report/engine/ReportProgress.h"

#include <QString>

#include <memory>

class QWidget;

namespace quelt::report {

class Report;
class ReportPage;

// What the designer asks of the outside world: file names, the page setup, the answer to "save
// the changes?", the preview and a place for failures. The real host shows dialogs; tests script it.
class DesignerHost
{
public:
    enum class SaveAnswer {
        Save,
        Discard,
        Cancel
    };

    virtual ~DesignerHost() = default;
    // Empty texts when the user cancels.
    virtual QString openFileName(QWidget *parent) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &current) = 0;
    virtual SaveAnswer askSaveChanges(QWidget *parent, const QString &documentName) = 0;
    // Shows the page setup for the page and writes the choices into it; false when cancelled.
    virtual bool pageSetup(QWidget *parent, ReportPage &page) = 0;
    // Prepares the report and previews it.
    virtual void preview(QWidget *parent, Report &report) = 0;
    virtual void showError(QWidget *parent, const QString &message) = 0;
    // Follows the reading of a template; one that shows nothing by default.
    virtual std::unique_ptr<ReportProgress> loadProgress(QWidget *parent)
    {
        (void)parent;
        return std::make_unique<ReportProgress>();
    }
};

class DialogDesignerHost : public DesignerHost
{
public:
    QString openFileName(QWidget *parent) override;
    QString saveFileName(QWidget *parent, const QString &current) override;
    SaveAnswer askSaveChanges(QWidget *parent, const QString &documentName) override;
    bool pageSetup(QWidget *parent, ReportPage &page) override;
    void preview(QWidget *parent, Report &report) override;
    void showError(QWidget *parent, const QString &message) override;
    // A progress bar with Cancel, shown once the reading has run for a second.
    std::unique_ptr<ReportProgress> loadProgress(QWidget *parent) override;
    static DialogDesignerHost &instance();
};

} // namespace quelt::report

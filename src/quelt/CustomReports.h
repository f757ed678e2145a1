#pragma once

#include "UserReportDataSets.h"

#include "report/engine/Report.h"

#include <QString>

#include <memory>

class QWidget;

namespace quelt {

struct ProgramValues;

namespace db {
class TdmADOQuelt;
}

// What the custom-report commands show: the file-open dialog, the report preview and the report
// designer, all modal. The program uses the real dialogs; tests script them.
class CustomReportHost
{
public:
    virtual ~CustomReportHost() = default;
    // The file the user chose with the filter ("Name (*.fr3);;Name (*)"); empty when cancelled.
    virtual QString chooseFile(QWidget *parent, const QString &filter) = 0;
    // Prepares the report and previews it; returns when the preview closes.
    virtual void preview(report::Report &report, QWidget *parent) = 0;
    // Opens the designer on the report's template, saving to `fileName` unless the user chooses
    // another (an empty name for a new report); returns when the designer closes.
    virtual void design(report::Report &report, const report::DesignerDataSource &data, const QString &fileName,
                        QWidget *parent)
        = 0;
    // Follows the reading of the chosen template and may cancel it; one that shows nothing by default.
    virtual std::unique_ptr<report::ReportProgress> loadProgress(QWidget *parent)
    {
        (void)parent;
        return std::make_unique<report::ReportProgress>();
    }
};

// The main window's file-open dialog (OpenDialog1), the report preview and the report designer.
class DialogCustomReportHost : public CustomReportHost
{
public:
    QString chooseFile(QWidget *parent, const QString &filter) override;
    void preview(report::Report &report, QWidget *parent) override;
    void design(report::Report &report, const report::DesignerDataSource &data, const QString &fileName,
                QWidget *parent) override;
    // A progress bar with Cancel, shown once the reading has run for a second.
    std::unique_ptr<report::ReportProgress> loadProgress(QWidget *parent) override;
    static DialogCustomReportHost &instance();
};

// The three commands of Reports > Custom Reports on the main window's one report (frxReport1):
// users' own templates over the eight data sets of UserReportDataSets.
class CustomReports
{
public:
    // `clock` gives the date and time the report prints.
    CustomReports(db::TdmADOQuelt &dm, const ProgramValues &values, const Clock &clock,
                  CustomReportHost &host = DialogCustomReportHost::instance());

    // Choose a file, load it, fill the variables, preview / open the designer. A load or
    // preparation the user cancels shows nothing more and leaves the report as it was.
    void mnuPreviewReportClick(QWidget *parent);
    void mnuLoadExistingReportClick(QWidget *parent);
    // Empties the report and opens the designer on it; the variables are not filled.
    void mnuCreateNewReportClick(QWidget *parent);

    // Gives the report the program's sixteen texts as variables (matched without regard to letter
    // case, added when missing).
    void LocaliseReport();
    static void localiseReport(report::ReportTemplate &reportTemplate);

    // The dialogs the commands show (the real ones unless a test replaces them).
    void setHost(CustomReportHost &host) { m_host = &host; }

    report::Report &frxReport1() { return m_report; }
    const UserReportDataSets &dataSets() const { return m_dataSets; }

    static QString previewFilter();
    static QString designFilter();

private:
    // Steps shared by the two commands that open a file; the file, or empty when the dialog or the
    // reading was cancelled.
    QString loadChosenFile(QWidget *parent, const QString &filter);
    void frenchTexts();
    // Empties the report and binds the data sets to it.
    void resetData();

    db::TdmADOQuelt &m_dm;
    const ProgramValues &m_values;
    CustomReportHost *m_host;
    UserReportDataSets m_dataSets;
    report::Report m_report;
};

} // namespace quelt

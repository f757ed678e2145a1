#pragma once

#include "core/db/DataModuleObserver.h"
#include "core/log/LogWriter.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPrinter;
class QPushButton;
class QSplitter;
class QTabWidget;

namespace quelt {

class BillingHistoryGrid;
class CustomReports;
class DbEdit;
class DbGrid;
struct LiveForms;
class MachineDetailsTab;
struct QueltServices;
class TotalsPanel;

namespace db {
class TdmADOQuelt;
}

// The main window: tool bar, department bar and the pages Machines and Accounts with their lists,
// counters and billing history, following the current department and the selected rows.
// Its menus and tool-bar buttons carry every command of the program; the commands of this window
// itself are Print, Print Preview, Refresh Data, Exit, Help and About.
//
// It is the data module's observer: it writes the log lines of the process run and shows a failed
// connection in the platform's message box.
class TfrmMain
    : public QMainWindow
    , public LogWriter
    , public db::DataModuleObserver
{
    Q_OBJECT

public:
    explicit TfrmMain(QueltServices &services, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Shows the data module's data sets and becomes its observer; called once the module exists.
    void bindData(db::TdmADOQuelt *dm);
    db::TdmADOQuelt *dataModule() const { return m_dm; }
    // The custom-report commands with the window's report and designer (once the data is bound).
    CustomReports *customReports() const { return m_customReports.get(); }

    // Appends one line to the log file; throws when it cannot be written.
    void LogMessage(const QString &line);
    void logMessage(const QString &line) override { LogMessage(line); }

    // The data module's observer.
    void connectionFailed(const QString &message) override;

    // The window caption: text 26, the database kind, the version and the build.
    static QString caption(const QString &databaseKind, const QString &versionText, const QString &buildText);
    // The database kind shown in the caption for the engine of QueltDB.ini.
    static QString databaseKind(const QString &programFolder);

    // Menus and commands (object names as the handlers name them).
    QMenuBar *mnuMain = nullptr;
    QMenu *mnuFile = nullptr;
    QAction *mnuPrint = nullptr;
    QAction *mnuPreview = nullptr;
    QAction *mnuRefreshData = nullptr;
    QAction *mnuExportData = nullptr;
    QAction *mnuExit = nullptr;
    QMenu *mnuDepartment = nullptr;
    QAction *mnuSelectDepartment = nullptr;
    QAction *mnuEditDepartment = nullptr;
    QAction *mnuAddDepartment = nullptr;
    QMenu *mnuMachines = nullptr;
    QAction *mnuEditMachines = nullptr;
    QAction *mnuAddStandAloneMachine = nullptr;
    QMenu *mnuAccounts = nullptr;
    QAction *mnuEditAccounts = nullptr;
    QAction *mnuMarkAsBilled = nullptr;
    QAction *mnuImportAliases = nullptr;
    QMenu *mnuGroups = nullptr;
    QAction *mnuAddGroup = nullptr;
    QAction *mnuEditGroup = nullptr;
    QMenu *mnuReports = nullptr;
    QAction *mnuReportType = nullptr;
    QAction *mnuMachineReports = nullptr;
    QMenu *mnuCustomReports = nullptr;
    QAction *mnuPreviewReport = nullptr;
    QAction *mnuLoadExistingReport = nullptr;
    QAction *mnuCreateNewReport = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *mnuContents = nullptr;
    QAction *mnuIndex = nullptr;
    QAction *mnuAbout = nullptr;

    // Tool bar and department bar.
    QFrame *ToolBar1 = nullptr;
    QPushButton *btnCollectEmails = nullptr;
    QPushButton *btnCollectAllEmails = nullptr;
    QPushButton *btnUpdateStandAlone = nullptr;
    QFrame *Panel2 = nullptr;
    DbEdit *dbeDName = nullptr;
    DbEdit *dbeDDepartmentID = nullptr;
    QLabel *lblDepartmentID = nullptr;
    QLabel *AdvPicture1 = nullptr;

    // Pages.
    QTabWidget *pcMaster = nullptr;
    QWidget *tsMachines = nullptr;
    QWidget *tsAccounts = nullptr;
    QSplitter *splMachines = nullptr;
    DbGrid *dbgMachinesMaster = nullptr;
    TotalsPanel *Panel11 = nullptr;
    QTabWidget *PageControl2 = nullptr;
    MachineDetailsTab *tsMachineDetails = nullptr;
    QWidget *tsMachineAccounts = nullptr;
    DbGrid *dbgAccountsDetail = nullptr;
    QSplitter *splAccounts = nullptr;
    DbGrid *dbgAccountsMaster = nullptr;
    TotalsPanel *Panel7 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *tsReadingDetails = nullptr;
    DbGrid *dbgMachinesDetail = nullptr;
    QWidget *tsBillingHistory = nullptr;
    BillingHistoryGrid *dbgBillingHistory = nullptr;

    // The print dialog's printer, kept between prints like the form's print dialog.
    QPrinter *PrintDialog1 = nullptr;

public Q_SLOTS:
    void mnuPrintClick();
    void mnuPreviewClick();
    void mnuRefreshDataClick();
    void mnuExportDataClick();
    void mnuImportAliasesClick();
    void mnuExitClick();
    void mnuContentsClick();
    void mnuIndexClick();
    void mnuAboutClick();
    void btnUpdateStandAloneClick();
    void mnuAddGroupClick();
    void mnuEditGroupClick();
    void mnuReportTypeClick();
    void mnuMachineReportsClick();
    void mnuPreviewReportClick();
    void mnuLoadExistingReportClick();
    void mnuCreateNewReportClick();
    void mnuSelectDepartmentClick();
    void mnuEditDepartmentClick();
    void mnuAddDepartmentClick();
    void mnuEditMachinesClick();
    void mnuAddStandAloneMachineClick();
    void mnuEditAccountsClick();
    void mnuMarkAsBilledClick();
    void FormResize();
    void PageControl2Change(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolBar(QWidget *parent);
    void buildDepartmentBar(QWidget *parent);
    void buildMachinesPage();
    void buildAccountsPage();
    void localise();
    void FormCreate();
    void prepareFoldersAndLog();
    void showHelp(const QString &topic);
    // The picture of the window's client area (tool bar, department bar and pages).
    QPixmap clientAreaPicture();
    // The program's dialogs: those of this window's commands while they show, and the group and
    // device-report dialogs the start-up made.
    LiveForms &live() const;

    QueltServices &m_services;
    db::TdmADOQuelt *m_dm = nullptr;
    std::unique_ptr<CustomReports> m_customReports;
};

} // namespace quelt

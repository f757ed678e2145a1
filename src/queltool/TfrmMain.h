#pragma once

#include <QMainWindow>

class QAction;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;

namespace quelt {
class MessageSink;
}

namespace quelt::tool {

class TableComponent;
class TdmADOQuelt;

// The administrator tool's main window (frmMain): the departments and, for the department
// selected, its groups, machines and account codes; the maintenance commands, each of which asks
// first. Locked (lists and commands disabled) until the password gate has been passed.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    TfrmMain(TdmADOQuelt &dm, MessageSink &messages, QWidget *parent = nullptr);

    // Disables (or enables) the page control, Change Password, Refresh Data and the Database and
    // Tools menus, in this order.
    void setLocked(bool locked);

    QMenu *mnuFile = nullptr;
    QAction *mnuChangePassword = nullptr;
    QAction *mnuRefreshData = nullptr;
    QAction *mnuExit = nullptr;
    QMenu *mnuDatabase = nullptr;
    QAction *mnuDeleteDepartment = nullptr;
    QAction *mnuDeleteMachine = nullptr;
    QAction *mnuDeleteAllMachines = nullptr;
    QAction *mnuRenameSerialNumber = nullptr;
    QAction *mnuDeleteAccount = nullptr;
    QAction *mnuDeleteAllAccounts = nullptr;
    QAction *mnuDeleteGroup = nullptr;
    QAction *mnuDeleteAllGroups = nullptr;
    QMenu *mnuTools = nullptr;
    QAction *mnuPurgeTempDirectory = nullptr;
    QAction *mnuPurgeArchiveDirectory = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *mnuContents = nullptr;
    QAction *mnuIndex = nullptr;
    QAction *mnuAbout = nullptr;

    QTabWidget *pcMaster = nullptr;
    QWidget *tsDatabase = nullptr;
    QTableView *dbgCustomers = nullptr;
    QTableView *dbgGroups = nullptr;
    QTableView *dbgMachinesMaster = nullptr;
    QTableView *dbgAccountCodes = nullptr;
    QPushButton *btnEditDepartment = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *btnResetMachine = nullptr;
    QPushButton *btnResetAccount = nullptr;

public Q_SLOTS:
    void btnResetMachineClick();
    void btnResetAccountClick();
    void mnuDeleteDepartmentClick();
    void mnuDeleteMachineClick();
    void mnuDeleteAllMachinesClick();
    void mnuRenameSerialNumberClick();
    void mnuDeleteAccountClick();
    void mnuDeleteAllAccountsClick();
    void mnuDeleteGroupClick();
    void mnuDeleteAllGroupsClick();
    void mnuPurgeTempDirectoryClick();
    void mnuPurgeArchiveDirectoryClick();
    void mnuChangePasswordClick();
    void mnuRefreshDataClick();
    void mnuExitClick();
    void mnuContentsClick();
    void mnuIndexClick();
    void mnuAboutClick();

private:
    void buildMenus();
    void buildPage();
    void FormCreate();
    QTableView *bindList(TableComponent &table, const char *name, const QList<int> &shownColumns);
    // Asks a Yes/No question; only Yes lets the command go on.
    bool askYes(const QString &question);
    // Purges the current department's folder in the column after the question.
    void purgeFolder(int questionText, const QString &folderColumn);
    void openHelp(const QString &topic);

    TdmADOQuelt &m_dm;
    MessageSink &m_messages;
};

} // namespace quelt::tool

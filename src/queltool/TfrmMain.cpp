/*
 * Builds and runs the tool's main window: menus, and four list panels bound to the data module's
 * tables. Most commands ask a yes/no question and then call one data module method. Construction
 * order matters: buildMenus and buildPage create the widgets that FormCreate fills with catalogue
 * texts, and the fixed size is set only after all of them exist. A failed connection closes the
 * window. setLocked greys out the page and all menus except Exit and Help while the password gate
 * is open.
 */
#include "TfrmMain.h"

#include "FilteredLineEdit.h"
#include "TfrmAbout.h"
#include "TfrmChangePassword.h"
#include "TfrmRenameSerialNumber.h"
#include "ToolIcon.h"
#include "ToolVersion.h"
#include "core/common/FolderPurge.h"
#include "core/common/MessageSink.h"
#include "core/settings/AppPath.h"
#include "core/texts/TextCatalogue.h"
#include "queltool/core/TdmADOQuelt.h"
#include "queltool/core/ToolTexts.h"
#include "widgets/GuardedCommand.h"
#include "widgets/HelpFile.h"
#include "widgets/MenuCommands.h"
#include "widgets/WindowCaption.h"
#include "widgets/NamedWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quelt::tool {

using namespace MenuCommands;

namespace {

// The window's fixed inner size; the constructor adds the menu bar's height on top.
constexpr int ClientWidth = 1010;
constexpr int ClientHeight = 509;

QWidget *listPanel(QWidget *parent, QPushButton *heading, QTableView *list)
{
    // Stacks a heading button over its list with no margins, so the four panels line up edge to
    // edge.
    auto *panel = new QWidget(parent);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(heading);
    layout->addWidget(list);
    return panel;
}

} // namespace

TfrmMain::TfrmMain(TdmADOQuelt &dm, MessageSink &messages, QWidget *parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                      | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_dm(dm)
    , m_messages(messages)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(toolIcon());
    buildMenus();
    buildPage();
    FormCreate();
    // Fixed after FormCreate, so the menu bar's height hint reflects its final titles.
    setFixedSize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
    // Centred on the primary screen's free area; without a primary screen the window keeps its
    // default place.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // A failed connection closes the window the same way Exit does.
    connect(&m_dm, &TdmADOQuelt::connectionFailed, this, &QWidget::close);
}

void TfrmMain::buildMenus()
{
    // Menus and commands are created here without text; FormCreate sets every title, so a new
    // command needs an entry there too.
    mnuFile = addMenu(menuBar(), QStringLiteral("mnuFile"));
    mnuChangePassword
        = addCommand(mnuFile, QStringLiteral("mnuChangePassword"), this, &TfrmMain::mnuChangePasswordClick);
    mnuFile->addSeparator();
    mnuRefreshData = addCommand(mnuFile, QStringLiteral("mnuRefreshData"), this, &TfrmMain::mnuRefreshDataClick);
    mnuRefreshData->setShortcut(QKeySequence(Qt::Key_F5));
    mnuFile->addSeparator();
    mnuExit = addCommand(mnuFile, QStringLiteral("mnuExit"), this, &TfrmMain::mnuExitClick);

    mnuDatabase = addMenu(menuBar(), QStringLiteral("mnuDatabase"));
    mnuDeleteDepartment
        = addCommand(mnuDatabase, QStringLiteral("mnuDeleteDepartment"), this, &TfrmMain::mnuDeleteDepartmentClick);
    mnuDatabase->addSeparator();
    mnuDeleteMachine
        = addCommand(mnuDatabase, QStringLiteral("mnuDeleteMachine"), this, &TfrmMain::mnuDeleteMachineClick);
    mnuDeleteAllMachines
        = addCommand(mnuDatabase, QStringLiteral("mnuDeleteAllMachines"), this, &TfrmMain::mnuDeleteAllMachinesClick);
    mnuRenameSerialNumber
        = addCommand(mnuDatabase, QStringLiteral("mnuRenameSerialNumber"), this, &TfrmMain::mnuRenameSerialNumberClick);
    mnuDatabase->addSeparator();
    mnuDeleteAccount
        = addCommand(mnuDatabase, QStringLiteral("mnuDeleteAccount"), this, &TfrmMain::mnuDeleteAccountClick);
    mnuDeleteAllAccounts
        = addCommand(mnuDatabase, QStringLiteral("mnuDeleteAllAccounts"), this, &TfrmMain::mnuDeleteAllAccountsClick);
    mnuDatabase->addSeparator();
    mnuDeleteGroup = addCommand(mnuDatabase, QStringLiteral("mnuDeleteGroup"), this, &TfrmMain::mnuDeleteGroupClick);
    mnuDeleteAllGroups
        = addCommand(mnuDatabase, QStringLiteral("mnuDeleteAllGroups"), this, &TfrmMain::mnuDeleteAllGroupsClick);

    mnuTools = addMenu(menuBar(), QStringLiteral("mnuTools"));
    mnuPurgeTempDirectory
        = addCommand(mnuTools, QStringLiteral("mnuPurgeTempDirectory"), this, &TfrmMain::mnuPurgeTempDirectoryClick);
    mnuTools->addSeparator();
    mnuPurgeArchiveDirectory = addCommand(mnuTools, QStringLiteral("mnuPurgeArchiveDirectory"), this,
                                          &TfrmMain::mnuPurgeArchiveDirectoryClick);

    addHelpMenu(menuBar(), this);
}

// Shows a table in a read-only view with single-row selection. Only the columns in shownColumns
// are visible, and this is applied again on every model reset. The view's current row and the
// table's current row are kept in step in both directions.
QTableView *TfrmMain::bindList(TableComponent &table, const char *name, const QList<int> &shownColumns)
{
    auto *list = named(new QTableView(this), name);
    list->setModel(&table);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
    list->horizontalHeader()->setStretchLastSection(true);
    list->horizontalHeader()->setHighlightSections(false);
    // The selected row stays visible while another list has the focus.
    QPalette palette = list->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    list->setPalette(palette);

    // Runs now and after every model reset, because column hiding is set per column and a reset
    // can change the column count.
    const auto showColumns = [list, &table, shownColumns] {
        for (int c = 0; c < table.columnCount(); ++c)
            list->setColumnHidden(c, !shownColumns.contains(c));
        // A wider first column only when two columns show. With {0, 1}, column 0 gets 120 pixels
        // and column 1 stretches to the edge; a single column simply stretches.
        if (shownColumns.size() > 1)
            list->setColumnWidth(shownColumns.first(), 120);
    };
    showColumns();
    connect(&table, &QAbstractItemModel::modelReset, list, showColumns);

    // The selected row is the table's current row, both ways.
    connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, &table,
            [&table](const QModelIndex &current) {
                // An invalid current index, as when the view's model is empty, leaves the table's
                // row unchanged.
                if (current.isValid())
                    table.setCurrentRow(current.row());
            });
    connect(&table, &TableComponent::currentRowChanged, list, [list](int row) {
        // A negative row, meaning no current row, leaves the selection as it is. A row that is
        // already current is not selected again, so the echo coming back from the view does not
        // loop.
        if (row >= 0 && list->currentIndex().row() != row)
            list->selectRow(row);
    });
    return list;
}

void TfrmMain::buildPage()
{
    pcMaster = named(new QTabWidget(this), "pcMaster");
    tsDatabase = named(new QWidget(pcMaster), "tsDatabase");
    // One tab with an empty title; FormCreate gives it its text.
    pcMaster->addTab(tsDatabase, QString());

    const auto headingButton = [this](const char *name) {
        auto *button = named(new QPushButton(this), name);
        button->setAutoDefault(false);
        return button;
    };
    btnEditDepartment = headingButton("btnEditDepartment"); // a heading only: no action
    Button1 = headingButton("Button1"); // a heading only: no action
    btnResetMachine = headingButton("btnResetMachine");
    btnResetAccount = headingButton("btnResetAccount");
    // The two reset headings are the only heading buttons wired to handlers.
    GuardedCommand::onClicked(btnResetMachine, this, &TfrmMain::btnResetMachineClick);
    GuardedCommand::onClicked(btnResetAccount, this, &TfrmMain::btnResetAccountClick);

    // Departments and groups show only their first column; machines and account codes show two.
    dbgCustomers = bindList(m_dm.MSTblDepartments(), "dbgCustomers", {0});
    dbgGroups = bindList(m_dm.mstblGroups(), "dbgGroups", {0});
    dbgMachinesMaster = bindList(m_dm.mstblMachines(), "dbgMachinesMaster", {0, 1});
    dbgAccountCodes = bindList(m_dm.mstblAccountCodes(), "dbgAccountCodes", {0, 1});

    auto *row = new QHBoxLayout(tsDatabase);
    row->setContentsMargins(6, 6, 6, 6);
    // Stretch factors 22, 20, 29 and 29 split the row's width in those proportions, so out of 100
    // parts each of the last two lists gets 29.
    row->addWidget(listPanel(tsDatabase, btnEditDepartment, dbgCustomers), 22);
    row->addWidget(listPanel(tsDatabase, Button1, dbgGroups), 20);
    row->addWidget(listPanel(tsDatabase, btnResetMachine, dbgMachinesMaster), 29);
    row->addWidget(listPanel(tsDatabase, btnResetAccount, dbgAccountCodes), 29);
    setCentralWidget(pcMaster);
}

void TfrmMain::FormCreate()
{
    mnuFile->setTitle(tx(1));
    mnuChangePassword->setText(tx(150));
    mnuRefreshData->setText(tx(35));
    mnuExit->setText(tx(3));
    mnuDatabase->setTitle(tx(151));
    mnuDeleteDepartment->setText(tx(152));
    mnuDeleteMachine->setText(tx(153));
    mnuDeleteAllMachines->setText(tx(154));
    mnuRenameSerialNumber->setText(tx(155));
    mnuDeleteAccount->setText(tx(156));
    mnuDeleteAllAccounts->setText(tx(157));
    mnuDeleteGroup->setText(tx(373));
    mnuDeleteAllGroups->setText(tx(374));
    mnuTools->setTitle(tx(158));
    mnuPurgeTempDirectory->setText(tx(159));
    mnuPurgeArchiveDirectory->setText(tx(160));
    // The tab is found through indexOf, so its text still lands right if more tabs are added
    // before it.
    pcMaster->setTabText(pcMaster->indexOf(tsDatabase), tx(188));
    pcMaster->setCurrentWidget(tsDatabase);
    btnEditDepartment->setText(tx(4));
    // Column titles are set on the tables themselves, and the views show them in their headers.
    m_dm.MSTblDepartments().setColumnTitle(0, tx(28));
    Button1->setText(tx(359));
    m_dm.mstblGroups().setColumnTitle(0, tx(28));
    btnResetMachine->setText(tx(186));
    m_dm.mstblMachines().setColumnTitle(0, tx(55));
    m_dm.mstblMachines().setColumnTitle(1, tx(56));
    btnResetAccount->setText(tx(187));
    m_dm.mstblAccountCodes().setColumnTitle(0, tx(65));
    m_dm.mstblAccountCodes().setColumnTitle(1, tx(66));

    setWindowTitle(windowCaption(tx(164), QStringLiteral("MS SQL"), versionText(), buildText()));

    // The folder "Temp" beside the tool; whether it could be made is not tested.
    const QString temp = AppPath::file(QStringLiteral("Temp"));
    if (!QFileInfo::exists(temp))
        QDir().mkpath(temp);
}

void TfrmMain::setLocked(bool locked)
{
    pcMaster->setEnabled(!locked);
    mnuChangePassword->setEnabled(!locked);
    mnuRefreshData->setEnabled(!locked);
    // Whole menus are disabled through their menu actions; the File menu stays usable, so Exit
    // still works while locked.
    mnuDatabase->menuAction()->setEnabled(!locked);
    mnuTools->menuAction()->setEnabled(!locked);
}

bool TfrmMain::askYes(const QString &question)
{
    // Any answer other than Yes counts as no.
    return m_messages.message(question, MsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes;
}

void TfrmMain::btnResetMachineClick()
{
    // Each command below asks its own catalogue question and calls the matching data module method
    // only on Yes. No arguments are passed, so the row or rows affected are chosen inside the data
    // module.
    if (askYes(tx(165)))
        m_dm.ResetMachine();
}

void TfrmMain::btnResetAccountClick()
{
    if (askYes(tx(166)))
        m_dm.ResetAccount();
}

void TfrmMain::mnuDeleteDepartmentClick()
{
    if (askYes(tx(167)))
        m_dm.DeleteDepartment();
}

void TfrmMain::mnuDeleteMachineClick()
{
    if (askYes(tx(168)))
        m_dm.DeleteMachine();
}

void TfrmMain::mnuDeleteAllMachinesClick()
{
    if (askYes(tx(169)))
        m_dm.DeleteAllMachines();
}

void TfrmMain::mnuRenameSerialNumberClick()
{
    TfrmRenameSerialNumber frmRenameSerialNumber(m_messages, this);
    // With no machine row there is no serial number to rename, so nothing is asked.
    if (m_dm.mstblMachines().isEmpty())
        return;
    if (!askYes(tx(207)))
        return;
    frmRenameSerialNumber.ebOldSerialNumber->setText(
        m_dm.mstblMachines().currentValue(QStringLiteral("SerialNumber")).toString());
    // The old number is taken before exec, so the rename uses the number shown when the dialog
    // opened, whatever happens to the edit later.
    const QString oldSerialNumber = frmRenameSerialNumber.ebOldSerialNumber->text();
    if (frmRenameSerialNumber.exec() == QDialog::Accepted)
        m_dm.RenameSerialNumber(oldSerialNumber, frmRenameSerialNumber.ebNewSerialNumber->text());
}

void TfrmMain::mnuDeleteAccountClick()
{
    if (askYes(tx(170)))
        m_dm.DeleteAccount();
}

void TfrmMain::mnuDeleteAllAccountsClick()
{
    if (askYes(tx(171)))
        m_dm.DeleteAllAccounts();
}

void TfrmMain::mnuDeleteGroupClick()
{
    if (askYes(tx(375)))
        m_dm.DeleteGroup();
}

void TfrmMain::mnuDeleteAllGroupsClick()
{
    if (askYes(tx(376)))
        m_dm.DeleteAllGroups();
}

void TfrmMain::purgeFolder(int questionText, const QString &folderColumn)
{
    QString path;
    // The current department's folder value goes through FolderPurge::check, which also fills
    // path. A failure adds path to the message only when path is not empty.
    const FolderPurge::Check check = FolderPurge::check(m_dm.MSTblDepartments().currentValue(folderColumn), &path);
    if (check != FolderPurge::Check::Ok) {
        m_messages.error(path.isEmpty() ? tx(ToolTexts::FolderCannotBePurged)
                                        : tx(ToolTexts::FolderCannotBePurged) + QLatin1Char('\n') + path);
        return;
    }
    // The question names the folder, so the user sees exactly which path is about to be purged.
    if (!askYes(tx(questionText) + QLatin1Char('\n') + path))
        return;
    FolderPurge::purge(path);
}

void TfrmMain::mnuPurgeTempDirectoryClick()
{
    // The text number picks the question; the column picks the current department's folder.
    purgeFolder(212, QStringLiteral("TemporaryDirectory"));
}

void TfrmMain::mnuPurgeArchiveDirectoryClick()
{
    purgeFolder(213, QStringLiteral("ArchiveDirectory"));
}

void TfrmMain::mnuChangePasswordClick()
{
    TfrmChangePassword frmChangePassword(m_messages, this);
    // Its result is not used, because the dialog stores the password itself on OK.
    frmChangePassword.exec();
}

void TfrmMain::mnuRefreshDataClick()
{
    // Refresh, also on F5, reconnects the whole data module rather than re-reading one table.
    m_dm.ReconnectDatabase();
}

void TfrmMain::mnuExitClick()
{
    // Exit takes the same close path as the close box and a failed connection.
    close();
}

void TfrmMain::openHelp(const QString &topic)
{
    // The tool's help file, when the installation has one beside the tool.
    const HelpFile help(AppPath::get(), QStringLiteral("Quelt.hlp"));
    // Without a help file beside the tool, the help commands do nothing and show no message.
    if (help.isPresent())
        HelpFile::openInViewer(help.path(), topic);
}

void TfrmMain::mnuContentsClick()
{
    openHelp(QStringLiteral("contents"));
}

void TfrmMain::mnuIndexClick()
{
    openHelp(QStringLiteral("index"));
}

void TfrmMain::mnuAboutClick()
{
    TfrmAbout frmAbout(this);
    frmAbout.exec();
}

} // namespace quelt::tool

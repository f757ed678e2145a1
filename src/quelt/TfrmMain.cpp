/*
 * Builds and runs the program's main window: a menu bar, a tool bar of three commands, a
 * department bar and two master-detail pages for devices and accounts. Each page has a list with
 * its totals beside a splitter and detail tabs. The constructor only lays out widgets and texts.
 * bindData later attaches the data module's data sets to every grid and field and creates the
 * custom reports; until then m_dm is null, and many commands check it and do nothing. Menu and
 * button commands run inside GuardedCommand, and many open their dialogs through the live-forms
 * registry of QueltServices, which also supplies messages, clock and program values.
 */
#include "TfrmMain.h"

#include "TfrmAbout.h"
#include "TfrmAddGroup.h"
#include "TfrmEditGroup.h"
#include "CustomReports.h"
#include "DialogInstance.h"
#include "LiveForms.h"
#include "TfrmAccountCodes.h"
#include "TfrmAddDepartment.h"
#include "TfrmAddStandAloneMachine.h"
#include "TfrmMachines.h"
#include "TfrmSelectCustomer.h"
#include "BillingHistoryGrid.h"
#include "DbGrid.h"
#include "DbEdit.h"
#include "TfrmEmailCollect.h"
#include "TfrmExportToFile.h"
#include "TfrmImportAliases.h"
#include "MachineDetailsTab.h"
#include "MainGridColumns.h"
#include "TfrmPreview.h"
#include "TfrmUpdateStandAlone.h"
#include "TfrmDeviceReports.h"
#include "TfrmReportType.h"
#include "ProgramValues.h"
#include "QueltPictures.h"
#include "QueltServices.h"
#include "core/db/Schema.h"
#include "core/db/StagingRun.h"
#include "TotalsPanel.h"
#include "WorkingFolders.h"
#include "core/common/Clock.h"
#include "core/common/MessageSink.h"
#include "core/db/DataSet.h"
#include "core/db/TdmADOQuelt.h"
#include "core/groups/GroupNames.h"
#include "core/processing/DataModuleProcessing.h"
#include "core/log/LogFile.h"
#include "core/manualentry/ManualEntry.h"
#include "core/manualentry/ManualEntryCommand.h"
#include "core/settings/AppPath.h"
#include "core/settings/QueltDbSettings.h"
#include "core/texts/TextCatalogue.h"
#include "widgets/GuardedCommand.h"
#include "widgets/HelpFile.h"
#include "widgets/MenuCommands.h"
#include "widgets/WindowCaption.h"
#include "widgets/WindowPlacement.h"
#include "widgets/filedialogs/PrintFileChooser.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace quelt {

namespace column = db::schema::column;

using namespace MenuCommands;

namespace {

constexpr int ToolBarHeight = 43;
constexpr int ToolButtonHeight = 27;
constexpr int DepartmentBarHeight = 45;
constexpr int MachinesPaneWidth = 320;
constexpr int AccountsPaneWidth = 275;
constexpr int SplitterWidth = 4;
// The designed client size; masterDetailPage splits its width between list and details, 320 and
// 629 on the device page and 275 and 674 on the accounts page.
const QSize DesignClientSize(949, 604);

// Looked up in the program folder by showHelp.
const QString HelpFileName = QStringLiteral("Quelt.chm");

// Wraps a detail grid in its own tab page with a 2-pixel margin.
QWidget *pageWithGrid(const QString &objectName, DbGrid *grid)
{
    auto *page = new QWidget;
    page->setObjectName(objectName);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(grid);
    grid->setParent(page);
    return page;
}

// A page of pcMaster: the list with its totals panel under it in a pane of the given width, a
// splitter the user can drag, and the detail tabs filling the rest.
QWidget *masterDetailPage(const QString &objectName, DbGrid *list, TotalsPanel *totals, QTabWidget *details,
                          int paneWidth)
{
    auto *page = new QWidget;
    page->setObjectName(objectName);
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(2, 2, 2, 2);

    auto *splitter = new QSplitter(Qt::Horizontal, page);
    splitter->setHandleWidth(SplitterWidth);
    // Neither side can be dragged down to nothing.
    splitter->setChildrenCollapsible(false);
    pageLayout->addWidget(splitter);

    auto *pane = new QWidget(splitter);
    // The pane's name is pnl plus the list's name after its first three characters:
    // dbgMachinesMaster gives pnlMachinesMaster.
    pane->setObjectName(QStringLiteral("pnl") + list->objectName().mid(3));
    auto *paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(2);
    paneLayout->addWidget(list, 1);
    paneLayout->addWidget(totals);

    splitter->addWidget(pane);
    splitter->addWidget(details);
    // Stretch 0 on the pane and 1 on the details, so when the window grows only the details widen.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({paneWidth, DesignClientSize.width() - paneWidth});
    return page;
}

} // namespace

TfrmMain::TfrmMain(QueltServices &services, QWidget *parent)
    : QMainWindow(parent)
    , PrintDialog1(new QPrinter(QPrinter::HighResolution))
    , m_services(services)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(QueltPictures::windowIcon());

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("pnlClient"));
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(client);

    // The tool bar and the department bar come before pcMaster, and the pages after it, because
    // buildMachinesPage and buildAccountsPage add their tabs to pcMaster.
    buildMenus();
    buildToolBar(client);
    buildDepartmentBar(client);
    pcMaster = new QTabWidget(client);
    pcMaster->setObjectName(QStringLiteral("pcMaster"));
    buildMachinesPage();
    buildAccountsPage();
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel2);
    layout->addWidget(pcMaster, 1);

    // The menu bar's height is added so that the client area starts at the design size of 949 by
    // 604.
    resize(DesignClientSize.width(), DesignClientSize.height() + menuBar()->sizeHint().height());
    // Comes last because localise sets texts on every widget built above.
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    delete PrintDialog1;
}

void TfrmMain::buildMenus()
{
    mnuMain = menuBar();
    mnuMain->setObjectName(QStringLiteral("mnuMain"));

    mnuFile = addMenu(mnuMain, QStringLiteral("mnuFile"));
    mnuPrint = addCommand(mnuFile, QStringLiteral("mnuPrint"));
    mnuPreview = addCommand(mnuFile, QStringLiteral("mnuPreview"));
    mnuFile->addSeparator();
    mnuRefreshData = addCommand(mnuFile, QStringLiteral("mnuRefreshData"));
    // F5 reconnects, through mnuRefreshDataClick.
    mnuRefreshData->setShortcut(QKeySequence(Qt::Key_F5));
    mnuFile->addSeparator();
    mnuExportData = addCommand(mnuFile, QStringLiteral("mnuExportData"));
    mnuFile->addSeparator();
    mnuExit = addCommand(mnuFile, QStringLiteral("mnuExit"));

    mnuDepartment = addMenu(mnuMain, QStringLiteral("mnuDepartment"));
    mnuSelectDepartment = addCommand(mnuDepartment, QStringLiteral("mnuSelectDepartment"));
    mnuDepartment->addSeparator();
    mnuEditDepartment = addCommand(mnuDepartment, QStringLiteral("mnuEditDepartment"));
    mnuAddDepartment = addCommand(mnuDepartment, QStringLiteral("mnuAddDepartment"));

    mnuMachines = addMenu(mnuMain, QStringLiteral("mnuMachines"));
    mnuEditMachines = addCommand(mnuMachines, QStringLiteral("mnuEditMachines"));
    mnuMachines->addSeparator();
    mnuAddStandAloneMachine = addCommand(mnuMachines, QStringLiteral("mnuAddStandAloneMachine"));

    mnuAccounts = addMenu(mnuMain, QStringLiteral("mnuAccounts"));
    mnuEditAccounts = addCommand(mnuAccounts, QStringLiteral("mnuEditAccounts"));
    mnuAccounts->addSeparator();
    mnuMarkAsBilled = addCommand(mnuAccounts, QStringLiteral("mnuMarkAsBilled"));
    mnuAccounts->addSeparator();
    mnuImportAliases = addCommand(mnuAccounts, QStringLiteral("mnuImportAliases"));

    mnuGroups = addMenu(mnuMain, QStringLiteral("mnuGroups"));
    mnuAddGroup = addCommand(mnuGroups, QStringLiteral("mnuAddGroup"));
    mnuEditGroup = addCommand(mnuGroups, QStringLiteral("mnuEditGroup"));

    mnuReports = addMenu(mnuMain, QStringLiteral("mnuReports"));
    mnuReportType = addCommand(mnuReports, QStringLiteral("mnuReportType"));
    mnuMachineReports = addCommand(mnuReports, QStringLiteral("mnuMachineReports"));
    mnuCustomReports = addSubmenu(mnuReports, QStringLiteral("mnuCustomReports"));
    mnuPreviewReport = addCommand(mnuCustomReports, QStringLiteral("mnuPreviewReport"));
    mnuLoadExistingReport = addCommand(mnuCustomReports, QStringLiteral("mnuLoadExistingReport"));
    mnuCreateNewReport = addCommand(mnuCustomReports, QStringLiteral("mnuCreateNewReport"));

    addHelpMenu(mnuMain, this);

    // The commands of this window. The others are connected by the parts that provide them.
    GuardedCommand::onTriggered(mnuPrint, this, &TfrmMain::mnuPrintClick);
    GuardedCommand::onTriggered(mnuPreview, this, &TfrmMain::mnuPreviewClick);
    GuardedCommand::onTriggered(mnuRefreshData, this, &TfrmMain::mnuRefreshDataClick);
    GuardedCommand::onTriggered(mnuExportData, this, &TfrmMain::mnuExportDataClick);
    GuardedCommand::onTriggered(mnuImportAliases, this, &TfrmMain::mnuImportAliasesClick);
    GuardedCommand::onTriggered(mnuExit, this, &TfrmMain::mnuExitClick);
    GuardedCommand::onTriggered(mnuAddGroup, this, &TfrmMain::mnuAddGroupClick);
    GuardedCommand::onTriggered(mnuEditGroup, this, &TfrmMain::mnuEditGroupClick);
    GuardedCommand::onTriggered(mnuReportType, this, &TfrmMain::mnuReportTypeClick);
    GuardedCommand::onTriggered(mnuMachineReports, this, &TfrmMain::mnuMachineReportsClick);
    GuardedCommand::onTriggered(mnuPreviewReport, this, &TfrmMain::mnuPreviewReportClick);
    GuardedCommand::onTriggered(mnuLoadExistingReport, this, &TfrmMain::mnuLoadExistingReportClick);
    GuardedCommand::onTriggered(mnuCreateNewReport, this, &TfrmMain::mnuCreateNewReportClick);
    GuardedCommand::onTriggered(mnuSelectDepartment, this, &TfrmMain::mnuSelectDepartmentClick);
    GuardedCommand::onTriggered(mnuEditDepartment, this, &TfrmMain::mnuEditDepartmentClick);
    GuardedCommand::onTriggered(mnuAddDepartment, this, &TfrmMain::mnuAddDepartmentClick);
    GuardedCommand::onTriggered(mnuEditMachines, this, &TfrmMain::mnuEditMachinesClick);
    GuardedCommand::onTriggered(mnuAddStandAloneMachine, this, &TfrmMain::mnuAddStandAloneMachineClick);
    GuardedCommand::onTriggered(mnuEditAccounts, this, &TfrmMain::mnuEditAccountsClick);
    GuardedCommand::onTriggered(mnuMarkAsBilled, this, &TfrmMain::mnuMarkAsBilledClick);
}

void TfrmMain::buildToolBar(QWidget *parent)
{
    ToolBar1 = new QFrame(parent);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(ToolBarHeight);
    ToolBar1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    btnCollectEmails = new QPushButton(ToolBar1);
    btnCollectEmails->setObjectName(QStringLiteral("btnCollectEmails"));
    btnCollectAllEmails = new QPushButton(ToolBar1);
    btnCollectAllEmails->setObjectName(QStringLiteral("btnCollectAllEmails"));
    btnUpdateStandAlone = new QPushButton(ToolBar1);
    btnUpdateStandAlone->setObjectName(QStringLiteral("btnUpdateStandAlone"));
    // Tab focus only: a mouse click on a button does not take the focus from the grids.
    for (QPushButton *button : {btnCollectEmails, btnCollectAllEmails, btnUpdateStandAlone})
        button->setFocusPolicy(Qt::TabFocus);
    // The tool bar has no layout; the window watches its resize events so that FormResize can
    // place the buttons.
    ToolBar1->installEventFilter(this);
    // The collection commands: the current department's mailbox, and every department's in turn.
    GuardedCommand::onClicked(btnCollectEmails, this, [this] {
        // Without a bound data module the collection buttons do nothing.
        if (m_dm)
            TfrmEmailCollect::btnCollectEmailsClick(*m_dm, m_services, this);
    });
    GuardedCommand::onClicked(btnCollectAllEmails, this, [this] {
        if (m_dm)
            TfrmEmailCollect::btnCollectAllEmailsClick(*m_dm, m_services, this);
    });
    connect(btnUpdateStandAlone, &QPushButton::clicked, this,
            [this] { GuardedCommand::run([this] { btnUpdateStandAloneClick(); }); });
}

void TfrmMain::buildDepartmentBar(QWidget *parent)
{
    Panel2 = new QFrame(parent);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(DepartmentBarHeight);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Bound to atblDepartments only in bindData.
    dbeDName = new DbEdit(QStringLiteral("dbeDName"), column::Name, Panel2);
    dbeDName->setFixedWidth(275);
    QFont bold = dbeDName->font();
    bold.setBold(true);
    dbeDName->setFont(bold);
    dbeDDepartmentID = new DbEdit(QStringLiteral("dbeDDepartmentID"), column::DepartmentID, Panel2);
    dbeDDepartmentID->setFixedWidth(53);
    lblDepartmentID = new QLabel(Panel2);
    lblDepartmentID->setObjectName(QStringLiteral("lblDepartmentID"));
    AdvPicture1 = new QLabel(Panel2);
    AdvPicture1->setObjectName(QStringLiteral("AdvPicture1"));
    // The logo is drawn at the label's own fixed size.
    AdvPicture1->setFixedSize(220, 30);
    AdvPicture1->setPixmap(QueltPictures::logo(QSize(220, 30)));

    auto *layout = new QHBoxLayout(Panel2);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(dbeDName);
    layout->addSpacing(8);
    layout->addWidget(dbeDDepartmentID);
    layout->addWidget(lblDepartmentID);
    layout->addStretch(1);
    layout->addWidget(AdvPicture1);
}

void TfrmMain::buildMachinesPage()
{
    // Its columns widen to a long device label or the platform's date and time ("Last Collected").
    dbgMachinesMaster = new DbGrid(QStringLiteral("dbgMachinesMaster"), MainGridColumns::machinesMaster(),
                                   DbGrid::ReadOnly | DbGrid::MasterList | DbGrid::FitContents);
    // Made without a parent; masterDetailPage places it in the list's pane.
    Panel11 = new TotalsPanel(QStringLiteral("Panel11"), QStringLiteral("Machines"), nullptr);
    PageControl2 = new QTabWidget;
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    tsMachineDetails = new MachineDetailsTab(PageControl2);
    dbgAccountsDetail
        = new DbGrid(QStringLiteral("dbgAccountsDetail"), MainGridColumns::accountsDetail(), DbGrid::ReadOnly);
    tsMachineAccounts = pageWithGrid(QStringLiteral("tsMachineAccounts"), dbgAccountsDetail);
    PageControl2->addTab(tsMachineDetails, QString());
    PageControl2->addTab(tsMachineAccounts, QString());

    tsMachines
        = masterDetailPage(QStringLiteral("tsMachines"), dbgMachinesMaster, Panel11, PageControl2, MachinesPaneWidth);
    // Takes the splitter made by masterDetailPage and names it.
    splMachines = tsMachines->findChild<QSplitter *>();
    splMachines->setObjectName(QStringLiteral("Splitter1"));
    pcMaster->addTab(tsMachines, QString());
}

void TfrmMain::buildAccountsPage()
{
    dbgAccountsMaster = new DbGrid(QStringLiteral("dbgAccountsMaster"), MainGridColumns::accountsMaster(),
                                   DbGrid::ReadOnly | DbGrid::MasterList | DbGrid::FixedWidths);
    Panel7 = new TotalsPanel(QStringLiteral("Panel7"), QStringLiteral("Accounts"), nullptr);
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    dbgMachinesDetail
        = new DbGrid(QStringLiteral("dbgMachinesDetail"), MainGridColumns::machinesDetail(), DbGrid::ReadOnly);
    tsReadingDetails = pageWithGrid(QStringLiteral("tsReadingDetails"), dbgMachinesDetail);
    dbgBillingHistory = new BillingHistoryGrid(m_services);
    tsBillingHistory = pageWithGrid(QStringLiteral("tsBillingHistory"), dbgBillingHistory);
    PageControl1->addTab(tsReadingDetails, QString());
    PageControl1->addTab(tsBillingHistory, QString());

    tsAccounts
        = masterDetailPage(QStringLiteral("tsAccounts"), dbgAccountsMaster, Panel7, PageControl1, AccountsPaneWidth);
    splAccounts = tsAccounts->findChild<QSplitter *>();
    splAccounts->setObjectName(QStringLiteral("Splitter2"));
    pcMaster->addTab(tsAccounts, QString());
}

void TfrmMain::localise()
{
    mnuFile->setTitle(tx(1));
    mnuPrint->setText(tx(240));
    mnuPreview->setText(tx(241));
    mnuRefreshData->setText(tx(35));
    mnuExportData->setText(tx(260));
    mnuExit->setText(tx(3));
    mnuDepartment->setTitle(tx(4));
    mnuSelectDepartment->setText(tx(5));
    mnuEditDepartment->setText(tx(6));
    mnuAddDepartment->setText(tx(7));
    mnuMachines->setTitle(tx(8));
    mnuEditMachines->setText(tx(9));
    mnuAddStandAloneMachine->setText(tx(10));
    mnuAccounts->setTitle(tx(11));
    mnuEditAccounts->setText(tx(12));
    mnuMarkAsBilled->setText(tx(13));
    mnuImportAliases->setText(tx(265));
    mnuGroups->setTitle(tx(359));
    mnuAddGroup->setText(tx(360));
    mnuEditGroup->setText(tx(361));
    mnuReports->setTitle(tx(14));
    mnuReportType->setText(tx(15));
    mnuMachineReports->setText(tx(331));
    mnuCustomReports->setTitle(tx(286));
    mnuPreviewReport->setText(tx(287));
    mnuLoadExistingReport->setText(tx(288));
    mnuCreateNewReport->setText(tx(289));

    btnCollectEmails->setText(tx(18));
    btnCollectAllEmails->setText(tx(362));
    btnUpdateStandAlone->setText(tx(19));
    lblDepartmentID->setText(tx(294));

    // Each tab is found with indexOf, so its text does not depend on the order the tabs were added
    // in.
    pcMaster->setTabText(pcMaster->indexOf(tsMachines), tx(8));
    pcMaster->setTabText(pcMaster->indexOf(tsAccounts), tx(11));
    PageControl2->setTabText(PageControl2->indexOf(tsMachineDetails), tx(335));
    PageControl2->setTabText(PageControl2->indexOf(tsMachineAccounts), tx(11));
    PageControl1->setTabText(PageControl1->indexOf(tsReadingDetails), tx(290));
    PageControl1->setTabText(PageControl1->indexOf(tsBillingHistory), tx(291));

    // The panels and the details tab set their own texts.
    Panel11->localise();
    Panel7->localise();
    tsMachineDetails->localise();
    // The grids take their column titles from the catalogue when they are made.
}

void TfrmMain::FormCreate()
{
    localise();

    // The start-up view: page Machines, tab Machine Details, the device totals hidden. The tab
    // handler is connected only afterwards: this setting is the design's, not the user's.
    pcMaster->setCurrentWidget(tsMachines);
    PageControl2->setCurrentIndex(0);
    PageControl1->setCurrentWidget(tsReadingDetails);
    // The device totals show only while a tab other than Machine Details is current; see
    // PageControl2Change.
    Panel11->setVisible(false);
    connect(PageControl2, &QTabWidget::currentChanged, this, &TfrmMain::PageControl2Change);

    ProgramValues &values = m_services.values;
    // Filled before the caption below reads appPath and before prepareFoldersAndLog uses it.
    values.computerName = AppPath::computerName();
    values.appPath = AppPath::get();
    values.versionText = QStringLiteral(QUELT_VERSION_TEXT);
    values.buildText = QStringLiteral(QUELT_BUILD_TEXT);

    // The caption names the database engine from the settings in the program folder, with the
    // version and build texts.
    setWindowTitle(caption(databaseKind(values.appPath), values.versionText, values.buildText));
    QGuiApplication::setApplicationDisplayName(tx(26));

    prepareFoldersAndLog();
}

void TfrmMain::prepareFoldersAndLog()
{
    ProgramValues &values = m_services.values;
    // Any std::exception from the folders or the log becomes one error box with texts 226 and 227;
    // start-up then goes on.
    try {
        WorkingFolders::createMissing(values.appPath);
        values.logFileName = WorkingFolders::logFileName(values.appPath);
        LogFile log(values.logFileName);
        log.ensureExists();
        // The start line is the clock's time stamp followed by the start marker.
        log.logMessage(LogFile::timestamp(m_services.clock->now())
                       + QStringLiteral(", Quelt started --------------------------"));
    } catch (const std::exception &) {
        m_services.messages->message(tx(226) + QLatin1Char('\n') + tx(227), MsgDlgType::mtError, mbOK);
    }
}

QString TfrmMain::caption(const QString &databaseKind, const QString &versionText, const QString &buildText)
{
    return windowCaption(tx(26), databaseKind, versionText, buildText);
}

QString TfrmMain::databaseKind(const QString &programFolder)
{
    const QueltDbSettings settings = QueltDbSettings::readFromFolder(programFolder, QString());
    DbEngine engine = DbEngine::SqlServer;
    // When no engine can be read from the settings, the driver name from the settings is shown
    // instead; each known engine maps to a short display name.
    if (!settings.engine(&engine))
        return settings.driver;
    switch (engine) {
    case DbEngine::SqlServer:
        return QStringLiteral("MS SQL");
    case DbEngine::PostgreSql:
        return QStringLiteral("PostgreSQL");
    case DbEngine::Sqlite:
        return QStringLiteral("SQLite");
    }
    // Reached only for an engine value outside the three cases.
    return QString();
}

void TfrmMain::LogMessage(const QString &line)
{
    // A new LogFile object is made for each line, using the name set in prepareFoldersAndLog.
    LogFile(m_services.values.logFileName).logMessage(line);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Each resize of the tool bar lays its buttons out again; the event still goes on to the base
    // filter.
    if (watched == ToolBar1 && event->type() == QEvent::Resize)
        FormResize();
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::FormResize()
{
    // Three equal widths from the tool bar's width less 12: a 949-pixel bar gives (949-12)/3 =
    // 312, so the buttons start at 0, 312 and 624, each 312 wide.
    const int w = (ToolBar1->width() - 12) / 3;
    // (43-27)/2 = 8 centres the 27-pixel buttons in the 43-pixel bar.
    const int top = (ToolBarHeight - ToolButtonHeight) / 2;
    btnCollectEmails->setGeometry(0, top, w, ToolButtonHeight);
    btnCollectAllEmails->setGeometry(w, top, w, ToolButtonHeight);
    btnUpdateStandAlone->setGeometry(2 * w, top, w, ToolButtonHeight);
}

void TfrmMain::PageControl2Change(int index)
{
    // Index 0 is Machine Details; the device totals show on the other tab only.
    Panel11->setVisible(index != 0);
}

QPixmap TfrmMain::clientAreaPicture()
{
    // The client area drawn into a pixmap, without the menu bar and frame.
    return centralWidget()->grab();
}

void TfrmMain::mnuPrintClick()
{
    QPrintDialog dialog(PrintDialog1, this);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    PrintFileChooser::install(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The window is printed in landscape, scaled to fit the page, whatever the dialog chose.
    PrintDialog1->setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    // The throw ends the command, and the command guard around the print action shows it.
    if (!painter.begin(PrintDialog1))
        throw std::runtime_error(
            QStringLiteral("The printer %1 could not be started.").arg(PrintDialog1->printerName()).toStdString());
    QWidget *client = centralWidget();
    const QRect page = painter.viewport();
    // One scale for both axes keeps the window's shape: a 4000 by 3000 page and a 949 by 604
    // client give min(4.21, 4.97) = 4.21, so the width fills the page.
    const double scale = qMin(double(page.width()) / client->width(), double(page.height()) / client->height());
    painter.scale(scale, scale);
    // DrawChildren without DrawWindowBackground paints the widgets but not the window background.
    client->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
}

void TfrmMain::mnuPreviewClick()
{
    DialogInstance<TfrmPreview> preview(live().frmPreview, this);
    // The picture goes through the clipboard, which keeps it afterwards.
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setPixmap(clientAreaPicture());
    // The preview shows the clipboard's copy of the picture.
    preview->setPicture(clipboard->pixmap());
    // The preview's print button prints the live window, not the picture it shows, through the
    // same guarded path as File > Print.
    connect(&*preview, &TfrmPreview::ToolButton1Click, this,
            [this] { GuardedCommand::run([this] { mnuPrintClick(); }); });
    preview->exec();
}

void TfrmMain::mnuRefreshDataClick()
{
    // Reconnects and returns to the department; the lists follow. A failed connection has been
    // shown and ends the program, as at start.
    if (m_dm && !m_dm->ReconnectDatabase())
        close();
}

void TfrmMain::mnuExportDataClick()
{
    if (m_dm)
        TfrmExportToFile::mnuExportDataClick(m_dm->database(), *m_services.messages, m_services.values.appPath, live(),
                                             this);
}

void TfrmMain::mnuImportAliasesClick()
{
    if (!m_dm)
        return;
    // Taken before the dialog, so that only a connection lost during the import closes the window;
    // a window already disconnected stays open.
    const bool connected = m_dm->isConnected();
    TfrmImportAliases::mnuImportAliasesClick(*m_dm, *m_services.messages, m_services.values.appPath, live(), this);
    // The import ends with a reconnect; a failed connection has been shown and ends the program.
    if (connected && !m_dm->isConnected())
        close();
}

void TfrmMain::mnuExitClick()
{
    // The rows that this program's ended runs left go; other workstations' runs keep theirs, and
    // the rows of a run that died are processed by the next run of their department. A failure
    // leaves the window open and is shown by the command guard.
    if (m_dm) {
        db::StagingRun::clearEndedRuns(m_dm->database());
        // Refreshed only when open, so that it matches the table after the clearing.
        if (m_dm->atblInputData->isOpen())
            m_dm->atblInputData->refresh();
    }
    // Reached only when the clearing did not throw.
    close();
}

void TfrmMain::mnuContentsClick()
{
    showHelp(QStringLiteral("contents"));
}

void TfrmMain::mnuIndexClick()
{
    showHelp(QStringLiteral("index"));
}

void TfrmMain::showHelp(const QString &topic)
{
    const HelpFile help(m_services.values.appPath, HelpFileName);
    // A missing help file is reported with its path in native form and text 267, and no viewer is
    // opened.
    if (!help.isPresent()) {
        m_services.messages->message(QDir::toNativeSeparators(help.path()) + QLatin1Char('\n') + tx(267),
                                     MsgDlgType::mtError, mbOK);
        return;
    }
    // The topic is "contents" or "index", from the two help commands.
    m_services.openHelp(help.path(), topic);
}

void TfrmMain::mnuAboutClick()
{
    DialogInstance<TfrmAbout> about(live().frmAbout, m_services.values, this);
    // Centred before exec, so it opens in the middle of the screen.
    WindowPlacement::centreOnScreen(&*about);
    about->exec();
}

void TfrmMain::btnUpdateStandAloneClick()
{
    if (!m_dm)
        return;
    QueltServices &services = m_services;
    manualentry::ManualEntryCommand command(*m_dm, *services.messages, *services.clock, *services.serialNumberMatched);
    // Each true pushes a wait cursor and each false pops one, so the command must call it in
    // pairs.
    command.setHourglass([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    // The callback shows the stand-alone update form for the entry and returns its exec result to
    // the command.
    command.run([this, &services](manualentry::ManualEntry &entry) {
        DialogInstance<TfrmUpdateStandAlone> form(live().frmUpdateStandAlone, entry, services.platformConfirm, this);
        return form->exec();
    });
}

void TfrmMain::mnuAddGroupClick()
{
    TfrmAddGroup *frmAddGroup = live().frmAddGroup;
    // Nothing happens unless the add-group form exists, the data is bound and the user confirms
    // with OK.
    if (!frmAddGroup || !m_dm || frmAddGroup->exec() != mrOk)
        return;
    // A failed insert is shown by the command guard and leaves nothing behind. The name may have
    // been added on another workstation since the dialog checked it.
    if (groups::GroupNames(*m_dm).add(frmAddGroup->Edit1->text()) == groups::GroupNames::Check::Exists)
        m_services.messages->message(groups::GroupNames::alreadyExists(), MsgDlgType::mtInformation, mbOK);
}

void TfrmMain::mnuEditGroupClick()
{
    // Nothing is shown when the form does not exist.
    if (TfrmEditGroup *frmEditGroup = live().frmEditGroup)
        frmEditGroup->exec();
}

void TfrmMain::mnuReportTypeClick()
{
    TfrmReportType::mnuReportTypeClick(*m_dm, m_services, this);
}

void TfrmMain::mnuMachineReportsClick()
{
    // Nothing is shown when the form does not exist.
    if (TfrmDeviceReports *frmDeviceReports = live().frmDeviceReports)
        frmDeviceReports->exec();
}

void TfrmMain::mnuSelectDepartmentClick()
{
    if (m_dm)
        TfrmSelectCustomer::mnuSelectDepartmentClick(*m_dm, live(), this);
}

void TfrmMain::mnuEditDepartmentClick()
{
    if (m_dm)
        TfrmAddDepartment::mnuEditDepartmentClick(*m_dm, m_services, this);
}

void TfrmMain::mnuAddDepartmentClick()
{
    if (m_dm)
        TfrmAddDepartment::mnuAddDepartmentClick(*m_dm, m_services, this);
}

void TfrmMain::mnuEditMachinesClick()
{
    if (m_dm)
        TfrmMachines::mnuEditMachinesClick(*m_dm, m_services, this);
}

void TfrmMain::mnuAddStandAloneMachineClick()
{
    if (m_dm)
        TfrmAddStandAloneMachine::mnuAddStandAloneMachineClick(*m_dm, m_services, this);
}

void TfrmMain::mnuEditAccountsClick()
{
    if (m_dm)
        TfrmAccountCodes::mnuEditAccountsClick(*m_dm, m_services, this);
}

void TfrmMain::mnuMarkAsBilledClick()
{
    if (!m_dm)
        return;
    MessageSink &messages = *m_services.messages;
    // Only Yes goes on; any other answer leaves the accounts as they are.
    if (messages.message(tx(67), MsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // The hourglass goes however the billing ends.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    DataModuleProcessing processing(*m_dm, messages, *m_services.clock, *m_services.serialNumberMatched, nullptr);
    // Marks as billed first; the master lists are then refreshed so that they show the result.
    processing.billing().MarkAsBilled();
    processing.run().RefreshMasters();
    // The billing history is refreshed only when it is open.
    if (m_dm->aqryBillingHistory->isOpen())
        m_dm->aqryBillingHistory->refresh();
}

LiveForms &TfrmMain::live() const
{
    return *m_services.liveForms;
}

void TfrmMain::connectionFailed(const QString &message)
{
    // Hands the message straight to the platform error display from the services.
    m_services.platformError(message);
}

void TfrmMain::bindData(db::TdmADOQuelt *dm)
{
    // Until this runs, the commands that check m_dm do nothing.
    m_dm = dm;
    // The window becomes the data module's observer.
    dm->setObserver(this);
    dbeDName->setModel(dm->atblDepartments);
    dbeDDepartmentID->setModel(dm->atblDepartments);
    dbgMachinesMaster->setDataSet(dm->aqryMachinesMaster);
    tsMachineDetails->setModel(dm->qryMachineClicksMachineMaster);
    Panel11->setModel(dm->aqryMachineTotals);
    dbgAccountsDetail->setDataSet(dm->aqryAccountsDetail);
    dbgAccountsMaster->setDataSet(dm->aqryAccountsMaster);
    dbgMachinesDetail->setDataSet(dm->aqryMachinesDetail);
    Panel7->setModel(dm->aqryAccountTotals);
    dbgBillingHistory->setBillingDataSet(dm->aqryBillingHistory);
    // The custom reports exist only after binding; the three report commands do nothing before it.
    m_customReports = std::make_unique<CustomReports>(*dm, m_services.values, *m_services.clock);
}

void TfrmMain::mnuPreviewReportClick()
{
    if (m_customReports)
        m_customReports->mnuPreviewReportClick(this);
}

void TfrmMain::mnuLoadExistingReportClick()
{
    if (m_customReports)
        m_customReports->mnuLoadExistingReportClick(this);
}

void TfrmMain::mnuCreateNewReportClick()
{
    if (m_customReports)
        m_customReports->mnuCreateNewReportClick(this);
}

} // namespace quelt

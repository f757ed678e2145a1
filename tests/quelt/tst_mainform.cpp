/*
 * Tests of the main window and its About and Preview dialogs that need no database: the title
 * text, the working folders and start line of the log, the numbered captions, grid columns, tool
 * bar sizing, the starting tabs, help and the two modal dialogs. Each test builds a
 * QueltTestEnvironment and passes its services to TfrmMain. The environment records what the form
 * did: shown messages, opened help, tracked live forms and a settable clock. The tests read those
 * records back. Modal dialogs are checked and closed through closeNextModal, which must be armed
 * before the action that opens the dialog.
 */
#include "QueltTestEnvironment.h"

#include "quelt/TfrmAbout.h"
#include "quelt/BillingHistoryGrid.h"
#include "quelt/DbGrid.h"
#include "quelt/GridColumnsModel.h"
#include "quelt/MachineDetailsTab.h"
#include "quelt/TfrmMain.h"
#include "quelt/TfrmPreview.h"
#include "quelt/ProgramValues.h"
#include "quelt/TotalsPanel.h"
#include "core/log/LogFile.h"
#include "core/texts/TextCatalogue.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QToolButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace quelt;
using namespace quelt::test;

namespace {

// Gives the whole file as local 8-bit text, or the marker "<no log>" when it cannot be opened, so
// a missing log fails the comparison with a visible value rather than matching an empty
// expectation.
QString readLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<no log>");
    return QString::fromLocal8Bit(file.readAll());
}

// Closes the next modal dialog as soon as it is shown, after letting the check look at it.
void closeNextModal(const std::function<void(QWidget *)> &check)
{
    // A zero-delay timer fires only when control next reaches an event loop, which for a modal
    // dialog is its own exec loop, so the check runs while the dialog is already active.
    QTimer::singleShot(0, [check] {
        QWidget *modal = QApplication::activeModalWidget();
        if (check)
            check(modal);
        // If no modal widget is active, the check is still called, with null, and must allow for
        // it; nothing is closed then.
        if (modal)
            modal->close();
    });
}

} // namespace

class tst_MainForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two rows: a filled version and build, and both empty, which shows that the brackets, the "V"
    // and "(Build )" stay even when nothing is filled in.
    void caption_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("caption");
        QTest::newRow("2.1.0 build 17") << QStringLiteral("2.1.0") << QStringLiteral("17")
                                        << QStringLiteral("Quelt - [ MS SQL ] - V2.1.0 (Build 17)");
        QTest::newRow("no version") << QString() << QString() << QStringLiteral("Quelt - [ MS SQL ] - V (Build )");
    }

    void caption()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, caption);
        // caption is called statically with no form, so the format is checked apart from start-up.
        QCOMPARE(TfrmMain::caption(QStringLiteral("MS SQL"), version, build), caption);
    }

    // The ini is CRLF text with a QueltDatabase section; no file and Driver=SQLServer both give
    // "MS SQL", and the lower-case driver name "sqlite" still maps to "SQLite".
    void windowCaptionNamesTheEngineAndTheBuiltVersion_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("kind");
        QTest::newRow("no QueltDB.ini") << QByteArray() << QStringLiteral("MS SQL");
        QTest::newRow("SQLServer") << QByteArray("[QueltDatabase]\r\nDriver=SQLServer\r\n") << QStringLiteral("MS SQL");
        QTest::newRow("SQLite") << QByteArray("[QueltDatabase]\r\nDriver=sqlite\r\n") << QStringLiteral("SQLite");
        QTest::newRow("PostgreSQL") << QByteArray("[QueltDatabase]\r\nDriver=PostgreSQL\r\n")
                                    << QStringLiteral("PostgreSQL");
    }

    void windowCaptionNamesTheEngineAndTheBuiltVersion()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, kind);
        QueltTestEnvironment env;
        // An empty ini writes no file, which covers the default engine.
        if (!ini.isEmpty()) {
            QFile file(env.programFolder() + QStringLiteral("QueltDB.ini"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini);
        }
        // Constructing the form is what fills env.services.values; every check below reads what
        // start-up wrote there.
        TfrmMain form(env.services);
        const ProgramValues &values = env.services.values;
        QVERIFY(!values.versionText.isEmpty());
        QVERIFY(!values.buildText.isEmpty());
        // Exactly two dots, so the version has three parts, as in "2.1.0".
        QCOMPARE(values.versionText.count(QLatin1Char('.')), 2);
        // The expected title comes from the same static caption function fed with the values the
        // form loaded, so only the engine kind comes from the test row.
        QCOMPARE(form.windowTitle(), TfrmMain::caption(kind, values.versionText, values.buildText));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Quelt"));
        QCOMPARE(values.appPath, env.programFolder());
        QVERIFY(!values.computerName.isEmpty());
    }

    void createsTheWorkingFoldersAndWritesTheStartLine()
    {
        QueltTestEnvironment env;
        {
            // The inner scope destroys the form before the checks, so folders and log are examined
            // after the window is gone.
            TfrmMain form(env.services);
        }
        // QVERIFY2 carries the folder name as its message, so a failure names the folder that was
        // not made.
        for (const char *name : {"Temporary", "Archive", "ExportSets", "Log"})
            QVERIFY2(QFileInfo(env.programFolder() + QLatin1String(name)).isDir(), name);
        const QString logFile = env.programFolder() + QStringLiteral("Log/EmailLog.log");
        QCOMPARE(env.services.values.logFileName, logFile);
        // The clock is the environment's, so the timestamp and thus the whole expected line are
        // exact; the line ends in CRLF.
        const QString startLine
            = LogFile::timestamp(env.clock.when) + QStringLiteral(", Quelt started --------------------------\r\n");
        QCOMPARE(readLog(logFile), startLine);
        // A start that can write its log shows no message.
        QVERIFY(env.messages.shown.isEmpty());

        // A second start only appends, and a line logged by the program follows it.
        env.clock.when = env.clock.when.addDays(1);
        // A second form after the clock moved one day must append: the file then holds the first
        // start line, the second start line, then the logged text with its own CRLF.
        TfrmMain second(env.services);
        second.LogMessage(QStringLiteral("Starting Process 06/03/2024"));
        const QString secondLine
            = LogFile::timestamp(env.clock.when) + QStringLiteral(", Quelt started --------------------------\r\n");
        QCOMPARE(readLog(logFile), startLine + secondLine + QStringLiteral("Starting Process 06/03/2024\r\n"));
    }

    void logThatCannotBeWrittenIsReportedAndStartGoesOn()
    {
        QueltTestEnvironment env;
        // "Log" is a file, so the folder cannot be made and the log cannot be written.
        QFile blocker(env.programFolder() + QStringLiteral("Log"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Building the form must not throw here: the failed log is reported once and start carries
        // on.
        TfrmMain form(env.services);
        QCOMPARE(env.messages.shown.size(), 1);
        // The message is two catalogue texts joined by a newline; comparing through tx keeps the
        // check independent of the loaded language.
        QCOMPARE(env.messages.shown[0].text, tx(226) + QLatin1Char('\n') + tx(227));
        QCOMPARE(env.messages.shown[0].type, MsgDlgType::mtError);
        QCOMPARE(env.messages.shown[0].buttons, MsgDlgButtons(mbOK));
        // Archive is still made although Log could not be, so one failed folder does not stop the
        // others.
        QVERIFY(QFileInfo(env.programFolder() + QStringLiteral("Archive")).isDir());
        QVERIFY(!form.windowTitle().isEmpty());
        // Later lines fail in turn, to the caller.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, form.LogMessage(QStringLiteral("x")));
    }

    // With numbered texts every catalogue text reads "#" and its number, so each comparison below
    // names the text number a control takes its caption from.
    void everyCaptionComesFromItsTextNumber()
    {
        QueltTestEnvironment env;
        QVERIFY(env.useNumberedTexts());
        TfrmMain form(env.services);

        // Actions are looked up by object name; each must exist and show its number, e.g. mnuExit
        // shows "#3".
        const QList<std::pair<QString, int>> actions = {
            {"mnuPrint", 240},
            {"mnuPreview", 241},
            {"mnuRefreshData", 35},
            {"mnuExportData", 260},
            {"mnuExit", 3},
            {"mnuSelectDepartment", 5},
            {"mnuEditDepartment", 6},
            {"mnuAddDepartment", 7},
            {"mnuEditMachines", 9},
            {"mnuAddStandAloneMachine", 10},
            {"mnuEditAccounts", 12},
            {"mnuMarkAsBilled", 13},
            {"mnuImportAliases", 265},
            {"mnuAddGroup", 360},
            {"mnuEditGroup", 361},
            {"mnuReportType", 15},
            {"mnuMachineReports", 331},
            {"mnuPreviewReport", 287},
            {"mnuLoadExistingReport", 288},
            {"mnuCreateNewReport", 289},
            {"mnuContents", 144},
            {"mnuIndex", 145},
            {"mnuAbout", 17},
        };
        // QVERIFY2 passes the object name so a missing action is named in the failure before
        // action is dereferenced.
        for (const auto &[name, number] : actions) {
            auto *action = form.findChild<QAction *>(name);
            QVERIFY2(action, qPrintable(name));
            QCOMPARE(action->text(), QStringLiteral("#%1").arg(number));
        }
        const QList<std::pair<QString, int>> menus
            = {{"mnuFile", 1},     {"mnuDepartment", 4}, {"mnuMachines", 8},        {"mnuAccounts", 11},
               {"mnuGroups", 359}, {"mnuReports", 14},   {"mnuCustomReports", 286}, {"mnuHelp", 16}};
        for (const auto &[name, number] : menus) {
            auto *menu = form.findChild<QMenu *>(name);
            QVERIFY2(menu, qPrintable(name));
            QCOMPARE(menu->title(), QStringLiteral("#%1").arg(number));
        }
        // The menu bar's order.
        QStringList titles;
        // The menu bar's actions carry its menus' titles; "#286" of mnuCustomReports is not among
        // them, so that menu is not on the bar itself.
        for (QAction *a : form.mnuMain->actions())
            titles << a->text();
        QCOMPARE(titles, (QStringList{"#1", "#4", "#8", "#11", "#359", "#14", "#16"}));
        QCOMPARE(form.mnuRefreshData->shortcut(), QKeySequence(Qt::Key_F5));

        QCOMPARE(form.btnCollectEmails->text(), QStringLiteral("#18"));
        QCOMPARE(form.btnCollectAllEmails->text(), QStringLiteral("#362"));
        QCOMPARE(form.btnUpdateStandAlone->text(), QStringLiteral("#19"));
        QCOMPARE(form.lblDepartmentID->text(), QStringLiteral("#294"));
        QCOMPARE(form.pcMaster->tabText(0), QStringLiteral("#8"));
        QCOMPARE(form.pcMaster->tabText(1), QStringLiteral("#11"));
        QCOMPARE(form.PageControl2->tabText(0), QStringLiteral("#335"));
        QCOMPARE(form.PageControl2->tabText(1), QStringLiteral("#11"));
        QCOMPARE(form.PageControl1->tabText(0), QStringLiteral("#290"));
        QCOMPARE(form.PageControl1->tabText(1), QStringLiteral("#291"));
        // Both totals panels take the same two texts, 22 and 23.
        for (TotalsPanel *panel : {form.Panel11, form.Panel7}) {
            QCOMPARE(panel->lblCumulativeTotal->text(), QStringLiteral("#22"));
            QCOMPARE(panel->lblTotalBilledFor->text(), QStringLiteral("#23"));
        }
        // These two labels are found by object name because the form has no members for them.
        QCOMPARE(form.findChild<QLabel *>("lblMachinesCumulativeTotal")->text(), QStringLiteral("#22"));
        QCOMPARE(form.findChild<QLabel *>("lblAccountsTotalBilledFor")->text(), QStringLiteral("#23"));

        // Machine Details: group titles and value labels.
        const QList<std::pair<QString, QList<int>>> groups = {
            {"gbDeviceTotals", {312, 342, 313, 333, 334}}, {"gbCopies", {342, 237, 236, 308, 309}},
            {"gbPrints", {313, 237, 236, 315, 316}},       {"gbScans", {333, 237, 236, 308, 309}},
            {"gbDocFiling", {314, 237, 236, 308, 309}},    {"gbFaxes", {334, 343, 344, 345, 346}},
        };
        for (const auto &[name, numbers] : groups) {
            auto *box = form.findChild<QGroupBox *>(name);
            QVERIFY2(box, qPrintable(name));
            QCOMPARE(box->title(), QStringLiteral("#%1").arg(numbers[0]));
            // mid(2) drops the "gb" prefix, so "gbFaxes" becomes "Faxes".
            const QString stem = name.mid(2);
            for (int i = 1; i <= 4; ++i)
                QCOMPARE(box->findChild<QLabel *>(QStringLiteral("lbl%1%2").arg(stem).arg(i))->text(),
                         QStringLiteral("#%1").arg(numbers[i]));
        }

        // Column titles of the five grids.
        const QList<int> counters = {22, 23, 24, 242, 243, 233, 234, 235, 285, 231, 232, 323, 324, 325, 326, 327, 329};
        const QList<std::pair<DbGrid *, QList<int>>> grids = {
            {form.dbgMachinesMaster, {20, 21}},
            {form.dbgAccountsMaster, {28}},
            {form.dbgAccountsDetail, QList<int>{28} + counters},
            {form.dbgMachinesDetail, QList<int>{20} + counters},
            {form.dbgBillingHistory, {86, 301, 302, 303, 304}},
        };
        for (const auto &[grid, numbers] : grids) {
            // The column count is compared first, so an extra or missing column fails before any
            // title is read.
            QCOMPARE(grid->model()->columnCount(), numbers.size());
            for (int i = 0; i < numbers.size(); ++i)
                QCOMPARE(grid->model()->headerData(i, Qt::Horizontal).toString(),
                         QStringLiteral("#%1").arg(numbers[i]));
        }

        // The About box is built directly from the program values here, without the menu.
        TfrmAbout about(env.services.values);
        QCOMPARE(about.windowTitle(), QStringLiteral("#80"));
        QCOMPARE(about.btnClose->text(), QStringLiteral("#37"));
        QCOMPARE(about.pnlTop->text(), QStringLiteral("#81"));
        QCOMPARE(about.lblTitle->text(), QStringLiteral("#26"));
        QCOMPARE(about.lblCopyright->text(), QStringLiteral("#27"));
        // Only the start of the version label is fixed: text 82 and a space, followed by the
        // version line.
        QVERIFY(about.lblVersion->text().startsWith(QStringLiteral("#82 ")));

        TfrmPreview preview;
        QCOMPARE(preview.windowTitle(), QStringLiteral("#241"));
        QCOMPARE(preview.Button1->text(), QStringLiteral("#37"));
        // The tool button's tooltip is a fixed "Print" and does not come from the catalogue.
        QCOMPARE(preview.ToolButton1->toolTip(), QStringLiteral("Print"));
    }

    void gridColumnsHaveTheirWidthsAndColours()
    {
        QueltTestEnvironment env;
        TfrmMain form(env.services);
        // Widths are fixed pixel values for the named columns only.
        QCOMPARE(form.dbgMachinesMaster->columnWidth(0), 180);
        QCOMPARE(form.dbgMachinesMaster->columnWidth(1), 110);
        QCOMPARE(form.dbgAccountsMaster->columnWidth(0), 271);
        QCOMPARE(form.dbgAccountsDetail->columnWidth(0), 220);
        QCOMPARE(form.dbgAccountsDetail->columnWidth(1), 126);
        QCOMPARE(form.dbgMachinesDetail->columnWidth(2), 120);
        QCOMPARE(form.dbgMachinesDetail->columnWidth(3), 110);
        // The billing history's columns keep their widths unless a title needs more.
        const QList<int> billingWidths = {96, 83, 92, 90, 85};
        // Billing history widths are lower bounds: each column is at least its set width and at
        // least its header's size hint, so a longer translated title widens the column instead of
        // being cut.
        for (int i = 0; i < billingWidths.size(); ++i) {
            const int width = form.dbgBillingHistory->columnWidth(i);
            QVERIFY(width >= billingWidths[i]);
            QVERIFY(width >= form.dbgBillingHistory->horizontalHeader()->sectionSizeHint(i));
        }

        // Reads the background a column model stores; an invalid QColor means the column has no
        // colour of its own.
        const auto colour = [](DbGrid *grid, int column) { return grid->columnsModel()->columns()[column].background; };
        QCOMPARE(colour(form.dbgAccountsDetail, 1), QColor(192, 192, 192));
        QCOMPARE(colour(form.dbgAccountsDetail, 2), QColor(192, 220, 192));
        QCOMPARE(colour(form.dbgAccountsDetail, 3), QColor(192, 220, 192));
        QCOMPARE(colour(form.dbgMachinesDetail, 4), QColor(240, 202, 166));
        QCOMPARE(colour(form.dbgMachinesDetail, 11), QColor(240, 251, 255));
        // Column 12 of the device detail grid has no colour, unlike column 11 next to it.
        QVERIFY(!colour(form.dbgMachinesDetail, 12).isValid());
        QCOMPARE(colour(form.dbgBillingHistory, 0).isValid(), false);
        QCOMPARE(colour(form.dbgBillingHistory, 3), QColor(192, 220, 192));
        QCOMPARE(colour(form.dbgBillingHistory, 4), QColor(166, 202, 240));

        // Only the billing history is editable; only the account list keeps its widths.
        for (DbGrid *grid :
             {form.dbgMachinesMaster, form.dbgAccountsMaster, form.dbgAccountsDetail, form.dbgMachinesDetail})
            QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(form.dbgBillingHistory->editTriggers() != QAbstractItemView::NoEditTriggers);
        // The account list's first column is Fixed, the device list's is Interactive, so only the
        // account list keeps its width against the user.
        QCOMPARE(form.dbgAccountsMaster->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(form.dbgMachinesMaster->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        QCOMPARE(form.dbgMachinesMaster->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(form.dbgMachinesMaster->verticalHeader()->isHidden());
    }

    void toolBarButtonsShareItsWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("buttonWidth");
        // 949 and 950 both give 312, so the share is rounded to whole pixels; at 1200 the three
        // buttons take 3 × 396 = 1188 pixels of the bar.
        QTest::newRow("949") << 949 << 312;
        QTest::newRow("950") << 950 << 312;
        QTest::newRow("1200") << 1200 << 396;
    }

    void toolBarButtonsShareItsWidth()
    {
        QFETCH(int, width);
        QFETCH(int, buttonWidth);
        QueltTestEnvironment env;
        TfrmMain form(env.services);
        // The form is shown before resizing so its layout runs, and QTRY_COMPARE waits until the
        // bar has taken the new width.
        form.show();
        form.resize(width, form.height());
        QTRY_COMPARE(form.ToolBar1->width(), width);
        QCOMPARE(form.btnCollectEmails->geometry().left(), 0);
        QCOMPARE(form.btnCollectEmails->width(), buttonWidth);
        // Buttons sit edge to edge: each left edge is its index times the shared width, e.g. 624
        // for the third at 312.
        QCOMPARE(form.btnCollectAllEmails->geometry().left(), buttonWidth);
        QCOMPARE(form.btnCollectAllEmails->width(), buttonWidth);
        QCOMPARE(form.btnUpdateStandAlone->geometry().left(), 2 * buttonWidth);
        QCOMPARE(form.btnUpdateStandAlone->width(), buttonWidth);
        // Heights stay fixed at 27 for a button, 43 for the bar and 45 for the panel at every
        // width.
        QCOMPARE(form.btnCollectEmails->height(), 27);
        QCOMPARE(form.ToolBar1->height(), 43);
        QCOMPARE(form.Panel2->height(), 45);
    }

    void startsOnMachineDetailsWithTheDeviceTotalsHidden()
    {
        QueltTestEnvironment env;
        TfrmMain form(env.services);
        form.show();
        // After show, the window starts on the Machines page, the first inner tab and the reading
        // details page.
        QCOMPARE(form.pcMaster->currentWidget(), form.tsMachines);
        QCOMPARE(form.PageControl2->currentIndex(), 0);
        QCOMPARE(form.PageControl1->currentWidget(), form.tsReadingDetails);
        // Panel11 belongs to the accounts tab of PageControl2, which is not current at start, so
        // it is not visible.
        QVERIFY(!form.Panel11->isVisible());
        QVERIFY(!form.Panel7->isHidden()); // on a page not shown now, but not hidden itself

        // Switching the inner tab to accounts shows Panel11, and switching back hides it again.
        form.PageControl2->setCurrentWidget(form.tsMachineAccounts);
        QVERIFY(form.Panel11->isVisible());
        form.PageControl2->setCurrentWidget(form.tsMachineDetails);
        QVERIFY(!form.Panel11->isVisible());
        QVERIFY(!form.Panel7->isHidden()); // on a page not shown now, but not hidden itself
        // The panel keeps its height of 62 while not visible.
        QCOMPARE(form.Panel11->height(), 62);
    }

    void helpOpensTheFileOfTheProgramFolder()
    {
        QueltTestEnvironment env;
        TfrmMain form(env.services);
        // With no help file yet, Contents gives one message of the native file path and text 267,
        // and opens no help.
        form.mnuContents->trigger();
        const QString file = env.programFolder() + QStringLiteral("Quelt.chm");
        QCOMPARE(env.messages.shown.size(), 1);
        QCOMPARE(env.messages.shown[0].text, QDir::toNativeSeparators(file) + QLatin1Char('\n') + tx(267));
        QVERIFY(env.helpOpened.isEmpty());

        // An empty file is enough for help to open; the environment records each call as the file,
        // "|" and the command.
        QFile help(file);
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();
        form.mnuContents->trigger();
        form.mnuIndex->trigger();
        QCOMPARE(env.helpOpened, (QStringList{file + QStringLiteral("|contents"), file + QStringLiteral("|index")}));
        // Still one message, so the two successful calls showed none.
        QCOMPARE(env.messages.shown.size(), 1);
    }

    void aboutBoxShowsTheVersionAndBuild()
    {
        QCOMPARE(TfrmAbout::versionLine(QStringLiteral("2.1.0"), QStringLiteral("17")),
                 QStringLiteral("Version 2.1.0.17"));
        QCOMPARE(TfrmAbout::versionLine(QString(), QString()), QStringLiteral("Version ."));

        QueltTestEnvironment env;
        TfrmMain form(env.services);
        QString shownVersion;
        // Armed before the trigger; it copies the version label of the About box while it is
        // shown.
        closeNextModal([&shownVersion](QWidget *modal) {
            if (auto *about = qobject_cast<TfrmAbout *>(modal))
                shownVersion = about->lblVersion->text();
        });
        form.mnuAbout->trigger();
        const ProgramValues &values = env.services.values;
        QCOMPARE(shownVersion, TfrmAbout::versionLine(values.versionText, values.buildText));
        // The environment's tracked About form is null after it closes, so the box does not
        // outlive its showing.
        QVERIFY(env.liveForms.frmAbout.isNull());
    }

    void printPreviewShowsAndKeepsAPictureOfTheWindow()
    {
        QueltTestEnvironment env;
        TfrmMain form(env.services);
        form.show();
        // The window must be exposed before the picture is taken, so the grab has real pixels to
        // copy.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QSize shown;
        // Armed before the trigger; it keeps the size of the picture the preview shows.
        closeNextModal([&shown](QWidget *modal) {
            if (auto *preview = qobject_cast<TfrmPreview *>(modal))
                shown = preview->Imagepreview->pixmap().size();
        });
        form.mnuPreview->trigger();
        // The expected size is the central widget in device pixels: at a pixel ratio of 2 an
        // 800×600 client gives 1600×1200.
        const QSize client = form.centralWidget()->size() * form.devicePixelRatio();
        QCOMPARE(shown, client);
        // The same picture goes to the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->pixmap().size(), client);
        // As with About, the tracked preview form is gone once it closes.
        QVERIFY(env.liveForms.frmPreview.isNull());
    }
};

// QTEST_MAIN supplies main with an application object; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_MainForm)
#include "tst_mainform.moc"

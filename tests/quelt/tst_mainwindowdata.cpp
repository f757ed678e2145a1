/*
 * Tests of the main window on a real database through ProgramOnDatabase, most of them once per
 * engine row given by addEngineRows. They cover the master lists, the detail lists and totals
 * panels that follow the selected rows, department changes, Refresh Data, the device list's
 * widths, and what Exit deletes from the staging tables. Each test starts the program with r.start
 * and returns at once when start gives false for that engine. The tests change selection only by
 * setting a grid's current index and expect every dependent list and detail to follow from that
 * alone. The helpers read a grid column as texts and a machine detail field by its DbText name.
 */
#include "ProgramOnDatabase.h"

#include "quelt/BillingHistoryGrid.h"
#include "quelt/DbGrid.h"
#include "quelt/DbEdit.h"
#include "quelt/DbText.h"
#include "quelt/MachineDetailsTab.h"
#include "quelt/TfrmMain.h"
#include "quelt/QueltStartup.h"
#include "quelt/TotalsPanel.h"
#include "support/TestDatabase.h"
#include "core/common/Clock.h"
#include "core/db/StagingRun.h"
#include "core/db/TdmADOQuelt.h"
#include "widgets/GuardedCommand.h"

#include <QAction>
#include <QSqlQuery>
#include <QStyle>
#include <QTabWidget>
#include <QTest>

using namespace quelt;
using namespace quelt::test;

namespace {

// Reads every row's display data of one column in the model's order, so comparisons check both
// content and order.
QStringList column(const DbGrid *grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, column).data().toString();
    return texts;
}

QString detail(const TfrmMain *form, const QString &field)
{
    // A missing DbText gives a marker naming the field, so a wrong name fails even where the
    // expected detail is empty.
    auto *text = form->tsMachineDetails->findChild<DbText *>(QStringLiteral("dbt") + field);
    return text ? text->text() : QStringLiteral("<no dbt%1>").arg(field);
}

void select(DbGrid *grid, int row)
{
    // Selects by moving the current index to column 0 of the row.
    grid->setCurrentIndex(grid->model()->index(row, 0));
}

} // namespace

// The main window on a real database: every list follows the current department and the rows
// selected in the master lists.
class tst_MainWindowData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test with a _data function runs once per engine row.
    void listsFollowTheSelectedRows_data() { addEngineRows(); }
    void listsFollowTheSelectedRows()
    {
        QFETCH(QString, engine);
        ProgramOnDatabase r;
        if (!r.start(engine))
            return;
        TfrmMain *form = r.form;

        // Device labels are "[ serial ] model", in serial order.
        QCOMPARE(column(form->dbgMachinesMaster, 0),
                 (QStringList{"[ 27000111 ] AR-M207", "[ 35012345 ] MX-3570N", "[ 35054321 ] MX-4070N"}));
        QCOMPARE(column(form->dbgMachinesMaster, 1).at(0), QString()); // never collected
        QVERIFY(!column(form->dbgMachinesMaster, 1).at(1).isEmpty());

        // The first device is a stand-alone device without totals: its details are empty.
        QCOMPARE(form->dbgMachinesMaster->currentRow(), 0);
        QCOMPARE(detail(form, QStringLiteral("TotalCopies")), QString());
        QCOMPARE(form->dbgAccountsDetail->model()->rowCount(), 0);

        // Selecting a grid row moves the data module's master query to the same row.
        select(form->dbgMachinesMaster, 1);
        QCOMPARE(r.dm->aqryMachinesMaster->currentRow(), 1);
        QCOMPARE(detail(form, QStringLiteral("TotalCopies")), QStringLiteral("1312"));
        QCOMPARE(detail(form, QStringLiteral("TotalPrints")), QStringLiteral("1170"));
        QCOMPARE(detail(form, QStringLiteral("TotalFaxes")), QStringLiteral("14"));
        QCOMPARE(detail(form, QStringLiteral("CumulativeFaxSent")), QStringLiteral("5"));
        QCOMPARE(detail(form, QStringLiteral("CumulativeCopiesBW")), QStringLiteral("0"));
        // Per-account totals of the device: registered account codes only, by user name.
        QCOMPARE(column(form->dbgAccountsDetail, 0), (QStringList{"[1001]Alice Morgan", "[1002]Ben Ortiz"}));
        QCOMPARE(column(form->dbgAccountsDetail, 1), (QStringList{"1830", "652"}));
        QCOMPARE(column(form->dbgAccountsDetail, 6), (QStringList{"800", "0"})); // CumulativeCopiesBW
        // The totals panel sums the device's account rows: 1830 + 652 gives the cumulative 2482.
        QCOMPARE(form->Panel11->dbeCT->text(), QStringLiteral("2482"));
        QCOMPARE(form->Panel11->dbeTBF->text(), QStringLiteral("2060"));

        select(form->dbgMachinesMaster, 2);
        QCOMPARE(detail(form, QStringLiteral("TotalCopies")), QStringLiteral("245"));
        // 2001 has no user name, so its label ends after the bracket and it sorts before Alice
        // Morgan by user name.
        QCOMPARE(column(form->dbgAccountsDetail, 0), (QStringList{"[2001]", "[1001]Alice Morgan"}));
        QCOMPARE(form->Panel11->dbeCT->text(), QStringLiteral("390"));

        // The account side.
        QCOMPARE(column(form->dbgAccountsMaster, 0),
                 (QStringList{"[ 1001 ] Alice Morgan", "[ 1002 ] Ben Ortiz", "[ 2001 ] "}));
        // The account list starts on its first row, 1001, and its device list shows the two
        // devices 1001 used.
        QCOMPARE(form->dbgAccountsMaster->currentRow(), 0);
        QCOMPARE(column(form->dbgMachinesDetail, 0), (QStringList{"[ 35012345 ] MX-3570N", "[ 35054321 ] MX-4070N"}));
        QCOMPARE(form->Panel7->dbeCT->text(), QStringLiteral("2145"));
        QCOMPARE(form->Panel7->dbeTBF->text(), QStringLiteral("1450"));
        // 1001 has two billing rows, both on device 35012345.
        QCOMPARE(column(form->dbgBillingHistory, 0), (QStringList{"35012345", "35012345"}));
        QCOMPARE(column(form->dbgBillingHistory, 3), (QStringList{"5.10", "32.00"})); // by billing date

        // Account 1002 used one device, its total 652 matches its row in that device's account
        // list, and it has no billing rows.
        select(form->dbgAccountsMaster, 1);
        QCOMPARE(column(form->dbgMachinesDetail, 0), QStringList{"[ 35012345 ] MX-3570N"});
        QCOMPARE(form->Panel7->dbeCT->text(), QStringLiteral("652"));
        QCOMPARE(form->dbgBillingHistory->model()->rowCount(), 0);
    }

    void departmentChangeRescopesEveryList_data() { addEngineRows(); }
    void departmentChangeRescopesEveryList()
    {
        QFETCH(QString, engine);
        ProgramOnDatabase r;
        if (!r.start(engine))
            return;
        TfrmMain *form = r.form;
        form->show();
        // Last rows are selected first, so the checks after the change show current rows going
        // back to 0 rather than staying at 2.
        select(form->dbgMachinesMaster, 2);
        select(form->dbgAccountsMaster, 2);

        // The same serial number and account code in another department.
        QVERIFY(r.dm->setCurrentDepartment(r.fixture.branch));
        QCOMPARE(form->dbeDName->text(), QStringLiteral("Branch"));
        QCOMPARE(form->dbeDDepartmentID->text(), QString::number(r.fixture.branch));
        // Branch holds a device with the same serial number but another model, so a list keyed
        // only on serial would show the wrong one.
        QCOMPARE(column(form->dbgMachinesMaster, 0), QStringList{"[ 35012345 ] MX-9999"});
        QCOMPARE(form->dbgMachinesMaster->currentRow(), 0);
        QCOMPARE(detail(form, QStringLiteral("TotalCopies")), QStringLiteral("7"));
        QCOMPARE(column(form->dbgAccountsDetail, 0), QStringList{"[1001]Carol"});
        QCOMPARE(form->Panel11->dbeCT->text(), QStringLiteral("5"));
        QCOMPARE(column(form->dbgAccountsMaster, 0), QStringList{"[ 1001 ] Carol"});
        QCOMPARE(form->dbgAccountsMaster->currentRow(), 0);
        QCOMPARE(column(form->dbgMachinesDetail, 0), QStringList{"[ 35012345 ] MX-9999"});
        QCOMPARE(form->dbgBillingHistory->model()->rowCount(), 1);

        // Refresh Data reconnects and comes back to this department, lists on their first rows.
        form->mnuRefreshData->trigger();
        // Refresh reconnects and keeps the department chosen before it.
        QVERIFY(r.dm->isConnected());
        QCOMPARE(r.dm->currentDepartmentId(), r.fixture.branch);
        QCOMPARE(form->dbeDName->text(), QStringLiteral("Branch"));
        QCOMPARE(column(form->dbgMachinesMaster, 0), QStringList{"[ 35012345 ] MX-9999"});
        QCOMPARE(detail(form, QStringLiteral("TotalCopies")), QStringLiteral("7"));
        // The window stays shown across the refresh.
        QVERIFY(form->isVisible());
    }

    // QtTest pairs this data function with departmentWithoutDevicesShowsEmptyDetails by name, so
    // its place among the slots does not matter.
    void departmentWithoutDevicesShowsEmptyDetails_data() { addEngineRows(); }
    // The device list's dates and labels are never cut: its columns have room for every text.
    void machineListShowsWholeTexts()
    {
        ProgramOnDatabase r;
        if (!r.start(QStringLiteral("QSQLITE")))
            return;
        DbGrid *list = r.form->dbgMachinesMaster;
        // Row 1 has a collection date, so the width check covers a date as well as labels.
        QVERIFY(!column(list, 1).at(1).isEmpty());
        // The style elides a cell's text to its width less a margin on either side.
        const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        // Each column must fit each of its texts plus the margins: a focus margin of 2 gives 2 ×
        // (2 + 1) = 6 extra pixels.
        for (int c = 0; c < list->model()->columnCount(); ++c)
            for (const QString &text : column(list, c))
                QVERIFY2(list->columnWidth(c) >= list->fontMetrics().horizontalAdvance(text) + margins,
                         qPrintable(text));
    }

    void departmentWithoutDevicesShowsEmptyDetails()
    {
        QFETCH(QString, engine);
        ProgramOnDatabase r;
        if (!r.start(engine))
            return;
        TfrmMain *form = r.form;
        // A device with totals is selected first, so stale values would show after the change.
        select(form->dbgMachinesMaster, 1);
        QCOMPARE(detail(form, QStringLiteral("TotalCopies")), QStringLiteral("1312"));

        QVERIFY(r.dm->setCurrentDepartment(r.fixture.warehouse));
        QCOMPARE(form->dbeDName->text(), QStringLiteral("Warehouse"));
        QCOMPARE(form->dbgMachinesMaster->model()->rowCount(), 0);
        // With no rows, no row is current.
        QCOMPARE(form->dbgMachinesMaster->currentRow(), -1);
        // Every value field of every group the Machine Details tab declares must be empty.
        for (const MachineDetailsTab::Group &group : MachineDetailsTab::groups())
            for (const MachineDetailsTab::Value &value : group.values)
                QCOMPARE(detail(form, value.field), QString());
        QCOMPARE(form->dbgAccountsDetail->model()->rowCount(), 0);
        // The panel must not keep the previous device's 2482; an empty text or 0 both count as no
        // totals.
        QVERIFY(form->Panel11->dbeCT->text() != QStringLiteral("2482"));
        QVERIFY(form->Panel11->dbeCT->text().isEmpty() || form->Panel11->dbeCT->text() == QStringLiteral("0"));
        // An account code without totals.
        QCOMPARE(column(form->dbgAccountsMaster, 0), QStringList{"[ 3001 ] Dan"});
        QCOMPARE(form->dbgMachinesDetail->model()->rowCount(), 0);
        QVERIFY(form->Panel7->dbeCT->text().isEmpty() || form->Panel7->dbeCT->text() == QStringLiteral("0"));
        QCOMPARE(form->dbgBillingHistory->model()->rowCount(), 0);

        // Back to a department with devices: its lists, not stale ones.
        QVERIFY(r.dm->setCurrentDepartment(r.fixture.headOffice));
        // Back in Head Office the three devices return with the first current.
        QCOMPARE(form->dbgMachinesMaster->model()->rowCount(), 3);
        QCOMPARE(form->dbgMachinesMaster->currentRow(), 0);
    }

    // Exit deletes only what this program's own ended runs left: another workstation's run still
    // waits to process its rows, and a dead run's rows go to the next run of their department.
    void exitLeavesOtherRunsReadings_data() { addEngineRows(); }
    void exitLeavesOtherRunsReadings()
    {
        QFETCH(QString, engine);
        ProgramOnDatabase r;
        if (!r.start(engine))
            return;
        QSqlDatabase db = r.tdb->db();
        // A run begun now stands for another workstation's live run; a key 1000 above it stands
        // for a run that is not running.
        auto live = db::StagingRun::begin(db, r.fixture.headOffice, SystemClock::instance());
        const int dead = live->key() + 1000;
        // For both departments, InputData gets one row under each key and MachineInputData one
        // under the dead key: 4 and 2 rows in all.
        for (int department : {r.fixture.headOffice, r.fixture.warehouse}) {
            for (int run : {live->key(), dead}) {
                // insert gives an error text, empty on success.
                QCOMPARE(MainWindowFixture::insert(db, QStringLiteral("InputData"),
                                                   {{"DepartmentID", department},
                                                    {"SerialNumber", "35012345"},
                                                    {"AccountCode", "1001"},
                                                    {"RunKey", run}}),
                         QString());
            }
            QCOMPARE(MainWindowFixture::insert(
                         db, QStringLiteral("MachineInputData"),
                         {{"DepartmentID", department}, {"SerialNumber", "35012345"}, {"RunKey", dead}}),
                     QString());
        }
        r.form->show();
        r.form->mnuExit->trigger();
        // All inserted rows remain after Exit, since none belongs to a run this program ended.
        QCOMPARE(MainWindowFixture::count(db, QStringLiteral("InputData")), 4);
        QCOMPARE(MainWindowFixture::count(db, QStringLiteral("MachineInputData")), 2);
        // Exit hides the window.
        QVERIFY(!r.form->isVisible());
    }

    void exitThatCannotDeleteItsRunsRowsKeepsTheWindow()
    {
        ProgramOnDatabase r;
        if (!r.start(QStringLiteral("QSQLITE")))
            return;
        QStringList shown;
        // Failure messages are captured instead of shown; the presenter is cleared again before
        // the checks so later tests get the default.
        GuardedCommand::setPresenter([&shown](const QString &m) { shown << m; });
        // A run of the program ended without deleting its rows: exit tries again.
        auto run = db::StagingRun::begin(r.dm->database(), r.fixture.headOffice, SystemClock::instance());
        // Without InputData the run's end throws DbError, leaving a run whose rows were not
        // deleted.
        QCOMPARE(r.tdb->exec(QStringLiteral("DROP TABLE InputData")), QString());
        QVERIFY_THROWS_EXCEPTION(db::DbError, run->end());
        r.form->show();
        // Exit retries that deletion, fails on the missing table, reports it once and keeps the
        // window open.
        r.form->mnuExit->trigger();
        GuardedCommand::setPresenter({});
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(QStringLiteral("InputData")), qPrintable(shown[0]));
        QVERIFY(r.form->isVisible());
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_MainWindowData)
#include "tst_mainwindowdata.moc"

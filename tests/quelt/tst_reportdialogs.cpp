// The account and device report dialogs on the program's database: their controls, the choices
// they turn into query lines, what they hand to the report, and how they fail.
#include "ProgramOnDatabase.h"

#include "quelt/DbLookupCombo.h"
#include "quelt/ProgramValues.h"
#include "quelt/QueltServices.h"
#include "quelt/QueltStartup.h"
#include "quelt/TfrmMain.h"
#include "quelt/TfrmDeviceReports.h"
#include "quelt/TfrmReportType.h"
#include "core/db/DataSet.h"
#include "core/db/ReportQuery.h"
#include "core/db/ReportQueryLines.h"
#include "core/db/SqlDialect.h"
#include "core/db/TdmADOQuelt.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTexts.h"
#include "widgets/GuardedCommand.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace quelt;
using namespace quelt::test;
using reports::AccountReportType;

namespace {

// What a dialog showed: the report, whether its sections start open, the rows of its data link as
// "AccountCode|SerialNumber" (device report: "SerialNumber|ModelName"), and whether the query was
// open meanwhile.
struct Shown
{
    // The report handed to the preview, compared by address with the dialog's own report.
    const report::Report *report = nullptr;
    // True when band GroupHeader2 starts its drill-down open; false when it is closed or the
    // template has no such band.
    bool expand = false;
    // One entry per row of the template's first data set.
    QStringList rows;
    // True if any of the four report queries was open while the report was shown.
    bool queryOpen = false;
};

// Returns a preview callback that appends one Shown per call; shown and dm are held by reference
// and must outlive every dialog using the callback, while first and second are the two field names
// joined in each row.
std::function<void(report::Report &, QWidget *)> recordTo(QList<Shown> &shown, const db::TdmADOQuelt &dm,
                                                          const QString &first, const QString &second)
{
    return [&shown, &dm, first, second](report::Report &r, QWidget *) {
        Shown s;
        s.report = &r;
        const report::ReportBand *band = r.reportTemplate().findBand("GroupHeader2");
        s.expand = band && band->expandDrillDown;
        // A null data set records no rows, because the loop checks rows first.
        const report::ReportDataSet *rows = r.dataSets().dataSet(r.reportTemplate().dataSetNames.value(0));
        for (int row = 0; rows && row < rows->rowCount(); ++row)
            s.rows << rows->row(row).at(rows->fieldIndex(first)).toDisplayText() + QLatin1Char('|')
                    + rows->row(row).at(rows->fieldIndex(second)).toDisplayText();
        // The queries are looked at inside the callback, so this records their state during the
        // showing; the tests then check that they are closed afterwards.
        for (const db::ReportQuery *query :
             {&dm.aqryRptMultiAccountCode, &dm.aqryRptMultiMachine, &dm.aqryRptMultiGroup, &dm.qryRptDevicetotals})
            s.queryOpen = s.queryOpen || query->isOpen();
        shown << s;
    };
}

// The program on the main window's fixture, with group "Team" of Head Office holding 1001 and 2001.
struct Program
{
    ProgramOnDatabase p;
    qint64 team = -1;

    bool start()
    {
        // Only SQLite is used here; false ends the start without the group.
        if (!p.start(QStringLiteral("QSQLITE")))
            return false;
        QSqlDatabase db = p.tdb->db();
        // The dialect's insert gives the new GroupID, which the member rows below need.
        team = db::SqlDialect::forDatabase(db).insertReturningKey(db, "Groups", {"Name", "DepartmentID"},
                                                                  {"Team", p.fixture.headOffice}, "GroupID");
        for (const char *code : {"1001", "2001"})
            execSql(db, "INSERT INTO GroupMembers (GroupID, AccountCode, AccountCodeDepartment) VALUES (:g, :a, :d)",
                    {{"g", team}, {"a", code}, {"d", p.fixture.headOffice}});
        // The groups table is refreshed so the group lookup of a dialog sees "Team".
        p.dm->atblGroups->refresh();
        // Head Office is made current last, so dialogs open on its rows; a failure here also makes
        // start give false.
        return p.dm->setCurrentDepartment(p.fixture.headOffice);
    }

    // The windows' services with the preview replaced.
    QueltServices showingWith(std::function<void(report::Report &, QWidget *)> showReport) const
    {
        QueltServices services = p.env.services;
        services.showReport = std::move(showReport);
        return services;
    }
};

} // namespace

class tst_ReportDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportTypeTexts();
    void reportTypeStart();
    void typeHandlers_data();
    void typeHandlers();
    void singleReportNeedsAChoice_data();
    void singleReportNeedsAChoice();
    void preview_data();
    void preview();
    void failureKeepsTheDialogOpen();
    void deviceReport();
    void menuCommands();
    void frenchEngineTexts();
};

// Each pair gives a control and the text number it must show; numbered texts are switched on after
// start and before the dialog is built.
void tst_ReportDialogs::reportTypeTexts()
{
    Program program;
    QVERIFY(program.start());
    QVERIFY(program.p.env.useNumberedTexts());
    TfrmReportType form(*program.p.dm, program.p.env.services);

    QCOMPARE(form.windowTitle(), "#68");
    const QList<std::pair<QWidget *, int>> controls = {
        {form.btnPreview, 79},      {form.btnClose, 37},          {form.gbReportStyle, 69},   {form.rbSingleReport, 70},
        {form.rbMultiReport, 71},   {form.cbAllDepartments, 264}, {form.cbExpandAll, 366},    {form.gbReportType, 72},
        {form.rbAccountCode, 73},   {form.rbMachine, 20},         {form.rbGroup, 369},        {form.lblAccountCode, 66},
        {form.lblDeviceName, 60},   {form.Label1, 367},           {form.gbOrdering, 74},      {form.rbByMachine, 75},
        {form.rbByTotalClicks, 76}, {form.rbByUser, 77},          {form.rbByAccountCode, 78},
    };
    for (const auto &[control, number] : controls) {
        const QString expected = QStringLiteral("#%1").arg(number);
        QString shown;
        // The text is read by control kind: a button's text, a group's title or a label's text;
        // any other kind leaves it empty and fails.
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            shown = button->text();
        else if (auto *box = qobject_cast<QGroupBox *>(control))
            shown = box->title();
        else if (auto *label = qobject_cast<QLabel *>(control))
            shown = label->text();
        QVERIFY2(shown == expected, qPrintable(control->objectName() + ": " + shown));
    }
}

void tst_ReportDialogs::reportTypeStart()
{
    Program program;
    QVERIFY(program.start());
    TfrmReportType form(*program.p.dm, program.p.env.services);

    // A new dialog defaults to a single report by account code, ordered by device, both boxes
    // clear, with Preview as default button.
    QVERIFY(form.rbSingleReport->isChecked());
    QVERIFY(form.rbAccountCode->isChecked());
    QVERIFY(form.rbByMachine->isChecked());
    QVERIFY(!form.cbAllDepartments->isChecked());
    QVERIFY(!form.cbExpandAll->isChecked());
    QVERIFY(form.btnPreview->isDefault());
    // Nothing chosen; the lists hold the current department's rows.
    for (DbLookupCombo *lookup : {form.dblcbAccountCode, form.dblcbMachine, form.DBlcbGroups}) {
        QCOMPARE(lookup->currentIndex(), -1);
        QVERIFY(lookup->keyValue().isNull());
        QCOMPARE(lookup->maxVisibleItems(), 16);
    }
    QStringList accounts;
    for (int i = 0; i < form.dblcbAccountCode->count(); ++i)
        accounts << form.dblcbAccountCode->itemText(i);
    // Lookup labels are "[code ] name", a different layout from the main window's lists.
    QCOMPARE(accounts, QStringList({"[1001 ] Alice Morgan", "[1002 ] Ben Ortiz", "[2001 ] "}));
    QCOMPARE(form.dblcbMachine->itemText(0), "[27000111 ] ");
    QCOMPARE(form.DBlcbGroups->count(), 1);
    QCOMPARE(form.DBlcbGroups->itemText(0), "Team");

    // The key of an entry is the account code itself, not its label.
    form.dblcbAccountCode->setCurrentIndex(1);
    QCOMPARE(form.dblcbAccountCode->keyValue().toString(), "1002");
}

void tst_ReportDialogs::typeHandlers_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("lookup");

    // Each type enables a set of orderings and picks one; e.g. device enables total clicks, user
    // and account code and picks user.
    QTest::newRow("account code") << "rbAccountCode" << QStringList{"rbByMachine", "rbByTotalClicks"} << "rbByMachine"
                                  << "dblcbAccountCode";
    QTest::newRow("machine") << "rbMachine" << QStringList{"rbByTotalClicks", "rbByUser", "rbByAccountCode"}
                             << "rbByUser"
                             << "dblcbMachine";
    QTest::newRow("group") << "rbGroup" << QStringList{"rbByUser", "rbByAccountCode"} << "rbByUser"
                           << "DBlcbGroups";
}

void tst_ReportDialogs::typeHandlers()
{
    QFETCH(QString, type);
    QFETCH(QStringList, enabled);
    QFETCH(QString, selected);
    QFETCH(QString, lookup);

    Program program;
    QVERIFY(program.start());
    TfrmReportType form(*program.p.dm, program.p.env.services);
    // From another type with another ordering chosen.
    (type == "rbMachine" ? form.rbAccountCode : form.rbMachine)->click();
    form.rbByTotalClicks->click();
    form.findChild<QRadioButton *>(type)->click();

    for (QRadioButton *order : {form.rbByMachine, form.rbByTotalClicks, form.rbByUser, form.rbByAccountCode}) {
        // An ordering is enabled only if listed for the type, and only the row's ordering is
        // checked.
        QCOMPARE(order->isEnabled(), enabled.contains(order->objectName()));
        QCOMPARE(order->isChecked(), order->objectName() == selected);
    }
    // Only the lookup of the chosen type is enabled.
    for (DbLookupCombo *combo : {form.dblcbAccountCode, form.dblcbMachine, form.DBlcbGroups})
        QCOMPARE(combo->isEnabled(), combo->objectName() == lookup);
}

void tst_ReportDialogs::singleReportNeedsAChoice_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("text");
    // An account code with no choice gives text 220; a device or a group gives 133.
    QTest::newRow("account code") << "rbAccountCode" << 220;
    QTest::newRow("machine") << "rbMachine" << 133;
    QTest::newRow("group") << "rbGroup" << 133;
}

void tst_ReportDialogs::singleReportNeedsAChoice()
{
    QFETCH(QString, type);
    QFETCH(int, text);

    Program program;
    QVERIFY(program.start());
    QVERIFY(program.p.env.useNumberedTexts());
    int shown = 0;
    const QueltServices services = program.showingWith([&](report::Report &, QWidget *) { ++shown; });
    TfrmReportType form(*program.p.dm, services);
    form.findChild<QRadioButton *>(type)->click();
    form.btnPreview->click();

    // Exactly one error message with that number, and nothing shown.
    QCOMPARE(program.p.env.messages.texts(), QStringList{QStringLiteral("#%1").arg(text)});
    QCOMPARE(program.p.env.messages.shown.first().type, MsgDlgType::mtError);
    QCOMPARE(shown, 0);
    // No query was touched.
    QCOMPARE(program.p.dm->aqryRptMultiAccountCode.sql().lines(), db::ReportQueryLines::accountCode().lines());
    QCOMPARE(program.p.dm->aqryRptMultiMachine.sql().lines(), db::ReportQueryLines::machine().lines());
    QCOMPARE(program.p.dm->aqryRptMultiGroup.sql().lines(), db::ReportQueryLines::group().lines());

    // Multi-report needs no choice.
    form.rbMultiReport->click();
    // The same dialog, unchanged otherwise, now shows a report.
    form.btnPreview->click();
    QCOMPARE(shown, 1);
}

void tst_ReportDialogs::preview_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<bool>("allDepartments");
    QTest::addColumn<bool>("expandAll");
    QTest::addColumn<QString>("ordering");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("expand");
    QTest::addColumn<QStringList>("rows");

    // A single report always starts open: rows with expandAll false and true both expect true,
    // while the two multi rows follow expandAll.
    QTest::newRow("one account code, open") << "rbAccountCode" << false << false << false << "rbByMachine"
                                            << "1001" << true << QStringList{"1001|35012345", "1001|35054321"};
    QTest::newRow("single opens whatever expand says") << "rbAccountCode" << false << false << true << "rbByMachine"
                                                       << "1002" << true << QStringList{"1002|35012345"};
    QTest::newRow("every account code, closed")
        << "rbAccountCode" << true << false << false << "rbByMachine"
        << "" << false << QStringList{"1001|35012345", "1001|35054321", "1002|35012345", "2001|35054321"};
    QTest::newRow("every account code, expanded")
        << "rbAccountCode" << true << false << true << "rbByMachine"
        << "" << true << QStringList{"1001|35012345", "1001|35054321", "1002|35012345", "2001|35054321"};
    // Every department adds the Branch device with the same serial, giving three rows for 1001.
    QTest::newRow("one code in every department")
        << "rbAccountCode" << false << true << false << "rbByMachine"
        << "1001" << true << QStringList{"1001|35012345", "1001|35054321", "1001|35012345"};
    QTest::newRow("one device in every department")
        << "rbMachine" << false << true << false << "rbByAccountCode"
        << "35012345" << true << QStringList{"1001|35012345", "1002|35012345", "1001|35012345"};
    // 2001 has no user name: it comes first by user.
    QTest::newRow("every group by user") << "rbGroup" << true << false << false << "rbByUser"
                                         << "" << false
                                         << QStringList{"2001|35054321", "1001|35012345", "1001|35054321"};
    QTest::newRow("one group by account code")
        << "rbGroup" << false << false << false << "rbByAccountCode"
        << "Team" << true << QStringList{"1001|35012345", "1001|35054321", "2001|35054321"};
    // A device without totals expects no rows, which the test turns into message 134 and no
    // report.
    QTest::newRow("a device without totals") << "rbMachine" << false << false << false << "rbByUser"
                                             << "27000111" << true << QStringList();
}

void tst_ReportDialogs::preview()
{
    QFETCH(QString, type);
    QFETCH(bool, multi);
    QFETCH(bool, allDepartments);
    QFETCH(bool, expandAll);
    QFETCH(QString, ordering);
    QFETCH(QString, chosen);
    QFETCH(bool, expand);
    QFETCH(QStringList, rows);

    Program program;
    QVERIFY(program.start());
    QVERIFY(program.p.env.useNumberedTexts());
    db::TdmADOQuelt &dm = *program.p.dm;
    QList<Shown> shown;
    const QueltServices services = program.showingWith(recordTo(shown, dm, "AccountCode", "SerialNumber"));
    TfrmReportType form(dm, services);
    form.show();
    // The type is clicked before the ordering, because a type click resets the ordering, as
    // typeHandlers shows.
    form.findChild<QRadioButton *>(type)->click();
    (multi ? form.rbMultiReport : form.rbSingleReport)->click();
    form.cbAllDepartments->setChecked(allDepartments);
    form.cbExpandAll->setChecked(expandAll);
    form.findChild<QRadioButton *>(ordering)->click();
    if (!chosen.isEmpty()) {
        // The lookup is that of the checked type; MatchContains finds "1001" inside "[1001 ] Alice
        // Morgan", and a group by its name "Team".
        DbLookupCombo *lookup = form.rbAccountCode->isChecked() ? form.dblcbAccountCode
            : form.rbMachine->isChecked()                       ? form.dblcbMachine
                                                                : form.DBlcbGroups;
        lookup->setCurrentIndex(lookup->findText(chosen, Qt::MatchContains));
        // A non-null key proves the text was found.
        QVERIFY(!lookup->keyValue().isNull());
    }
    form.btnPreview->click();

    if (rows.isEmpty()) {
        QCOMPARE(program.p.env.messages.texts(), QStringList{"#134"});
        QVERIFY(shown.isEmpty());
    } else {
        QVERIFY2(program.p.env.messages.shown.isEmpty(), qPrintable(program.p.env.messages.texts().join('|')));
        QCOMPARE(shown.size(), 1);
        // The report shown is the dialog's report for the type it chose.
        QCOMPARE(shown.first().report, &form.reportOf(form.choice().type));
        QCOMPARE(shown.first().expand, expand);
        QCOMPARE(shown.first().rows, rows);
        QVERIFY(shown.first().queryOpen);
    }
    // Whether a report was shown or not, all three account queries are closed after the click.
    for (db::ReportQuery *query : {&dm.aqryRptMultiAccountCode, &dm.aqryRptMultiMachine, &dm.aqryRptMultiGroup})
        QVERIFY(!query->isOpen());
    // The dialog stays open after Preview.
    QVERIFY(form.isVisible());
}

void tst_ReportDialogs::failureKeepsTheDialogOpen()
{
    Program program;
    QVERIFY(program.start());
    // Without GroupMembers the group query fails when opened.
    QVERIFY(program.p.tdb->exec("DROP TABLE GroupMembers").isEmpty());
    const QueltServices services = program.showingWith([](report::Report &, QWidget *) {});
    TfrmReportType form(*program.p.dm, services);
    form.show();
    form.rbGroup->click();
    form.rbMultiReport->click();
    form.btnPreview->click();

    QCOMPARE(program.p.env.messages.shown.size(), 1);
    QCOMPARE(program.p.env.messages.shown.first().type, MsgDlgType::mtError);
    // The message starts with a fixed line and includes the database's text, which names the
    // missing table.
    QVERIFY2(program.p.env.messages.texts().first().startsWith("Error in btnPreviewClick.\n"),
             qPrintable(program.p.env.messages.texts().first()));
    QVERIFY(program.p.env.messages.texts().first().contains("GroupMembers"));
    // The failed query is left closed.
    QVERIFY(!program.p.dm->aqryRptMultiGroup.isOpen());
    QVERIFY(form.isVisible());
    // The lines stay as the failed preview set them.
    QCOMPARE(program.p.dm->aqryRptMultiGroup.sql().line(23), QString());
}

void tst_ReportDialogs::deviceReport()
{
    Program program;
    QVERIFY(program.start());
    QVERIFY(program.p.env.useNumberedTexts());
    db::TdmADOQuelt &dm = *program.p.dm;
    QList<Shown> shown;
    const QueltServices services = program.showingWith(recordTo(shown, dm, "SerialNumber", "ModelName"));
    TfrmDeviceReports form(dm, services);
    QCOMPARE(form.windowTitle(), "#68");
    QCOMPARE(form.rbTotalCopies->text(), "#354");
    // A new device dialog defaults to the current department, ordered by model name.
    QVERIFY(form.rbCurrentDepartment->isChecked());
    QVERIFY(form.rbModelName->isChecked());

    form.show();
    form.btnPreview->click();
    form.rbTotalPrints->click();
    form.btnPreview->click();
    form.rbAllDepartments->click();
    form.rbSerialNumber->click();
    form.btnPreview->click();
    // Three previews: copies and prints in the current department give the same two devices; every
    // department by serial adds the Branch device last.
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(0).rows, QStringList({"35012345|MX-3570N", "35054321|MX-4070N"}));
    QCOMPARE(shown.at(1).rows, QStringList({"35012345|MX-3570N", "35054321|MX-4070N"}));
    QCOMPARE(shown.at(2).rows, QStringList({"35012345|MX-3570N", "35054321|MX-4070N", "35012345|MX-9999"}));
    // Each showing had its query open and used the dialog's one report.
    for (const Shown &s : shown)
        QVERIFY(s.queryOpen && s.report == &form.frxReport1);
    QCOMPARE(dm.qryRptDevicetotals.sql().line(8), QString());
    QVERIFY(!dm.qryRptDevicetotals.isOpen());

    // The choices stay from one showing to the next.
    form.hide();
    form.show();
    QVERIFY(form.rbAllDepartments->isChecked());
    QVERIFY(form.rbSerialNumber->isChecked());

    // A department without devices: no report.
    form.rbCurrentDepartment->click();
    // The department changes after the choice, so the preview uses the department current at the
    // click.
    QVERIFY(dm.setCurrentDepartment(program.p.fixture.warehouse));
    form.btnPreview->click();
    // No fourth report; the same message 134 as an account report without rows.
    QCOMPARE(shown.size(), 3);
    QCOMPARE(program.p.env.messages.texts(), QStringList{"#134"});

    // A failure shows its own message; the query is closed and the dialog stays.
    QStringList failures;
    GuardedCommand::setPresenter([&failures](const QString &m) { failures << m; });
    // Without MachineClicks the device query fails.
    QVERIFY(program.p.tdb->exec("DROP TABLE MachineClicks").isEmpty());
    form.btnPreview->click();
    GuardedCommand::setPresenter({});
    // The failure goes to the presenter once, naming the table.
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains("MachineClicks"), qPrintable(failures.first()));
    QVERIFY(!dm.qryRptDevicetotals.isOpen());
    QVERIFY(form.isVisible());
}

void tst_ReportDialogs::menuCommands()
{
    Program program;
    QVERIFY(program.start());
    TfrmMain &main = *program.p.form;
    main.show();

    // Account Reports...: a new dialog each time, freed when it closes.
    for (int time = 0; time < 2; ++time) {
        QString shown;
        // Armed before each trigger; it records the object name of the modal dialog and closes it.
        QTimer::singleShot(0, [&shown] {
            QWidget *modal = QApplication::activeModalWidget();
            shown = modal ? modal->objectName() : QString();
            if (modal)
                modal->close();
        });
        main.mnuReportType->trigger();
        QCOMPARE(shown, "frmReportType");
        // No report type dialog remains under the main window, so each showing makes a new one.
        QVERIFY(!main.findChild<TfrmReportType *>());
    }

    // Device Reports...: the dialog made at start, with its choices kept.
    TfrmDeviceReports *devices = program.p.startup->frmDeviceReports();
    // The dialog made at start is the one the environment tracks.
    QCOMPARE(program.p.env.liveForms.frmDeviceReports.data(), devices);
    for (int time = 0; time < 2; ++time) {
        QWidget *shown = nullptr;
        QTimer::singleShot(0, [&shown, time] {
            shown = QApplication::activeModalWidget();
            // Only the first showing clicks total faxes; the second just closes.
            if (auto *form = qobject_cast<TfrmDeviceReports *>(shown)) {
                if (time == 0)
                    form->rbTotalFaxes->click();
                form->close();
            }
        });
        main.mnuMachineReports->trigger();
        QCOMPARE(shown, devices);
    }
    // The choice made in the first showing is still there, so the same dialog is shown again.
    QVERIFY(devices->rbTotalFaxes->isChecked());
}

void tst_ReportDialogs::frenchEngineTexts()
{
    Program program;
    QVERIFY(program.start());
    QFile frc(program.p.env.programFolder() + report::ReportTexts::fileName());
    QVERIFY(frc.open(QIODevice::WriteOnly));
    // The file holds one entry, the engine's Close text set to "Fermer".
    frc.write((report::ReportTexts::id(report::ReportTexts::Close) + "=Fermer\n").toUtf8());
    frc.close();
    // Reset clears texts already loaded, so the next read goes through the language check.
    report::ReportTexts::reset();

    // Another language leaves the engine's texts in English; French (2) reads the file.
    program.p.env.services.values.language = 1;
    // A temporary dialog is built only for what its construction sets; with language 1 the engine
    // keeps its English Close text.
    TfrmReportType(*program.p.dm, program.p.env.services);
    QVERIFY(report::ReportTexts::text(report::ReportTexts::Close) != "Fermer");
    program.p.env.services.values.language = 2;
    // With language 2 the construction reads the file and Close becomes "Fermer".
    TfrmReportType(*program.p.dm, program.p.env.services);
    QCOMPARE(report::ReportTexts::text(report::ReportTexts::Close), "Fermer");
    // Reset again so later tests start from the engine's own texts.
    report::ReportTexts::reset();
}

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_ReportDialogs)
#include "tst_reportdialogs.moc"

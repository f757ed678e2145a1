/*
 * Tests the main window's three custom-report commands (preview, load existing, create new)
 * against a running program on a database. Program starts that program and installs a ScriptedHost
 * as the CustomReports host before any command runs. The host answers the file dialog with a
 * preset name and records what it saw: the filters asked for, whether preview or designer was
 * shown, the prepared page count, the template, and chosen data-set columns as they stood at that
 * moment. init routes every GuardedCommand failure text into `failures` and cleanup removes the
 * presenter, so each test starts with no failures. A test returns without checks when its engine
 * cannot be started.
 */
#include "ProgramOnDatabase.h"

#include "quelt/CustomReports.h"
#include "quelt/TfrmMain.h"
#include "core/db/TdmADOQuelt.h"
#include "core/texts/TextCatalogue.h"
#include "report/engine/Fr3File.h"
#include "report/ScriptedProgress.h"
#include "widgets/GuardedCommand.h"

#include <QAction>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

using namespace quelt;
using namespace quelt::test;

namespace {

// Answers the file dialog with a scripted name and records what the preview and designer were
// given: the data sets' rows as they were when the report was shown.
class ScriptedHost : public CustomReportHost
{
public:
    // Each call appends its filter, so the number of dialogs a command opened and which filter it
    // used can be checked afterwards.
    QString chooseFile(QWidget *, const QString &filter) override
    {
        filters << filter;
        return file;
    }
    void preview(report::Report &report, QWidget *) override
    {
        shown << QStringLiteral("preview");
        // Preparing the report gives the number of pages the preview would show; it stays -1 when
        // no preview has run.
        pages = int(report.prepare().pages.size());
        capture(report);
    }
    void design(report::Report &report, const report::DesignerDataSource &, const QString &fileName, QWidget *) override
    {
        shown << QStringLiteral("design");
        designedFile = fileName;
        capture(report);
    }

    // One column of a data set as texts, or "<none>" when the data set is not registered.
    QStringList column(const QString &dataSet, const QString &field) const
    {
        return columns.value(dataSet + QLatin1Char('.') + field, {QStringLiteral("<none>")});
    }

    // Records the reading's steps and cancels at `cancelLoadAt` (never when negative).
    std::unique_ptr<report::ReportProgress> loadProgress(QWidget *) override
    {
        // The steps go into loadSteps and the reading is cancelled at cancelLoadAt, so tests can
        // both cancel a load and check afterwards that progress was reported.
        return std::make_unique<ScriptedProgress>(loadSteps, cancelLoadAt);
    }

    QString file;
    // -1 lets every reading run to the end.
    int cancelLoadAt = -1;
    QList<int> loadSteps;
    QString designedFile;
    QStringList filters;
    QStringList shown;
    // Stays -1 until preview runs, so 0 means a preview really showed an empty report.
    int pages = -1;
    // The template the report held when preview or designer was reached, copied by capture.
    report::ReportTemplate designed;
    // Field names of the Departments data set, kept to check which columns are exposed to report
    // authors.
    QStringList fieldsOfDepartments;
    // One text list per "DataSet.Field" key, filled by capture.
    QHash<QString, QStringList> columns;

private:
    // Called from both preview and design, so the rows are read at display time and not after the
    // command finishes.
    void capture(report::Report &report)
    {
        designed = report.reportTemplate();
        // UserGroupClicks is listed twice so both its Name and AccountCode columns are kept, under
        // separate keys.
        const QList<std::pair<QString, QString>> wanted = {{"Machines", "SerialNumber"},
                                                           {"Account Codes", "AccountCode"},
                                                           {"Clicks", "AccountCode"},
                                                           {"Machine Clicks", "SerialNumber"},
                                                           {"Billing History", "SerialNumber"},
                                                           {"Groups", "Name"},
                                                           {"Departments", "Name"},
                                                           {"UserGroupClicks", "Name"},
                                                           {"UserGroupClicks", "AccountCode"}};
        for (const auto &[name, field] : wanted) {
            const report::ReportDataSet *set = report.dataSets().dataSet(name);
            if (!set)
                continue;
            QStringList values;
            for (int i = 0; i < set->rowCount(); ++i)
                values << set->row(i).value(set->fieldIndex(field)).toDisplayText();
            columns.insert(name + QLatin1Char('.') + field, values);
        }
        if (const report::ReportDataSet *departments = report.dataSets().dataSet(QStringLiteral("Departments")))
            fieldsOfDepartments = departments->fields();
    }
};

// Bundles the running program, the scripted host and the form's CustomReports object, which stays
// null if start fails.
struct Program
{
    ProgramOnDatabase r;
    ScriptedHost host;
    CustomReports *reports = nullptr;

    // The host has to be set before any menu command is triggered; otherwise the real dialogs and
    // windows would be used.
    bool start(const QString &engine)
    {
        if (!r.start(engine))
            return false;
        reports = r.form->customReports();
        reports->setHost(host);
        return true;
    }
    // Report files are written and read inside the program's own folder.
    QString fileInFolder(const QString &name) const { return r.env.programFolder() + QLatin1Char('/') + name; }
    // Group ids follow insertion order: Sales = 1, Print Room = 2 (both Head Office), Branch Team
    // = 3, so 1001 belongs to groups 1 and 2, 1002 to group 2, and 1001 in Branch to group 3.
    bool addGroups()
    {
        // 1001 in two groups of Head Office, 1002 in one, 2001 in none; a group of Branch with 1001.
        QSqlDatabase db = r.dm->database();
        int id = 0;
        for (const auto &[department, name] : QList<std::pair<int, QString>>{{r.fixture.headOffice, "Sales"},
                                                                             {r.fixture.headOffice, "Print Room"},
                                                                             {r.fixture.branch, "Branch Team"}}) {
            // insert returns error text; anything non-empty stops the setup with false.
            if (!MainWindowFixture::insert(db, QStringLiteral("Groups"),
                                           {{"GroupID", ++id}, {"DepartmentID", department}, {"Name", name}})
                     .isEmpty())
                return false;
        }
        for (const auto &[group, code, department] :
             QList<std::tuple<int, QString, int>>{{1, "1001", r.fixture.headOffice},
                                                  {2, "1001", r.fixture.headOffice},
                                                  {2, "1002", r.fixture.headOffice},
                                                  {3, "1001", r.fixture.branch}}) {
            if (!MainWindowFixture::insert(
                     db, QStringLiteral("GroupMembers"),
                     {{"GroupID", group}, {"AccountCode", code}, {"AccountCodeDepartment", department}})
                     .isEmpty())
                return false;
        }
        // Written behind the program's back: the open list reads them again.
        r.dm->atblGroups->refresh();
        return true;
    }
};

// The program's variables in the order a missing file produces them; later tests compare against
// this order.
const QStringList SixteenVariables
    = {"ReportTitle", "ModelName", "SerialNumber", "GroupName",   "Of", "Copies", "Prints",       "Scans",
       "Faxes",       "Printed",   "DeviceTotal",  "TotalClicks", "BW", "Colour", "SingleColour", "TwoColour"};

// Only the names, in template order, so order and spelling are both compared.
QStringList variableNames(const report::ReportTemplate &t)
{
    QStringList names;
    for (const report::ReportVariable &v : t.variables)
        names << v.name;
    return names;
}

} // namespace

class tst_CustomReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Failures are collected rather than shown, so a test can assert their number and text.
        GuardedCommand::setPresenter([this](const QString &m) { failures << m; });
    }
    void cleanup()
    {
        // The presenter captures this test object, so it is cleared before the next test and the
        // list emptied.
        GuardedCommand::setPresenter({});
        failures.clear();
    }

    // A name that does not exist: an empty report with the sixteen texts, no pages, no message.
    void missingFileGivesTheVariablesOnly()
    {
        Program p;
        if (!p.start(QStringLiteral("QSQLITE")))
            return;
        p.host.file = p.fileInFolder(QStringLiteral("nothing-here.fr3"));
        // The scripted file name does not exist, yet the preview still opens with the program's
        // variables and no data pages.
        p.r.form->mnuPreviewReport->trigger();

        QCOMPARE(p.host.shown, QStringList{"preview"});
        QCOMPARE(p.host.filters, QStringList{CustomReports::previewFilter()});
        QVERIFY(p.host.filters.first().contains(QLatin1String("(*.fr3)")));
        QCOMPARE(p.host.pages, 0);
        QVERIFY(p.host.designed.pages.empty());
        QCOMPARE(variableNames(p.host.designed), SixteenVariables);
        // Variable values are stored as quoted text expressions, so the expected value goes
        // through the same quoting.
        QCOMPARE(p.host.designed.variable(QStringLiteral("ReportTitle")), report::ReportTemplate::quotedText(tx(322)));
        QCOMPARE(p.host.designed.variable(QStringLiteral("TwoColour")), report::ReportTemplate::quotedText(tx(309)));
        QVERIFY(failures.isEmpty());
        QVERIFY(p.r.env.messages.shown.isEmpty());
    }

    // The template's own variables keep their places; the program's texts replace those of the same
    // name in any letter case, and the rest are added after them.
    void variablesMatchWithoutLetterCase()
    {
        Program p;
        if (!p.start(QStringLiteral("QSQLITE")))
            return;
        report::ReportTemplate t;
        // Four own variables: "reporttitle" and "of" match ReportTitle and Of apart from case, so
        // 16 - 2 = 14 program variables are appended.
        t.variables = {{" Mine", QString()}, {"reporttitle", "'old'"}, {"Customer", "'Acme'"}, {"of", "'old'"}};
        report::Fr3File::save(t, p.fileInFolder(QStringLiteral("mine.fr3")));
        p.host.file = p.fileInFolder(QStringLiteral("mine.fr3"));
        p.r.form->mnuLoadExistingReport->trigger();

        QCOMPARE(p.host.shown, QStringList{"design"});
        QCOMPARE(p.host.designedFile, p.host.file);
        QCOMPARE(p.host.filters, QStringList{CustomReports::designFilter()});
        const report::ReportTemplate &d = p.host.designed;
        QCOMPARE(d.variables.size(), 4 + 14);
        // The template's spelling of the name stays while the expression becomes the program's
        // text.
        QCOMPARE(d.variables.at(1).name, QStringLiteral("reporttitle"));
        QCOMPARE(d.variables.at(1).expression, report::ReportTemplate::quotedText(tx(322)));
        QCOMPARE(d.variables.at(2).expression, QStringLiteral("'Acme'"));
        // "of" takes the program's text for Of, replacing its own 'old'.
        QCOMPARE(d.variables.at(3).expression, report::ReportTemplate::quotedText(tx(377)));
        // ModelName comes right after the template's four because ReportTitle was already matched
        // and is not added again.
        QCOMPARE(d.variables.at(4).name, QStringLiteral("ModelName"));
    }

    void cancelDoesNothing()
    {
        Program p;
        if (!p.start(QStringLiteral("QSQLITE")))
            return;
        // `file` keeps its default here, and both commands end after the dialog.
        p.r.form->mnuPreviewReport->trigger();
        p.r.form->mnuLoadExistingReport->trigger();
        QCOMPARE(p.host.filters.size(), 2);
        QVERIFY(p.host.shown.isEmpty());
        // Leaving the dialog means the user data query is never opened, so no data is read for a
        // cancelled choice.
        QVERIFY(!p.r.dm->qryReportUserGroupClicks->isOpen());
    }

    // A file the engine cannot read shows its own message; the program goes on.
    // A reading the user cancels halfway: no preview, no designer, no message, and the report keeps
    // the template it had.
    void cancelledReadingShowsNothing()
    {
        Program p;
        if (!p.start(QStringLiteral("QSQLITE")))
            return;
        const QString accounts = p.fileInFolder(QStringLiteral("accounts.fr3"));
        QVERIFY(QFile::copy(QStringLiteral(":/reports/frxAccounts.fr3"), accounts));
        // A first preview of an empty saved template gives the report a known template to compare
        // after the cancelled reading.
        p.host.file = p.fileInFolder(QStringLiteral("mine.fr3"));
        report::Fr3File::save(report::ReportTemplate(), p.host.file);
        p.r.form->mnuPreviewReport->trigger();
        QCOMPARE(p.host.shown, QStringList{"preview"});
        const report::ReportTemplate before = p.reports->frxReport1().reportTemplate();

        p.host.file = accounts;
        // Both following commands read accounts.fr3 and are cancelled at step 500.
        p.host.cancelLoadAt = 500;
        p.r.form->mnuPreviewReport->trigger();
        p.r.form->mnuLoadExistingReport->trigger();
        // Steps were reported before the cancel, so the cancel happened during the reading, not
        // before it.
        QVERIFY(progressMoved(p.host.loadSteps));
        QCOMPARE(p.host.shown, QStringList{"preview"});
        // The cancelled readings leave the template from the first preview in place.
        QVERIFY(p.reports->frxReport1().reportTemplate() == before);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QVERIFY(p.r.env.messages.shown.isEmpty());

        // With cancelling off, the same file loads fully and gives a preview with pages.
        p.host.cancelLoadAt = -1;
        p.r.form->mnuPreviewReport->trigger();
        QCOMPARE(p.host.shown, (QStringList{"preview", "preview"}));
        QVERIFY(p.host.pages > 0);
    }

    void unreadableFileShowsItsMessage()
    {
        Program p;
        if (!p.start(QStringLiteral("QSQLITE")))
            return;
        QFile bad(p.fileInFolder(QStringLiteral("bad.fr3")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // XML with an unclosed element, which the file reader is expected to reject.
        bad.write("<?xml version=\"1.0\"?><TfrxReport><unclosed>");
        bad.close();
        p.host.file = bad.fileName();
        p.r.form->mnuPreviewReport->trigger();
        // Exactly one failure text reaches the presenter; nothing is shown by the host.
        QCOMPARE(failures.size(), 1);
        QVERIFY(!failures.first().isEmpty());
        QVERIFY(p.host.shown.isEmpty());
        // The user data query is already open at this point, so the data sets were read before the
        // file failed.
        QVERIFY(p.r.dm->qryReportUserGroupClicks->isOpen());

        p.host.file = p.fileInFolder(QStringLiteral("missing.fr3"));
        // A following command with a missing file reaches the preview, so the failure left nothing
        // stuck.
        p.r.form->mnuPreviewReport->trigger();
        QCOMPARE(p.host.shown, QStringList{"preview"});
    }

    // Each data set holds the rows the table says, read when the report is shown.
    void dataSetsAreScoped_data() { addEngineRows(); }
    // Runs once per engine row added by addEngineRows.
    void dataSetsAreScoped()
    {
        QFETCH(QString, engine);
        Program p;
        if (!p.start(engine))
            return;
        QVERIFY(p.addGroups());
        p.host.file = p.fileInFolder(QStringLiteral("none.fr3"));
        p.r.form->mnuCreateNewReport->trigger();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QVERIFY(p.host.designed.variables.isEmpty()); // a new report has none of the program's variables
        const ScriptedHost &h = p.host;
        QCOMPARE(h.column("Machines", "SerialNumber"), (QStringList{"27000111", "35012345", "35054321"}));
        QCOMPARE(h.column("Account Codes", "AccountCode"), (QStringList{"1001", "1002", "2001"}));
        // Five click rows for the current department, with no check on which codes they hold.
        QCOMPARE(h.column("Clicks", "AccountCode").size(), 5);
        QCOMPARE(h.column("Machine Clicks", "SerialNumber"), (QStringList{"35012345", "35054321"}));
        QCOMPARE(h.column("Billing History", "SerialNumber").size(), 2);
        QCOMPARE(h.column("Groups", "Name"), (QStringList{"Sales", "Print Room"}));
        QCOMPARE(h.column("Departments", "Name"), (QStringList{"Head Office", "Warehouse", "Branch"}));
        // Every column of the departments but the mailbox password.
        QVERIFY(h.fieldsOfDepartments.contains(QStringLiteral("MailBoxID")));
        QVERIFY(!h.fieldsOfDepartments.contains(QStringLiteral("Password"), Qt::CaseInsensitive));
        QCOMPARE(p.reports->dataSets().fields(QStringLiteral("Departments")), h.fieldsOfDepartments);
        // One row per group of the Clicks row's account code: 1001 on two devices in two groups.
        QStringList groups = h.column("UserGroupClicks", "Name");
        groups.sort();
        // Both Clicks rows of 1001 join groups 1 and 2, giving 2 Sales and 2 Print Room; the row
        // of 1002 adds a third Print Room; Branch Team is left out because it belongs to another
        // department.
        QCOMPARE(groups, (QStringList{"Print Room", "Print Room", "Print Room", "Sales", "Sales"}));
        // Four of the five rows come from account code 1001, as traced above.
        QCOMPARE(h.column("UserGroupClicks", "AccountCode").count(QStringLiteral("1001")), 4);

        // Another department: the next command shows its rows.
        QVERIFY(p.r.dm->setCurrentDepartment(p.r.fixture.branch));
        // The handler is called directly; host.file still names a missing file, so the preview
        // shows an empty report read with Branch's data.
        p.reports->mnuPreviewReportClick(nullptr);
        QCOMPARE(h.column("Machines", "SerialNumber"), QStringList{"35012345"});
        QCOMPARE(h.column("Groups", "Name"), QStringList{"Branch Team"});
        QCOMPARE(h.column("UserGroupClicks", "Name"), QStringList{"Branch Team"});
        // Departments is not limited by the current department; all three rows stay.
        QCOMPARE(h.column("Departments", "Name").size(), 3);
    }

    // The user data set keeps the department of the command, whatever is chosen afterwards.
    void userDataSetBoundAtCommandTime()
    {
        Program p;
        if (!p.start(QStringLiteral("QSQLITE")))
            return;
        QVERIFY(p.addGroups());
        // Branch is current when the command runs, so the user data query is bound to Branch.
        QVERIFY(p.r.dm->setCurrentDepartment(p.r.fixture.branch));
        p.r.form->mnuCreateNewReport->trigger();
        // Changing to Head Office afterwards does not read the query again: it still holds
        // Branch's single row.
        QVERIFY(p.r.dm->setCurrentDepartment(p.r.fixture.headOffice));
        QCOMPARE(p.r.dm->qryReportUserGroupClicks->count(), 1);
        QCOMPARE(p.r.dm->qryReportUserGroupClicks->value(QStringLiteral("DepartmentName")).toString(),
                 QStringLiteral("Branch"));
    }

    // A failed read of the user data sets (a table renamed away) leaves nothing behind: once the
    // table is back, the next command shows the report.
    void failedQueryLeavesNoStaleState()
    {
        Program p;
        if (!p.start(QStringLiteral("QSQLITE")))
            return;
        QVERIFY(p.addGroups());
        QSqlDatabase db = p.r.dm->database();
        QSqlQuery sql(db);
        p.host.file = p.fileInFolder(QStringLiteral("none.fr3"));
        // With GroupMembers renamed, reading the user data sets fails inside the command.
        QVERIFY(sql.exec(QStringLiteral("ALTER TABLE GroupMembers RENAME TO GroupMembersAway")));
        p.r.form->mnuPreviewReport->trigger();
        QCOMPARE(failures.size(), 1);
        QVERIFY(sql.exec(QStringLiteral("ALTER TABLE GroupMembersAway RENAME TO GroupMembers")));
        // After renaming it back, the same command succeeds with no further failure.
        p.r.form->mnuPreviewReport->trigger();
        QVERIFY2(failures.size() == 1, qPrintable(failures.join('\n')));
        // Only one preview is recorded: the failed command never reached the host.
        QCOMPARE(p.host.shown, QStringList{"preview"});
        QStringList groups = p.host.column("UserGroupClicks", "Name");
        groups.sort();
        QCOMPARE(groups, (QStringList{"Print Room", "Print Room", "Print Room", "Sales", "Sales"}));
    }

private:
    // Failure texts from GuardedCommand, filled by the presenter set in init.
    QStringList failures;
};

QTEST_MAIN(tst_CustomReports)
#include "tst_customreports.moc"

// The export-set editor and the export dialog, offscreen, on an SQLite database.

#include "QueltTestEnvironment.h"

#include "core/db/Schema.h"
#include "quelt/TfrmExportToFile.h"
#include "quelt/TfrmExtractor.h"
#include "support/TestDatabase.h"
#include "widgets/GuardedCommand.h"

#include "support/FileBytes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

using namespace quelt;
using quelt::test::execSql;
using quelt::test::QueltTestEnvironment;
using quelt::test::TestDatabase;

using quelt::test::readFileBytes;
using quelt::test::writeFileBytes;

namespace {

// Collects the text of each row in display order, so a whole list can be checked with one QCOMPARE
// against a QStringList; an empty list gives an empty QStringList.
QStringList itemsOf(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// The columns of ExportClicks: every column of Clicks, then the view's own.
QStringList exportClicksColumns()
{
    // The editor tests rely on this order: row 1 of the table-field list is SerialNumber, the row
    // after it is LastReadingBW, and the last row is BilledCost.
    return db::schema::columnNames(db::schema::Clicks) + db::schema::exportClicksExtraColumns();
}

} // namespace

// Qt Test calls init before and cleanup after every test function, so each one starts with a new
// environment, a new seeded SQLite database and an empty guardShown.
class tst_ExportDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<QueltTestEnvironment> env;
    // Declared after env but reset explicitly before it in cleanup, so the database goes first.
    std::unique_ptr<TestDatabase> tdb;
    // Each message handed to the GuardedCommand presenter installed in init. Most tests expect it
    // to stay empty; editOfAnUnreadableSetStillRefreshes expects exactly one.
    QStringList guardShown;

    // Built by plain concatenation, so programFolder is used as a path that already ends with a
    // separator, as the expected message in processWritesTheFile also assumes.
    QString setsFolder() const { return env->programFolder() + QStringLiteral("ExportSets/"); }
    QString setPath(const QString &name) const { return setsFolder() + name; }

private Q_SLOTS:
    // The database gets one department, one machine, one account code and one Clicks row joining
    // them. That single row is why processWritesTheFile expects "1" rows written and why a filter
    // on 'Nobody' selects nothing.
    void init()
    {
        env = std::make_unique<QueltTestEnvironment>();
        QDir().mkpath(setsFolder());
        tdb = std::make_unique<TestDatabase>(QStringLiteral("QSQLITE"));
        // QVERIFY2 ends the test at once on failure and reports the database's own error text.
        QVERIFY2(tdb->open(), qPrintable(tdb->errorText()));
        QSqlDatabase db = tdb->db();
        // Comparing execSql with an empty QString passes on success and prints any error text it
        // returns in the failure output.
        QCOMPARE(execSql(db, "INSERT INTO Departments (DepartmentID, Name) VALUES (1, 'First')"), QString());
        QCOMPARE(execSql(db, "INSERT INTO Machines (DepartmentID, SerialNumber) VALUES (1, 'SERIAL0001')"), QString());
        QCOMPARE(execSql(db, "INSERT INTO AccountCodes (DepartmentID, AccountCode, UserName) VALUES (1, '100', 'Ann')"),
                 QString());
        QCOMPARE(
            execSql(db, "INSERT INTO Clicks (DepartmentID, SerialNumber, AccountCode) VALUES (1, 'SERIAL0001', '100')"),
            QString());
        // Cleared before the presenter is installed so a test sees only the messages it caused;
        // the lambda appends to this object's list.
        guardShown.clear();
        GuardedCommand::setPresenter([this](const QString &m) { guardShown << m; });
    }
    void cleanup()
    {
        // The reverse of init: the presenter is replaced by an empty function first, then the
        // database and the environment are destroyed.
        GuardedCommand::setPresenter({});
        tdb.reset();
        env.reset();
    }

    // The Where list holds "None" and then one entry per column, hence count + 1. Order By item 1
    // is the composite ordering and item 2 the first single column.
    void editorLists()
    {
        TfrmExtractor editor(tdb->db(), env->messages, env->programFolder());
        QCOMPARE(editor.windowTitle(), QStringLiteral("Export Set"));
        QCOMPARE(itemsOf(editor.lbTableFields), exportClicksColumns());
        QCOMPARE(editor.cmbWhere->count(), exportClicksColumns().size() + 1);
        QCOMPARE(editor.cmbWhere->currentText(), QStringLiteral("None"));
        QCOMPARE(editor.cmbOrderBy->itemText(1), QStringLiteral("DepartmentID,SerialNumber,AccountCode"));
        QCOMPARE(editor.cmbOrderBy->itemText(2), QStringLiteral("DepartmentID"));

        // Select: appended, the entry now at the same place highlighted; none after the last.
        editor.lbTableFields->setCurrentRow(1); // SerialNumber
        // The current row stays at 1, which after the move holds the next column, LastReadingBW.
        editor.sbtnSelectFieldClick();
        QCOMPARE(itemsOf(editor.lbSelectedFields), QStringList{"SerialNumber"});
        QCOMPARE(editor.lbTableFields->currentItem()->text(), QStringLiteral("LastReadingBW"));
        // Moving the last row leaves no row at that index, so the current row becomes -1 and the
        // click at the next step has nothing to move.
        editor.lbTableFields->setCurrentRow(editor.lbTableFields->count() - 1); // BilledCost
        editor.sbtnSelectFieldClick();
        QCOMPARE(editor.lbTableFields->currentRow(), -1);
        editor.sbtnSelectFieldClick(); // nothing highlighted: nothing moves
        QCOMPARE(itemsOf(editor.lbSelectedFields), QStringList({"SerialNumber", "BilledCost"}));

        // Up and down keep the column highlighted; at the ends they do nothing.
        editor.lbSelectedFields->setCurrentRow(1);
        // From row 1 the first Up moves BilledCost to row 0 and the second does nothing, because
        // it is already at the top; the two Downs mirror this at the bottom.
        editor.sbtnFieldUpClick();
        editor.sbtnFieldUpClick();
        QCOMPARE(itemsOf(editor.lbSelectedFields), QStringList({"BilledCost", "SerialNumber"}));
        QCOMPARE(editor.lbSelectedFields->currentRow(), 0);
        editor.sbtnFieldDnClick();
        editor.sbtnFieldDnClick();
        QCOMPARE(itemsOf(editor.lbSelectedFields), QStringList({"SerialNumber", "BilledCost"}));

        // Unselect: back to the end of the table fields, not to its former place.
        editor.lbSelectedFields->setCurrentRow(0);
        // SerialNumber is appended at the end of the table fields, not put back at row 1.
        editor.sbtnUnselectFieldClick();
        QCOMPARE(itemsOf(editor.lbTableFields).last(), QStringLiteral("SerialNumber"));

        // Another source drops the choice; devices have no composite ordering.
        editor.cmbWhere->setCurrentIndex(2);
        editor.rbMachines->click();
        QCOMPARE(editor.lbSelectedFields->count(), 0);
        QCOMPARE(editor.cmbWhere->currentIndex(), 0);
        QVERIFY(itemsOf(editor.lbTableFields).contains(QStringLiteral("TotalCopies")));
        QCOMPARE(editor.cmbOrderBy->itemText(1), QStringLiteral("DepartmentID"));

        // Either source's longest name shows whole in either list, beside the vertical scroll bar.
        for (QRadioButton *source : {editor.rbAccounts, editor.rbMachines}) {
            source->click();
            for (QListWidget *list : {editor.lbTableFields, editor.lbSelectedFields})
                QVERIFY(list->width() - 2 * list->frameWidth() - list->verticalScrollBar()->sizeHint().width()
                        >= editor.lbTableFields->sizeHintForColumn(0));
        }
    }

    // Save checks in their order; a failed check writes nothing and keeps the editor open.
    void editorSave_data()
    {
        QTest::addColumn<bool>("chooseColumn");
        QTest::addColumn<QString>("filterColumn");
        QTest::addColumn<QString>("filterValue"); // empty: no filter column
        QTest::addColumn<bool>("withFileName");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("written");
        const QString user = QStringLiteral("UserName");
        // This row has neither a column nor a file name and expects only the column message, so
        // the column is checked first.
        QTest::newRow("no column before no file name")
            << false << user << QString() << false << "Please select at least one field." << QByteArray();
        QTest::newRow("blank filter value")
            << true << user << "   " << true << "Please enter a filter value." << QByteArray();
        QTest::newRow("filter value with a line break")
            << true << user << "a\nORDER BY x" << true << "The filter value must be on one line." << QByteArray();
        QTest::newRow("no file name") << true << user << "x" << false << "Please choose a file name." << QByteArray();
        // é, € and ß exist in windows-1252 but the two Japanese characters do not, which gives the
        // count of 2 in the message.
        QTest::newRow("value outside the code page")
            << true << user << QStringLiteral("Renée €ß 日本") << true
            << "2 characters of the filter value cannot be stored in the code page "
               "windows-1252. The export set was not saved."
            << QByteArray();
        QTest::newRow("value not of the column's kind")
            << true << "CumulativeTotalBW"
            << "abc" << true
            << "The filter value for CumulativeTotalBW must be a whole number, "
               "written without grouping."
            << QByteArray();
        // The spaces around Ann are kept inside the quotes. The file has four CRLF lines: SELECT,
        // FROM, WHERE, and ORDER BY with the composite order and DESC.
        QTest::newRow("saved, value untrimmed")
            << true << user << " Ann " << true << QString()
            << QByteArray("SELECT SerialNumber\r\nFROM ExportClicks\r\nWHERE UserName = ' Ann '\r\n"
                          "ORDER BY DepartmentID,SerialNumber,AccountCode DESC\r\n");
    }
    // The editor is shown before Save so that isVisible tells whether Save closed it. In rows
    // where nothing may be written, the expected file content is the marker readFileBytes returns
    // for a missing file.
    void editorSave()
    {
        QFETCH(bool, chooseColumn);
        QFETCH(QString, filterColumn);
        QFETCH(QString, filterValue);
        QFETCH(bool, withFileName);
        QFETCH(QString, message);
        QFETCH(QByteArray, written);
        TfrmExtractor editor(tdb->db(), env->messages, env->programFolder());
        if (chooseColumn) {
            editor.lbTableFields->setCurrentRow(1);
            editor.sbtnSelectFieldClick();
        }
        if (!filterValue.isEmpty()) {
            // Sets only the Where column and value; an empty value leaves Where at "None".
            editor.cmbWhere->setCurrentText(filterColumn);
            editor.ebWhereValue->setText(filterValue);
        }
        // Every row picks the composite order and descending, so the saved row's last line can be
        // fixed in the data.
        editor.cmbOrderBy->setCurrentIndex(1);
        editor.rbDescending->setChecked(true);
        if (withFileName)
            editor.ebFileName->setText(setPath("new.qes"));
        editor.show();
        editor.btnSave->click();
        QCOMPARE(env->messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(editor.isVisible(), !message.isEmpty());
        QCOMPARE(readFileBytes(setPath("new.qes")), written.isEmpty() ? QByteArray("<missing>") : written);
    }

    // Loading fills each control from the file. The file is then emptied and Save writes the same
    // bytes again, so the output comes from the controls and not from a copy of what was read. The
    // value O'Brien, whose inner quote is not doubled, loads whole and saves back unchanged.
    void editorLoadsAndSavesTheSame()
    {
        const QByteArray bytes = "SELECT SerialNumber,TotalCopies\r\nFROM ExportMachineClicks\r\n"
                                 "WHERE SerialNumber = 'O'Brien'\r\nORDER BY TotalCopies DESC\r\n";
        writeFileBytes(setPath("devices.qes"), bytes);
        TfrmExtractor editor(tdb->db(), env->messages, env->programFolder());
        editor.LoadExportSet(QStringLiteral("devices.qes"));
        // The top panel shows only the file name, while the file-name box holds the full path,
        // compared after converting native separators.
        QCOMPARE(editor.pnlTop->text(), QStringLiteral("devices.qes"));
        QVERIFY(editor.rbMachines->isChecked());
        QCOMPARE(itemsOf(editor.lbSelectedFields), QStringList({"SerialNumber", "TotalCopies"}));
        QVERIFY(!itemsOf(editor.lbTableFields).contains(QStringLiteral("TotalCopies")));
        QCOMPARE(editor.cmbWhere->currentText(), QStringLiteral("SerialNumber"));
        QCOMPARE(editor.ebWhereValue->text(), QStringLiteral("O'Brien"));
        QCOMPARE(editor.cmbOrderBy->currentText(), QStringLiteral("TotalCopies"));
        QVERIFY(editor.rbDescending->isChecked());
        QCOMPARE(QDir::fromNativeSeparators(editor.ebFileName->text()), setPath("devices.qes"));

        // Emptying the file first means a byte-equal result can only come from this Save.
        writeFileBytes(setPath("devices.qes"), QByteArray());
        editor.btnSave->click();
        QCOMPARE(readFileBytes(setPath("devices.qes")), bytes);
    }

    // Selected names that the Clicks source lacks are kept. Where and Order By names it lacks
    // leave those boxes with no item at all (-1), rather than falling back to "None".
    void editorKeepsNamesTheSourceLacks()
    {
        writeFileBytes(setPath("old.qes"),
                       "SELECT Gone,UserName\r\nFROM ExportClicks\r\nWHERE Vanished = 3\r\nORDER BY Missing ASC\r\n");
        TfrmExtractor editor(tdb->db(), env->messages, env->programFolder());
        editor.LoadExportSet(QStringLiteral("old.qes"));
        QCOMPARE(itemsOf(editor.lbSelectedFields), QStringList({"Gone", "UserName"}));
        QCOMPARE(editor.cmbWhere->currentIndex(), -1);
        QCOMPARE(editor.cmbOrderBy->currentIndex(), -1);
    }

    // The checks of Edit, Delete and Process, each with its message and kind.
    void dialogChecks_data()
    {
        QTest::addColumn<QStringList>("sets");
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<QString>("outputFile");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        // The kinds are stored as int because the data column is int; the test compares them with
        // the shown message's type through int().
        const int error = int(MsgDlgType::mtError), information = int(MsgDlgType::mtInformation);
        QTest::newRow("edit, no sets") << QStringList() << false << ""
                                       << "btnEditSet"
                                       << "There are no export sets." << error;
        QTest::newRow("edit, none highlighted") << QStringList{"a.qes"} << false << ""
                                                << "btnEditSet"
                                                << "Please select an export set." << error;
        QTest::newRow("delete, no sets") << QStringList() << false << ""
                                         << "btnDeleteSet"
                                         << "There are no export sets." << error;
        QTest::newRow("delete, none highlighted") << QStringList{"a.qes"} << false << ""
                                                  << "btnDeleteSet"
                                                  << "Please select an export set." << error;
        // Process checks run in this order: no sets (information), then no file name (error), then
        // no highlighted set (information), so the kind changes from check to check.
        QTest::newRow("process, no sets before no file") << QStringList() << false << ""
                                                         << "btnProcessSet"
                                                         << "There are no export sets to process." << information;
        QTest::newRow("process, no file before no highlight") << QStringList{"a.qes"} << false << ""
                                                              << "btnProcessSet"
                                                              << "Please choose a file name." << error;
        QTest::newRow("process, none highlighted") << QStringList{"a.qes"} << false << "out.csv"
                                                   << "btnProcessSet"
                                                   << "Please select an export set." << information;
        // The filter on 'Nobody' matches none of the single Clicks row that init writes.
        QTest::newRow("process, no rows") << QStringList{"nothing.qes"} << true << "out.csv"
                                          << "btnProcessSet"
                                          << "The export set selected no rows." << information;
        // The message starts with the name of the handler, followed by the reason on a new line.
        QTest::newRow("process, unknown column")
            << QStringList{"bad.qes"} << true << "out.csv"
            << "btnProcessSet"
            << "Error in frmExtractor.btnProcessClick.\n\"Nope\" is not a column of ExportClicks." << error;
    }
    // After the click the test requires exactly this one message, its kind, the sets folder
    // unchanged, no out.csv, and nothing shown through the guard.
    void dialogChecks()
    {
        QFETCH(QStringList, sets);
        QFETCH(bool, highlighted);
        QFETCH(QString, outputFile);
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(int, kind);
        for (const QString &name : sets) {
            // Only bad.qes (an unknown column) and nothing.qes (a filter that matches nothing) get
            // special content; every other set selects SerialNumber from ExportClicks.
            const QByteArray select = name == QLatin1String("bad.qes") ? "SELECT Nope" : "SELECT SerialNumber";
            const QByteArray filter = name == QLatin1String("nothing.qes") ? "WHERE UserName = 'Nobody'\r\n" : "";
            writeFileBytes(setPath(name), select + "\r\nFROM ExportClicks\r\n" + filter);
        }
        TfrmExportToFile dialog(tdb->db(), env->messages, env->programFolder());
        // The dialog starts with row 0 highlighted, as createEditDeleteHighlight shows, so it has
        // to be cleared here.
        if (!highlighted)
            dialog.lbExportSet->clearSelection();
        if (!outputFile.isEmpty())
            dialog.ebFileName->setText(env->programFolder() + outputFile);
        // The data column holds the button's object name, and that name is used to find the
        // button.
        dialog.findChild<QPushButton *>(button)->click();
        QCOMPARE(env->messages.texts(), QStringList{message});
        QCOMPARE(int(env->messages.shown.first().type), kind);
        QCOMPARE(QDir(setsFolder()).entryList(QDir::Files), sets);
        QVERIFY(!QFile::exists(env->programFolder() + QStringLiteral("out.csv")));
        QVERIFY(guardShown.isEmpty());
    }

    void createEditDeleteHighlight()
    {
        for (const char *name : {"a.qes", "c.qes", "d.qes"})
            writeFileBytes(setPath(name), "SELECT SerialNumber\r\nFROM ExportClicks\r\n");
        TfrmExportToFile dialog(tdb->db(), env->messages, env->programFolder());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Export Data to File"));
        QCOMPARE(dialog.lbExportSet->currentRow(), 0);
        QStringList captions;
        // The runner gets the editor in place of running it. On Create it selects DepartmentID and
        // saves b.qes as "SELECT DepartmentID". On Edit, b.qes is loaded, row 0 of the table
        // fields is now SerialNumber, and appending it gives "DepartmentID,SerialNumber".
        dialog.setEditorRunner([&](TfrmExtractor &editor) {
            captions << editor.windowTitle();
            editor.lbTableFields->setCurrentRow(0);
            editor.sbtnSelectFieldClick();
            if (editor.ebFileName->text().isEmpty())
                editor.ebFileName->setText(setPath("b.qes"));
            editor.btnSaveClick();
            return int(editor.result());
        });

        // After Create the last entry is highlighted, which is not the new set.
        dialog.btnCreateSet->click();
        QCOMPARE(itemsOf(dialog.lbExportSet), QStringList({"a.qes", "b.qes", "c.qes", "d.qes"}));
        QCOMPARE(dialog.lbExportSet->currentRow(), 3);

        // Edit loads the highlighted set and highlights it again afterwards.
        dialog.lbExportSet->setCurrentRow(1);
        dialog.btnEditSet->click();
        QCOMPARE(captions, QStringList({"Export Set", "Edit Export Set"}));
        QCOMPARE(readFileBytes(setPath("b.qes")),
                 QByteArray("SELECT DepartmentID,SerialNumber\r\nFROM ExportClicks\r\n"));
        QCOMPARE(dialog.lbExportSet->currentRow(), 1);

        // Only Yes deletes; then the first entry is highlighted.
        dialog.lbExportSet->setCurrentRow(2);
        // No and Cancel each leave c.qes in place. Every click asks once, which with the final Yes
        // makes the three shown messages; the first one is a warning with Yes and No.
        for (int answer : {int(mrNo), int(mrCancel)}) {
            env->messages.answer = answer;
            dialog.btnDeleteSet->click();
            QVERIFY(QFile::exists(setPath("c.qes")));
        }
        env->messages.answer = mrYes;
        dialog.btnDeleteSet->click();
        QVERIFY(!QFile::exists(setPath("c.qes")));
        QCOMPARE(itemsOf(dialog.lbExportSet), QStringList({"a.qes", "b.qes", "d.qes"}));
        QCOMPARE(dialog.lbExportSet->currentRow(), 0);
        QCOMPARE(env->messages.shown.size(), 3);
        QCOMPARE(env->messages.shown.first().type, MsgDlgType::mtWarning);
        QCOMPARE(env->messages.shown.first().buttons, MsgDlgButtons(mbYes | mbNo));
        QVERIFY(guardShown.isEmpty());
    }

    // b.qes has a single line and cannot be loaded, so the runner is never called. The guard
    // presents one message, and the list still refreshes with row 1 highlighted again.
    void editOfAnUnreadableSetStillRefreshes()
    {
        writeFileBytes(setPath("a.qes"), "SELECT SerialNumber\r\nFROM ExportClicks\r\n");
        writeFileBytes(setPath("b.qes"), "only one line");
        TfrmExportToFile dialog(tdb->db(), env->messages, env->programFolder());
        bool shown = false;
        // The assignment sets the flag and yields true, so the runner would return 1.
        dialog.setEditorRunner([&](TfrmExtractor &) { return int(shown = true); });
        dialog.lbExportSet->setCurrentRow(1);
        dialog.btnEditSet->click();
        QVERIFY(!shown);
        QCOMPARE(guardShown.size(), 1);
        QCOMPARE(dialog.lbExportSet->currentRow(), 1);
    }

    // Separator index 2 writes ':' between values. With cb8Char checked, SERIAL0001 is written as
    // SERIAL00, and each value is quoted. The header line stays comma-separated and unquoted.
    void processWritesTheFile()
    {
        writeFileBytes(setPath("serials.qes"), "SELECT SerialNumber,UserName\r\nFROM ExportClicks\r\n");
        TfrmExportToFile dialog(tdb->db(), env->messages, env->programFolder());
        QCOMPARE(dialog.cmbFieldSeparator->itemText(1), QStringLiteral(";   (Semi-colon)"));
        dialog.cmbFieldSeparator->setCurrentIndex(2);
        dialog.cb8Char->setChecked(true);
        dialog.ebFileName->setText(env->programFolder() + QStringLiteral("out.csv"));
        dialog.btnProcessSet->click();
        QCOMPARE(env->messages.texts(), QStringList{"Rows written to " + env->programFolder() + "out.csv: 1."});
        QCOMPARE(env->messages.shown.first().type, MsgDlgType::mtInformation);
        QCOMPARE(readFileBytes(env->programFolder() + QStringLiteral("out.csv")),
                 QByteArray("SerialNumber,UserName\r\n\"SERIAL00\":\"Ann\"\r\n"));
        // The progress bar ends at its maximum once the run is over.
        QCOMPARE(dialog.ProgressBar->value(), dialog.ProgressBar->maximum());
    }

    // The Enter that ran the set does not run it again: after a run it presses Close.
    void secondEnterDoesNotRunAgain()
    {
        // The dialog must be shown and active so that key clicks reach the focused widget.
        writeFileBytes(setPath("serials.qes"), "SELECT SerialNumber\r\nFROM ExportClicks\r\n");
        const QString output = env->programFolder() + QStringLiteral("out.csv");
        TfrmExportToFile dialog(tdb->db(), env->messages, env->programFolder());
        dialog.ebFileName->setText(output);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.btnProcessSet->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(env->messages.texts().size(), 1);
        // The output is overwritten so that a second run would show as changed bytes and a second
        // message.
        writeFileBytes(output, "read by the finance system\r\n");

        // Sent to whatever widget has focus after the run, not to btnProcessSet. The Return closes
        // the dialog as Accepted and leaves the file and the message count as they were.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(env->messages.texts().size(), 1);
        QCOMPARE(readFileBytes(output), QByteArray("read by the finance system\r\n"));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // Where and Order By list at most 16 rows at a time, as the other lookups do.
    void dropDownsShowSixteenRows()
    {
        // With more than 16 entries, it is the limit and not the entry count that decides how many
        // rows show. The first and last visible rows are found by hit-testing 2 pixels inside the
        // top and the bottom of the popup's viewport.
        TfrmExtractor editor(tdb->db(), env->messages, env->programFolder());
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        for (QComboBox *box : {editor.cmbWhere, editor.cmbOrderBy}) {
            QVERIFY(box->count() > 16);
            box->showPopup();
            QAbstractItemView *view = box->view();
            QVERIFY(QTest::qWaitForWindowExposed(view->window()));
            const int first = view->indexAt(QPoint(2, 2)).row();
            const int last = view->indexAt(QPoint(2, view->viewport()->height() - 2)).row();
            box->hidePopup();
            QCOMPARE(last - first + 1, 16);
        }
    }
};

// QTEST_MAIN supplies a main that creates the application object and runs every private slot of
// the test class.
QTEST_MAIN(tst_ExportDialogs)
#include "tst_exportdialogs.moc"

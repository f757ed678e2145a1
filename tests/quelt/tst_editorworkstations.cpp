// The editors and manual entry with a second workstation on the same database, on SQLite and
// PostgreSQL: nothing is locked while a dialog is open, only the columns the user changed are
// written, and a column that the other workstation changed too is put to the user.
#include "ProgramOnDatabase.h"

#include "core/db/DbError.h"
#include "core/db/DepartmentLock.h"
#include "core/db/MachinesTableModel.h"
#include "core/common/Money.h"
#include "core/db/TdmADOQuelt.h"
#include "core/db/Transaction.h"
#include "core/texts/TextCatalogue.h"
#include "quelt/StandAloneDataGrid.h"
#include "quelt/TfrmAddDepartment.h"
#include "quelt/TfrmMachines.h"
#include "quelt/TfrmMain.h"
#include "quelt/TfrmUpdateStandAlone.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace quelt;
using namespace quelt::test;

namespace {

// The other workstation: the test's own connection, told never to wait for a lock, so that a
// lock held by the program shows as a failed statement at once.
class OtherWorkstation
{
public:
    // Wraps the test's own connection from p.tdb, not the program's connection from p.dm, so its
    // statements come from a separate session, as a second workstation's would.
    explicit OtherWorkstation(ProgramOnDatabase &p)
        : m_db(p.tdb->db())
    {
        // The result of this call is not checked. On SQLite a busy timeout of 0 makes a locked
        // database fail the statement at once; on PostgreSQL a lock_timeout of 1 without a unit
        // means one millisecond.
        run(p.tdb->engine() == QLatin1String("QSQLITE") ? QStringLiteral("PRAGMA busy_timeout = 0")
                                                        : QStringLiteral("SET lock_timeout = 1"));
    }

    // Runs a statement with values bound by name; returns the error, empty on success.
    QString run(const QString &sql, const QVariantMap &values = {}) const { return execSql(m_db, sql, values); }

    QString value(const QString &sql, const QVariantMap &values = {}) const { return valueOf(m_db, sql, values); }

private:
    // A handle to the connection that p.tdb owns, so the two share one session.
    QSqlDatabase m_db;
};

// Puts a stored amount into the form Money gives it, so one expectation such as "0.0300" holds
// whichever way an engine returns the number. Text that Money cannot read comes back unchanged.
QString money(const QString &stored)
{
    const auto m = Money::fromVariant(stored);
    return m ? m->toString() : stored;
}

// Finds the row by a linear scan of the SerialNumber column and returns the cell of the named
// field in that row. For an unknown serial the result is an invalid index, so the caller's setData
// fails and its QVERIFY reports it.
QModelIndex machineCell(TfrmMachines *dialog, const QString &serial, const QString &field)
{
    auto *model = dialog->machines();
    const int serialColumn = model->record().indexOf(QStringLiteral("SerialNumber"));
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, serialColumn).data().toString() == serial)
            return model->index(row, model->record().indexOf(field));
    }
    return {};
}

// Replaces the edit's text through key events, as a user would, rather than by setting the text
// directly.
void typeInto(QLineEdit *edit, const QString &text)
{
    // The focus must come first, or the key events would not reach this edit.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// A named value for the :s placeholder, picking out device 35054321.
const QVariantMap Device35054321 = {{QStringLiteral("s"), QStringLiteral("35054321")}};

} // namespace

class tst_EditorWorkstations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the catalogue language so that the tx() texts compared below match the ones the
    // dialogs show.
    void initTestCase() { TextCatalogue::instance().setLanguage(0); }

    // Adds four rows: each of the two dialogs on each of the two engines.
    void nothingLockedWhileTyping_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("dialog");
        for (const char *dialog : {"device deleted", "manual entry"}) {
            QTest::addRow("sqlite, %s", dialog) << "QSQLITE" << dialog;
            QTest::addRow("postgresql, %s", dialog) << "QPSQL" << dialog;
        }
    }

    // While a dialog holds a deletion or typed readings, the other workstation writes the same rows
    // at once; the dialog's work is written at OK.
    void nothingLockedWhileTyping()
    {
        QFETCH(QString, engine);
        QFETCH(QString, dialog);
        ProgramOnDatabase p;
        // When the program does not start, the row ends here without further checks.
        if (!p.start(engine))
            return;
        OtherWorkstation other(p);
        // Stays a non-empty string if the modal callback never ran, so the final comparison with
        // an empty error still fails.
        QString otherWrite = QStringLiteral("<not run>");
        if (dialog == QLatin1String("device deleted")) {
            // The callback must be registered before the menu action below opens the dialog; it
            // runs while that dialog is open.
            onNextModal([&](QWidget *modal) {
                auto *editor = qobject_cast<TfrmMachines *>(modal);
                QVERIFY(editor);
                editor->dbgMachines()->setFocus();
                editor->dbgMachines()->setCurrentIndex(machineCell(editor, "27000111", "ModelName"));
                // Ctrl+Delete on the current row of the grid deletes device 27000111 in the
                // editor; nothing is written until OK.
                QTest::keyClick(editor->dbgMachines(), Qt::Key_Delete, Qt::ControlModifier);
                QCoreApplication::processEvents(); // the row goes once the key event is over
                // Writes the very row the dialog has deleted. This succeeds only if the open
                // dialog holds no lock, because the other connection gives up on a lock at once.
                otherWrite = other.run("UPDATE Machines SET Location = 'Theirs' WHERE SerialNumber = '27000111'");
                editor->findChild<QPushButton *>("btnOk")->click();
            });
            p.form->mnuEditMachines->trigger();
            // After OK the row is gone, so the dialog's deletion was written after the other
            // workstation's update.
            QCOMPARE(other.value("SELECT ModelName FROM Machines WHERE SerialNumber = '27000111'"),
                     QStringLiteral("<none>"));
        } else {
            // Stages an InputData row for the warehouse before the form opens, for the other
            // workstation to delete later.
            QCOMPARE(other.run("INSERT INTO InputData (DepartmentID, SerialNumber) VALUES (:d, 'STAGED')",
                               {{"d", p.fixture.warehouse}}),
                     QString());
            p.form->show();
            onNextModal([&](QWidget *modal) {
                auto *form = qobject_cast<TfrmUpdateStandAlone *>(modal);
                QVERIFY(form);
                form->dblcbSerialNumber->setCurrentIndex(0);
                form->btnEnterData->click();
                auto *grid = form->dbgStandAloneData;
                // Appends one reading row. The columns take, in order, the account code 1001, the
                // total 150 and a third value of 20.
                grid->appendRow();
                QVERIFY(grid->model()->setData(grid->model()->index(0, 0), "1001"));
                QVERIFY(grid->model()->setData(grid->model()->index(0, 1), "150"));
                QVERIFY(grid->model()->setData(grid->model()->index(0, 2), "20"));
                // Another workstation's collection starts on the staged rows.
                otherWrite = other.run("DELETE FROM InputData WHERE DepartmentID = :d", {{"d", p.fixture.warehouse}});
                form->btnOK->click();
            });
            // Opens the form, which runs the callback above.
            p.form->btnUpdateStandAlone->click();
            // The typed total of 150 reaches Clicks under account 1001 for device 27000111 even
            // though the staged rows were deleted meanwhile.
            QCOMPARE(
                other.value(
                    "SELECT CumulativeTotalBW FROM Clicks WHERE SerialNumber = '27000111' AND AccountCode = '1001'"),
                QStringLiteral("150"));
        }
        // Both branches require the other workstation's write, made while the dialog was open, to
        // have succeeded.
        QCOMPARE(otherWrite, QString());
        QCOMPARE(p.env.messages.texts(), QStringList());
    }

    // Adds one row per engine through the fixture's helper.
    void onlyChangedColumns_data() { addEngineRows(); }

    // Each editor shows the row as it is when it opens and writes only what the user changed: the
    // other workstation's change of another column stays.
    void onlyChangedColumns()
    {
        QFETCH(QString, engine);
        ProgramOnDatabase p;
        if (!p.start(engine))
            return;
        OtherWorkstation other(p);
        const QVariantMap branch = {{"d", p.fixture.branch}};
        // The statement has no WHERE clause, so these three columns are filled on every
        // department.
        QCOMPARE(
            other.run(
                "UPDATE Departments SET Password = 'pw', ArchiveDirectory = '/srv/a', TemporaryDirectory = '/srv/t'"),
            QString());
        // Rereads the departments so the program's table holds the values just written before the
        // branch becomes current.
        p.dm->atblDepartments->refresh();
        QVERIFY(p.dm->setCurrentDepartment(p.fixture.branch));
        // Changed after the main window read the department: the dialog shows it all the same.
        QCOMPARE(other.run("UPDATE Departments SET MailBoxID = 'fresh' WHERE DepartmentID = :d", branch), QString());

        QString shownMailbox;
        onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmAddDepartment *>(modal);
            QVERIFY(dialog);
            shownMailbox = dialog->dbeDMailBoxID->text();
            // Changes three other columns after the dialog has read the row; OK must not write
            // them back with the values the dialog read.
            QCOMPARE(
                other.run("UPDATE Departments SET Name = 'Theirs', MailType = 1, PopPort = 995 WHERE DepartmentID = :d",
                          branch),
                QString());
            // The default charge is the only field the user changes.
            typeInto(dialog->dbeDDefaultCharge, "0.03");
            QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
        });
        p.form->mnuEditDepartment->trigger();
        // The dialog showed the MailBoxID that was written after the main window read the
        // department, so it reads the row when it opens.
        QCOMPARE(shownMailbox, QStringLiteral("fresh"));
        QCOMPARE(other.value("SELECT Name FROM Departments WHERE DepartmentID = :d", branch), QStringLiteral("Theirs"));
        QCOMPARE(other.value("SELECT MailType FROM Departments WHERE DepartmentID = :d", branch), QStringLiteral("1"));
        QCOMPARE(other.value("SELECT PopPort FROM Departments WHERE DepartmentID = :d", branch), QStringLiteral("995"));
        QCOMPARE(money(other.value("SELECT DefaultChargeBW FROM Departments WHERE DepartmentID = :d", branch)),
                 QStringLiteral("0.0300"));

        // The device editor: their charge stays beside our location.
        QVERIFY(p.dm->setCurrentDepartment(p.fixture.headOffice));
        onNextModal([&](QWidget *modal) {
            auto *editor = qobject_cast<TfrmMachines *>(modal);
            QVERIFY(editor);
            // The other workstation changes the charge after the editor opened; the user then
            // changes only Location of the same device.
            QCOMPARE(other.run("UPDATE Machines SET ClickChargeBW = 0.07 WHERE SerialNumber = :s", Device35054321),
                     QString());
            QVERIFY(editor->machines()->setData(machineCell(editor, "35054321", "Location"), "Lobby"));
            editor->findChild<QPushButton *>("btnOk")->click();
        });
        p.form->mnuEditMachines->trigger();
        QCOMPARE(other.value("SELECT Location FROM Machines WHERE SerialNumber = :s", Device35054321),
                 QStringLiteral("Lobby"));
        QCOMPARE(money(other.value("SELECT ClickChargeBW FROM Machines WHERE SerialNumber = :s", Device35054321)),
                 QStringLiteral("0.0700"));
        QCOMPARE(p.env.messages.texts(), QStringList());
    }

    // Adds eight rows: two editors by two answers by two engines.
    void sameColumnChanged_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<bool>("overwrite");
        for (const char *editor : {"department", "device"}) {
            for (const bool overwrite : {true, false}) {
                const char *answer = overwrite ? "overwrite" : "keep theirs";
                QTest::addRow("sqlite, %s, %s", editor, answer) << "QSQLITE" << editor << overwrite;
                QTest::addRow("postgresql, %s, %s", editor, answer) << "QPSQL" << editor << overwrite;
            }
        }
    }

    // The user changed a column that the other workstation changed too since the dialog opened:
    // the question names both values, and the answer decides.
    void sameColumnChanged()
    {
        QFETCH(QString, engine);
        QFETCH(QString, editor);
        QFETCH(bool, overwrite);
        ProgramOnDatabase p;
        if (!p.start(engine))
            return;
        OtherWorkstation other(p);
        // The scripted answer to the question: mrYes means the user's value overwrites the other
        // workstation's, and mrNo keeps theirs.
        p.env.messages.answer = overwrite ? mrYes : mrNo;
        QString stored;
        if (editor == QLatin1String("department")) {
            const QVariantMap branch = {{"d", p.fixture.branch}};
            QCOMPARE(
                other.run(
                    "UPDATE Departments SET Password = 'pw', ArchiveDirectory = '/srv/a', TemporaryDirectory = '/srv/t'"),
                QString());
            p.dm->atblDepartments->refresh();
            QVERIFY(p.dm->setCurrentDepartment(p.fixture.branch));
            onNextModal([&](QWidget *modal) {
                auto *dialog = qobject_cast<TfrmAddDepartment *>(modal);
                QVERIFY(dialog);
                // Both sides change Name after the dialog opened, which puts the conflict to the
                // user at OK.
                QCOMPARE(other.run("UPDATE Departments SET Name = 'Theirs' WHERE DepartmentID = :d", branch),
                         QString());
                typeInto(dialog->dbeDName, "Ours");
                QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
            });
            p.form->mnuEditDepartment->trigger();
            stored = other.value("SELECT Name FROM Departments WHERE DepartmentID = :d", branch);
        } else {
            onNextModal([&](QWidget *modal) {
                auto *dialog = qobject_cast<TfrmMachines *>(modal);
                QVERIFY(dialog);
                QCOMPARE(other.run("UPDATE Machines SET Location = 'Theirs' WHERE SerialNumber = :s", Device35054321),
                         QString());
                QVERIFY(dialog->machines()->setData(machineCell(dialog, "35054321", "Location"), "Ours"));
                dialog->findChild<QPushButton *>("btnOk")->click();
            });
            p.form->mnuEditMachines->trigger();
            stored = other.value("SELECT Location FROM Machines WHERE SerialNumber = :s", Device35054321);
        }
        // The stored value depends only on the answer: "Ours" after Yes, "Theirs" after No.
        QCOMPARE(stored, overwrite ? QStringLiteral("Ours") : QStringLiteral("Theirs"));
        // Exactly one message was shown, and it was the question.
        QCOMPARE(p.env.messages.shown.size(), 1);
        const RecordingMessages::Shown &question = p.env.messages.shown.first();
        QCOMPARE(question.buttons, MsgDlgButtons(mbYes | mbNo));
        QVERIFY2(question.text.startsWith(tx(413)), qPrintable(question.text));
        // The question quotes both values, each after its own catalogue text.
        QVERIFY2(question.text.contains(tx(414) + " Theirs") && question.text.contains(tx(415) + " Ours"),
                 qPrintable(question.text));
    }
    // PostgreSQL: the device editor writes a department's devices as the totals step does, under
    // the department's lock. While another workstation's fold holds it, OK waits (here for the
    // test's short time-out) and says so in words; after the fold it stores.
    void deviceEditorWaitsForTheFold()
    {
        ProgramOnDatabase p;
        // Runs on PostgreSQL only.
        if (!p.start(QStringLiteral("QPSQL")))
            return;
        QSqlDatabase program = p.dm->database();
        // Makes the program's connection give up on a lock after 100 milliseconds, so that the
        // wait ends quickly.
        QVERIFY(QSqlQuery(program).exec(QStringLiteral("SET lock_timeout = 100")));
        // Uses the model directly, on the program's connection, rather than opening the dialog.
        db::MachinesTableModel model(program);
        model.setDepartment(p.fixture.headOffice);
        QVERIFY(model.select());
        // If no row matches, value(0) is an invalid index with row -1, and the setData check below
        // fails.
        const int row = model.match(model.index(0, model.record().indexOf("SerialNumber")), Qt::DisplayRole, "35054321")
                            .value(0)
                            .row();
        QVERIFY(model.setData(model.index(row, model.record().indexOf("Location")), "Lobby"));

        // The test's own connection plays the other workstation's fold.
        QSqlDatabase fold = p.tdb->db();
        {
            db::Transaction folding(fold, db::Transaction::Intent::Writes);
            // Holds the head office's lock inside the fold's write transaction until this block
            // ends.
            db::DepartmentLock::take(fold, p.fixture.headOffice);
            // The store must wait for that lock, run out of time and report it in the known words.
            QVERIFY(!model.store({}));
            QVERIFY2(model.lastStoreError().contains(db::lockWaitRanOutText()), qPrintable(model.lastStoreError()));
        }
        // With the fold's block over, the same model stores again; the Lobby change is still
        // pending in it after the failed attempt.
        QVERIFY2(model.store({}), qPrintable(model.lastStoreError()));
        OtherWorkstation other(p);
        QCOMPARE(other.value("SELECT Location FROM Machines WHERE SerialNumber = :s", Device35054321),
                 QStringLiteral("Lobby"));
    }
};

// Creates the application object the widget tests need and runs each slot, with every data row of
// each slot that has a _data companion.
QTEST_MAIN(tst_EditorWorkstations)
#include "tst_editorworkstations.moc"

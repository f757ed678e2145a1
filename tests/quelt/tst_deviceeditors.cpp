// The device and account-code editors, the stand-alone device form and Mark As Billed, through
// the main window's commands, on SQLite and once on PostgreSQL.
#include "ProgramOnDatabase.h"

#include "core/db/DepartmentTableModel.h"
#include "core/db/MachinesTableModel.h"
#include "core/common/Money.h"
#include "core/db/SqlDialect.h"
#include "core/db/TdmADOQuelt.h"
#include "core/texts/TextCatalogue.h"
#include "quelt/TfrmAccountCodes.h"
#include "quelt/TfrmAddStandAloneMachine.h"
#include "quelt/TfrmMachines.h"
#include "quelt/TfrmMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace quelt;
using namespace quelt::test;

namespace {

QString machineValue(ProgramOnDatabase &p, const QString &column, const QString &serial)
{
    return valueOf(p.tdb->db(),
                   QStringLiteral("SELECT %1 FROM Machines WHERE DepartmentID = :d AND SerialNumber = :s").arg(column),
                   {{"d", p.fixture.headOffice}, {"s", serial}});
}

// Brings a stored charge to the Money text form, so "0.125" compares as "0.1250" on either engine;
// text Money cannot read is returned unchanged.
QString money(const QString &stored)
{
    const auto m = Money::fromVariant(stored);
    return m ? m->toString() : stored;
}

// The model is cast to QSqlTableModel to find the field's column; returns the first row whose edit
// text equals the value, or -1 when none does.
int rowOf(const QAbstractItemModel *model, const QString &field, const QString &value)
{
    const int column = static_cast<const QSqlTableModel *>(model)->record().indexOf(field);
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, column).data(Qt::EditRole).toString() == value)
            return row;
    return -1;
}

// Index of one field in the row keyed by serial or account code; with no matching row the index is
// invalid.
QModelIndex cell(TableEditorDialog *dialog, const QString &serialOrCode, const QString &keyField, const QString &field)
{
    auto *model = dialog->model();
    return model->index(rowOf(model, keyField, serialOrCode), model->record().indexOf(field));
}

// Lets a test pick engine-specific SQL such as trigger syntax.
bool isSqlite(ProgramOnDatabase &p)
{
    return p.tdb->engine() == QLatin1String("QSQLITE");
}

} // namespace

class tst_DeviceEditors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Language 0 is set once so every tx() text in the checks matches what the dialogs show.
    void initTestCase() { TextCatalogue::instance().setLanguage(0); }

    void machineEditor_data() { addEngineRows(); }

    // The nine columns in their order, titles and colours; only the location, the charges and the
    // flag can be changed; charges are stored by the charge rule; the flag is a check box.
    void machineEditor()
    {
        QFETCH(QString, engine);
        ProgramOnDatabase p;
        if (!p.start(engine))
            return;
        // The third device's flag is made null to check that null shows as unchecked and can still
        // be set.
        QCOMPARE(p.tdb->exec("UPDATE Machines SET StandAlone = NULL WHERE SerialNumber = '35054321'"), QString());

        QStringList titles;
        QStringList colours;
        QStringList editable;
        QStringList checks;
        // The callback runs while the modal editor is open, so checks on the dialog happen before
        // the menu command returns.
        onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmMachines *>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), tx(8));
            QTableView *grid = dialog->dbgMachines();
            QHeaderView *header = grid->horizontalHeader();
            auto *model = dialog->machines();
            // Columns are walked in visual order and hidden ones skipped, so titles and colours
            // are listed as the user sees them.
            for (int visual = 0; visual < header->count(); ++visual) {
                const int column = header->logicalIndex(visual);
                if (grid->isColumnHidden(column))
                    continue;
                titles << model->headerData(column, Qt::Horizontal).toString();
                const QVariant colour = model->headerData(column, Qt::Horizontal, Qt::ForegroundRole);
                colours << (colour.isValid() ? colour.value<QColor>().name() : QStringLiteral("-"));
                // A column counts as changeable when its first cell is editable or checkable; the
                // flag is checkable, not editable.
                if (model->flags(model->index(0, column)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))
                    editable << db::SqlDialect::canonicalName(model->record().fieldName(column));
            }
            // Check states as integers: 2 is checked, 0 unchecked; the expected result reads a
            // null flag as unchecked.
            for (const char *serial : {"27000111", "35012345", "35054321"})
                checks << QString::number(
                    cell(dialog, serial, "SerialNumber", "StandAlone").data(Qt::CheckStateRole).toInt());

            // Charges: negative and cleared become 0, others are stored as typed.
            QVERIFY(model->setData(cell(dialog, "35012345", "SerialNumber", "ClickChargeBW"), "-1"));
            QVERIFY(model->setData(cell(dialog, "35012345", "SerialNumber", "ClickChargeColour"), "0.125"));
            QVERIFY(model->setData(cell(dialog, "35054321", "SerialNumber", "ClickChargeBW"), ""));
            // Text that is not a number is refused, so setData returns false and nothing is
            // stored.
            QVERIFY(!model->setData(cell(dialog, "35054321", "SerialNumber", "ClickChargeColour"), "abc"));
            QVERIFY(model->setData(cell(dialog, "35054321", "SerialNumber", "Location"), "Floor 2"));

            // The check box by keyboard: the focused flag cell takes the space bar.
            grid->setFocus();
            grid->setCurrentIndex(cell(dialog, "35054321", "SerialNumber", "StandAlone"));
            // The check box appears only while the flag cell is current; its text changes with the
            // state, from tx(298) to tx(297).
            QVERIFY(dialog->DBCheckBox1->isVisible());
            QCOMPARE(dialog->DBCheckBox1->text(), tx(298));
            QTest::keyClick(grid, Qt::Key_Space);
            // QTRY_COMPARE waits because the toggle from the space bar can arrive after keyClick
            // returns.
            QTRY_COMPARE(dialog->DBCheckBox1->text(), tx(297));
            QVERIFY(dialog->DBCheckBox1->isChecked());
            grid->setCurrentIndex(cell(dialog, "35054321", "SerialNumber", "Location"));
            // Moving to another cell hides the check box again.
            QVERIFY(!dialog->DBCheckBox1->isVisible());
            // Only OK writes the edits to the database; the checks after trigger read them back
            // from there.
            QTest::mouseClick(dialog->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
        });
        p.form->mnuEditMachines->trigger();

        QCOMPARE(titles,
                 (QStringList{"Stand Alone", "Serial Number", "Model Name", tx(299), tx(300), "Last Collected",
                              "Device Name", "Location", "Machine Code"}));
        // Changeable columns are red and read-only ones blue, except Location, which has no header
        // colour.
        QCOMPARE(
            colours,
            (QStringList{"#ff0000", "#0000ff", "#0000ff", "#ff0000", "#ff0000", "#0000ff", "#0000ff", "-", "#0000ff"}));
        QCOMPARE(editable, (QStringList{"StandAlone", "ClickChargeBW", "ClickChargeColour", "Location"}));
        QCOMPARE(checks, (QStringList{"2", "0", "0"}));
        // "-1" was stored as zero.
        QCOMPARE(money(machineValue(p, "ClickChargeBW", "35012345")), QStringLiteral("0.0000"));
        QCOMPARE(money(machineValue(p, "ClickChargeColour", "35012345")), QStringLiteral("0.1250"));
        // Clearing a charge that was empty is no change, so nothing is written to it.
        QCOMPARE(machineValue(p, "ClickChargeBW", "35054321"), QStringLiteral("NULL"));
        QCOMPARE(machineValue(p, "Location", "35054321"), QStringLiteral("Floor 2"));
        QCOMPARE(p.env.messages.texts().join("|"), QString());
        // The flag's stored form differs by engine: 1 in SQLite, true in PostgreSQL.
        QVERIFY2(QStringList({"1", "true"}).contains(machineValue(p, "StandAlone", "35054321")),
                 qPrintable(machineValue(p, "StandAlone", "35054321")));
        QVERIFY(p.env.messages.shown.isEmpty());
        // The editor is not kept among the live forms after it closes.
        QVERIFY(!p.env.liveForms.frmMachines);
    }

    void deletion_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("ok");
        // Each row gives the device, the answer to the delete question, and whether OK or Cancel
        // closes the editor.
        QTest::newRow("confirmed, OK") << "27000111" << true << true;
        QTest::newRow("confirmed, Cancel") << "27000111" << true << false;
        QTest::newRow("not confirmed") << "27000111" << false << true;
        // 35054321 has pages not yet billed, so it is never deleted, whatever the answers.
        QTest::newRow("unbilled pages") << "35054321" << true << true;
    }

    // Ctrl+Del asks first; a deletion is undone by Cancel; a device with pages not yet billed is
    // not deleted (its pages would be lost to billing).
    void deletion()
    {
        QFETCH(QString, serial);
        QFETCH(bool, confirmed);
        QFETCH(bool, ok);
        // 35054321 is the only device with unbilled pages.
        const bool unbilled = serial == QLatin1String("35054321");
        ProgramOnDatabase p;
        if (!p.start("QSQLITE"))
            return;
        // This answers the platform's "Delete record?" question.
        p.env.platformAnswer = confirmed;
        int rowsAfterDelete = -1;
        onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmMachines *>(modal);
            QVERIFY(dialog);
            QTableView *grid = dialog->dbgMachines();
            grid->setFocus();
            grid->setCurrentIndex(cell(dialog, serial, "SerialNumber", "ModelName"));
            QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
            QCoreApplication::processEvents(); // the row goes once the key event is over
            // Rows are counted as visible because a deleted row is hidden in the grid until the
            // editor is closed.
            rowsAfterDelete = 0;
            for (int row = 0; row < dialog->model()->rowCount(); ++row)
                rowsAfterDelete += grid->isRowHidden(row) ? 0 : 1;
            QTest::mouseClick(ok ? dialog->findChild<QPushButton *>("btnOk")
                                 : dialog->findChild<QPushButton *>("btnCancel"),
                              Qt::LeftButton);
        });
        p.form->mnuEditMachines->trigger();
        // A row goes only when confirmed and without unbilled pages; the database loses it only if
        // OK follows.
        const bool deleted = confirmed && !unbilled;
        // For the unbilled device no question is asked at all; message tx(486) is shown instead.
        QCOMPARE(p.env.platformQuestions, unbilled ? QStringList() : QStringList{"Delete record?"});
        QCOMPARE(p.env.messages.texts(), unbilled ? QStringList{tx(486)} : QStringList());
        QCOMPARE(rowsAfterDelete, deleted ? 2 : 3);
        QCOMPARE(machineValue(p, "SerialNumber", serial), deleted && ok ? QStringLiteral("<none>") : serial);
        // The program's open list of devices agrees with the table after the editor closes.
        QCOMPARE(p.dm->atblMachines->count(), deleted && ok ? 2 : 3);
    }

    // Enter in the grid starts or ends the editing of a cell and never closes the editor: on a
    // read-only cell it does nothing, and only the OK button stores.
    void enterInGrid()
    {
        ProgramOnDatabase p;
        if (!p.start("QSQLITE"))
            return;
        bool openAfterEnters = false;
        QString typed;
        onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmMachines *>(modal);
            QVERIFY(dialog);
            // The dialog must be the active window so key clicks and focus reach the grid and its
            // editor.
            QApplication::setActiveWindow(dialog);
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QTableView *grid = dialog->dbgMachines();
            grid->setFocus();
            grid->setCurrentIndex(cell(dialog, "35012345", "SerialNumber", "SerialNumber"));
            // Return on the read-only serial number opens no editor and leaves the dialog open.
            QTest::keyClick(grid, Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            grid->setCurrentIndex(cell(dialog, "35012345", "SerialNumber", "Location"));
            QTest::keyClick(grid, Qt::Key_Return);
            // Return on Location opens a line editor inside the grid's viewport, which now has
            // focus.
            auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QVERIFY(editor && grid->viewport()->isAncestorOf(editor));
            QTest::keyClicks(editor, "Lobby");
            // Return ends the cell edit and stores into the model only; the dialog stays open.
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
            openAfterEnters = dialog->isVisible();
            typed = cell(dialog, "35012345", "SerialNumber", "Location").data().toString();
            // Cancel throws away the typed location, so the database keeps NULL.
            QTest::mouseClick(dialog->findChild<QPushButton *>("btnCancel"), Qt::LeftButton);
        });
        p.form->mnuEditMachines->trigger();
        QVERIFY(openAfterEnters);
        QCOMPARE(typed, QStringLiteral("Lobby"));
        QCOMPARE(machineValue(p, "Location", "35012345"), QStringLiteral("NULL"));
    }

    // A store the server refuses shows its message and keeps the editor open; Cancel then leaves
    // everything as it was.
    void refusedStoreKeepsEditorOpen()
    {
        ProgramOnDatabase p;
        if (!p.start("QSQLITE"))
            return;
        // The trigger refuses every update of Machines with the text 'locked'.
        QCOMPARE(
            p.tdb->exec("CREATE TRIGGER refuse BEFORE UPDATE ON Machines BEGIN SELECT RAISE(ABORT, 'locked'); END"),
            QString());
        bool openAfterOk = false;
        onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmMachines *>(modal);
            QVERIFY(dialog);
            // The edit is put into the model directly; the refusal comes only when OK writes it.
            dialog->machines()->setData(cell(dialog, "35012345", "SerialNumber", "Location"), "Lobby");
            QTest::mouseClick(dialog->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
            // The editor is still open after the refused OK, so Cancel is still possible.
            openAfterOk = dialog->isVisible();
            QTest::mouseClick(dialog->findChild<QPushButton *>("btnCancel"), Qt::LeftButton);
        });
        p.form->mnuEditMachines->trigger();
        QVERIFY(openAfterOk);
        // One message, carrying the server's text.
        QCOMPARE(p.env.messages.shown.size(), 1);
        QVERIFY2(p.env.messages.shown.first().text.contains("locked"), qPrintable(p.env.messages.shown.first().text));
        QCOMPARE(machineValue(p, "Location", "35012345"), QStringLiteral("NULL"));
    }

    void accountCodes_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("stored");
        QTest::newRow("sqlite: renamed") << "QSQLITE"
                                         << "Alice Smith" << true << "Alice Smith";
        // A cleared name is stored as empty text, not NULL, checked on both engines.
        QTest::newRow("sqlite: cleared is empty text") << "QSQLITE"
                                                       << "" << true << "";
        // Cancel keeps the name the fixture gave 1001.
        QTest::newRow("sqlite: Cancel restores") << "QSQLITE"
                                                 << "Alice Smith" << false << "Alice Morgan";
        QTest::newRow("postgresql: cleared is empty text") << "QPSQL"
                                                           << "" << true << "";
    }

    // Only the user name can be changed; the account code is read-only.
    void accountCodes()
    {
        QFETCH(QString, engine);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QString, stored);
        ProgramOnDatabase p;
        if (!p.start(engine))
            return;
        QStringList titles;
        bool codeEditable = true;
        onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmAccountCodes *>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), tx(64));
            auto *model = dialog->model();
            titles << model->headerData(model->record().indexOf("AccountCode"), Qt::Horizontal).toString()
                   << model->headerData(model->record().indexOf("UserName"), Qt::Horizontal).toString();
            const QModelIndex code = cell(dialog, "1001", "AccountCode", "AccountCode");
            // The account code is shown without an edit flag, so it cannot be typed into.
            codeEditable = model->flags(code) & Qt::ItemIsEditable;
            // Typed into the always-shown cell editor.
            QTableView *grid = dialog->dbgAccountCodes();
            grid->setFocus();
            grid->setCurrentIndex(cell(dialog, "1001", "AccountCode", "UserName"));
            // The grid keeps a line editor open on the current cell, so it can be found without
            // pressing a key.
            auto *editor = grid->findChild<QLineEdit *>();
            QVERIFY(editor);
            // Selecting all and deleting empties the cell before typing, so an empty `typed`
            // leaves it cleared.
            editor->selectAll();
            QTest::keyClick(editor, Qt::Key_Delete);
            QTest::keyClicks(editor, typed);
            QTest::mouseClick(ok ? dialog->findChild<QPushButton *>("btnOK")
                                 : dialog->findChild<QPushButton *>("btnCancel"),
                              Qt::LeftButton);
        });
        p.form->mnuEditAccounts->trigger();
        QCOMPARE(titles, (QStringList{"Account Code", "User Name"}));
        QVERIFY(!codeEditable);
        QCOMPARE(valueOf(p.tdb->db(),
                         "SELECT UserName FROM AccountCodes WHERE DepartmentID = :d AND AccountCode = '1001'",
                         {{"d", p.fixture.headOffice}}),
                 stored);
        QVERIFY(p.env.messages.shown.isEmpty());
    }

    void standAloneChecks_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("chargeBW");
        QTest::addColumn<QString>("chargeColour");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("complete") << "44000001"
                                  << "AR-5516"
                                  << "0.02"
                                  << "0.1" << true;
        // An empty colour charge is accepted; only the BW charge is required.
        QTest::newRow("colour charge empty") << "44000001"
                                             << "AR-5516"
                                             << "0.02"
                                             << "" << true;
        // A serial of only blanks counts as empty and is refused.
        QTest::newRow("serial of blanks") << "   "
                                          << "AR-5516"
                                          << "0.02"
                                          << "0.1" << false;
        QTest::newRow("model empty") << "44000001"
                                     << ""
                                     << "0.02"
                                     << "0.1" << false;
        QTest::newRow("BW charge empty") << "44000001"
                                         << "AR-5516"
                                         << ""
                                         << "0.1" << false;
    }

    // OK checks the serial number, model name and BW charge (text 39); a device that passes is
    // stored stand-alone with its totals row, taking the department's default charges.
    void standAloneChecks()
    {
        QFETCH(QString, serial);
        QFETCH(QString, model);
        QFETCH(QString, chargeBW);
        QFETCH(QString, chargeColour);
        QFETCH(bool, accepted);
        ProgramOnDatabase p;
        if (!p.start("QSQLITE"))
            return;
        QStringList defaults;
        int machineCodeLimit = 0;
        onNextModal([&](QWidget *modal) {
            auto *form = qobject_cast<TfrmAddStandAloneMachine *>(modal);
            QVERIFY(form);
            // The charge fields start with the department's defaults, 0.01 for BW and 0.08 for
            // colour.
            defaults << form->dbebMClickCharge->text() << form->DBEdit1->text();
            machineCodeLimit = form->dbebMMachineCode->maxLength();
            QTest::keyClicks(form->dbebMSerialNumber, serial);
            QTest::keyClicks(form->dbebMModelName, model);
            // The BW field is emptied before typing so the typed charge replaces the default.
            form->dbebMClickCharge->clear();
            QTest::keyClicks(form->dbebMClickCharge, chargeBW);
            form->DBEdit1->selectAll();
            QTest::keyClick(form->DBEdit1, Qt::Key_Delete);
            QTest::keyClicks(form->DBEdit1, chargeColour);
            QTest::mouseClick(form->btnOK, Qt::LeftButton);
        });
        p.form->mnuAddStandAloneMachine->trigger();
        QCOMPARE(defaults, (QStringList{"0.01", "0.08"}));
        QCOMPARE(machineCodeLimit, 12);
        // Every refusal shows text 39 alone; an accepted device shows no message.
        QCOMPARE(p.env.messages.texts(), accepted ? QStringList() : QStringList{tx(39)});
        // When the typed serial is blank, a serial no device has is looked up, since the value is
        // only compared when accepted.
        const QString stored = machineValue(p, "StandAlone", serial.trimmed().isEmpty() ? "x" : serial);
        if (accepted) {
            QVERIFY(QStringList({"1", "true"}).contains(stored));
            // A cleared colour charge is stored as zero, not the 0.08 default; 0.1 is stored as
            // 0.1000.
            QCOMPARE(money(machineValue(p, "ClickChargeColour", serial)),
                     chargeColour.isEmpty() ? QStringLiteral("0.0000") : QStringLiteral("0.1000"));
            // Exactly one totals row is stored with the device.
            QCOMPARE(valueOf(p.tdb->db(),
                             "SELECT COUNT(*) FROM MachineClicks WHERE DepartmentID = :d AND SerialNumber = :s",
                             {{"d", p.fixture.headOffice}, {"s", serial}}),
                     QStringLiteral("1"));
            // Manual entry lists it at once.
            QVERIFY(p.dm->aqryAllMachines->find({{"SerialNumber", serial}}) >= 0 || !p.dm->aqryAllMachines->isOpen());
        } else {
            // A refused device adds no row to the four devices of the fixture.
            QCOMPARE(MainWindowFixture::count(p.tdb->db(), "Machines"), 4);
        }
    }

    void standAloneStoreFailures_data() { addEngineRows(); }

    // A duplicate serial number is refused by the key with the server's message; a totals row that
    // cannot be added the first time is added by the next OK, without storing the device twice.
    void standAloneStoreFailures()
    {
        QFETCH(QString, engine);
        ProgramOnDatabase p;
        if (!p.start(engine))
            return;
        // While Refusals has a row, the trigger below refuses every insert into MachineClicks;
        // emptying it lets them through.
        QCOMPARE(p.tdb->exec("CREATE TABLE Refusals (n INTEGER)"), QString());
        QCOMPARE(p.tdb->exec("INSERT INTO Refusals (n) VALUES (1)"), QString());
        if (isSqlite(p)) {
            QCOMPARE(
                p.tdb->exec(
                    "CREATE TRIGGER refuse BEFORE INSERT ON MachineClicks WHEN (SELECT COUNT(*) FROM Refusals) > 0 "
                    "BEGIN SELECT RAISE(ABORT, 'totals refused'); END"),
                QString());
        } else {
            // PostgreSQL triggers call a function, so the same check is written as a plpgsql
            // function first.
            QCOMPARE(
                p.tdb->exec("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                            "IF (SELECT COUNT(*) FROM Refusals) > 0 THEN RAISE EXCEPTION 'totals refused'; END IF; "
                            "RETURN NEW; END $$ LANGUAGE plpgsql"),
                QString());
            QCOMPARE(p.tdb->exec(
                         "CREATE TRIGGER refuse BEFORE INSERT ON MachineClicks FOR EACH ROW EXECUTE FUNCTION refuse()"),
                     QString());
        }
        QStringList shownAfter;
        bool openAfterDuplicate = false;
        bool openAfterRefusal = false;
        onNextModal([&](QWidget *modal) {
            auto *form = qobject_cast<TfrmAddStandAloneMachine *>(modal);
            QVERIFY(form);
            QTest::keyClicks(form->dbebMSerialNumber, "35012345"); // already a device of the department
            QTest::keyClicks(form->dbebMModelName, "AR-5516");
            QTest::mouseClick(form->btnOK, Qt::LeftButton);
            // The duplicate key is refused with the server's message and the form stays open for a
            // correction.
            openAfterDuplicate = form->isVisible();
            // Selecting all makes the typed serial replace the duplicate.
            form->dbebMSerialNumber->selectAll();
            QTest::keyClicks(form->dbebMSerialNumber, "44000002");
            // The device is new, but its totals row is refused by the trigger, so the form stays
            // open again.
            QTest::mouseClick(form->btnOK, Qt::LeftButton);
            openAfterRefusal = form->isVisible();
            // Through the program's connection, which holds the transaction.
            QSqlQuery allow(p.dm->database());
            // With Refusals empty, the third OK adds the missing totals row.
            QVERIFY(allow.exec("DELETE FROM Refusals"));
            QTest::mouseClick(form->btnOK, Qt::LeftButton);
        });
        p.form->mnuAddStandAloneMachine->trigger();
        QVERIFY(openAfterDuplicate);
        QVERIFY(openAfterRefusal);
        // One message for the duplicate and one for the refused totals row.
        QCOMPARE(p.env.messages.shown.size(), 2);
        QVERIFY(!p.env.messages.shown.at(0).text.isEmpty());
        QVERIFY2(p.env.messages.shown.at(1).text.contains("totals refused"),
                 qPrintable(p.env.messages.shown.at(1).text));
        // One totals row and one device: the third OK did not store the device a second time.
        QCOMPARE(valueOf(p.tdb->db(), "SELECT COUNT(*) FROM MachineClicks WHERE SerialNumber = '44000002'"),
                 QStringLiteral("1"));
        QCOMPARE(valueOf(p.tdb->db(), "SELECT COUNT(*) FROM Machines WHERE SerialNumber = '44000002'"),
                 QStringLiteral("1"));
        // The existing device with the duplicate serial is left as it was.
        QCOMPARE(machineValue(p, "ModelName", "35012345"), QStringLiteral("MX-3570N"));
    }

    void markAsBilled_data()
    {
        QTest::addColumn<int>("answer");
        // The stored answers of the message dialog, passed as ints so they can be test data.
        QTest::newRow("No") << int(mrNo);
        QTest::newRow("Yes") << int(mrYes);
    }

    // Question 67; only Yes bills, and the billing history then shows the rows just written.
    void markAsBilled()
    {
        QFETCH(int, answer);
        ProgramOnDatabase p;
        if (!p.start("QSQLITE"))
            return;
        const int before = MainWindowFixture::count(p.tdb->db(), "BillingHistory");
        const int shownBefore = p.dm->aqryBillingHistory->count();
        // The recorded message dialog returns this answer to the confirmation.
        p.env.messages.answer = answer;
        p.form->mnuMarkAsBilled->trigger();
        QCOMPARE(p.env.messages.shown.size(), 1);
        QCOMPARE(p.env.messages.shown.first().text, tx(67));
        // The question is a confirmation with Yes and No only.
        QCOMPARE(p.env.messages.shown.first().type, MsgDlgType::mtConfirmation);
        QCOMPARE(p.env.messages.shown.first().buttons, MsgDlgButtons(mbYes | mbNo));
        const int after = MainWindowFixture::count(p.tdb->db(), "BillingHistory");
        if (answer == mrYes) {
            QVERIFY(after > before);
            // After Yes, the program's billing history list shows the new rows without a manual
            // refresh.
            QVERIFY(p.dm->aqryBillingHistory->count() > shownBefore);
        } else {
            QCOMPARE(after, before);
        }
        // No override cursor remains afterwards, after either answer.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
};

QTEST_MAIN(tst_DeviceEditors)
#include "tst_deviceeditors.moc"

// The manual-entry dialog on the program's database: its states, keys and texts, and the main
// window's Manual Data Entry command from the tool bar to the processed totals.
#include "ProgramOnDatabase.h"

#include "quelt/QueltServices.h"
#include "quelt/StandAloneDataGrid.h"
#include "quelt/TfrmMain.h"
#include "quelt/TfrmUpdateStandAlone.h"
#include "core/db/DataSet.h"
#include "core/common/NaiveDateTime.h"
#include "core/db/TdmADOQuelt.h"
#include "core/manualentry/ManualEntry.h"
#include "core/texts/TextCatalogue.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

using namespace quelt;
using namespace quelt::test;

namespace {

// Types into the current cell through its editor (opened when none is), replacing its text.
void typeInCell(StandAloneDataGrid *grid, const QString &text)
{
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!editor) {
        grid->edit(grid->currentIndex());
        editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    }
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

// Types a row's three cells through the grid's editors: Tab moves from cell to cell.
void typeRow(StandAloneDataGrid *grid, int row, const QStringList &cells)
{
    grid->setCurrentIndex(grid->model()->index(row, 0));
    for (int column = 0; column < cells.size(); ++column) {
        typeInCell(grid, cells[column]);
        if (column + 1 < cells.size())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

QStringList storedRows(QSqlDatabase db)
{
    QSqlQuery q(db);
    QStringList rows;
    if (!q.exec(QStringLiteral(
            "SELECT AccountCode, CurrentReadingBW, CurrentReadingColour, SerialNumber, Location, ReadingDate "
            "FROM StandAloneData ORDER BY StandAloneDataID")))
        return {QStringLiteral("<error>")};
    while (q.next())
        rows << QStringList{q.value(0).toString(),
                            q.value(1).toString(),
                            q.value(2).toString(),
                            q.value(3).toString(),
                            q.value(4).toString(),
                            readDateTime(q.value(5)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}
                    .join(QLatin1Char('|'));
    return rows;
}

} // namespace

class tst_UpdateStandAlone : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choosingThenEntering()
    {
        ProgramOnDatabase r;
        if (!r.start(QStringLiteral("QSQLITE")))
            return;
        manualentry::ManualEntry entry(*r.dm, r.env.messages, r.env.clock, 1);
        TfrmUpdateStandAlone form(entry, r.env.services.platformConfirm);
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));

        // Opening: the department's one stand-alone device, nothing chosen, the clock's date and time.
        QCOMPARE(form.windowTitle(), tx(135));
        QCOMPARE(form.dblcbSerialNumber->count(), 1);
        QCOMPARE(form.dblcbSerialNumber->itemText(0), QStringLiteral("[ 27000111 ] AR-M207"));
        QCOMPARE(form.dblcbSerialNumber->currentIndex(), -1);
        QCOMPARE(form.dblcbSerialNumber->maxVisibleItems(), 16);
        QCOMPARE(form.dtpReadingDate->date(), r.env.clock.when.date());
        QCOMPARE(form.dtpReadingTime->time(), r.env.clock.when.time());
        QVERIFY(!form.dbgStandAloneData->isEnabled());
        for (QLineEdit *total : {form.ebCopies, form.ebPrints, form.ebScans, form.ebFaxes}) {
            QVERIFY(!total->isEnabled());
            QCOMPARE(total->text(), QStringLiteral("0"));
        }
        for (QPushButton *button : {form.btnOK, form.btnCancel})
            QVERIFY(!button->isDefault() && !button->autoDefault());

        // Neither Enter nor Esc closes; OK before Enter Data and Enter Data without a device refuse.
        QTest::keyClick(&form, Qt::Key_Escape);
        QTest::keyClick(&form, Qt::Key_Return);
        QVERIFY(form.isVisible());
        form.btnOK->click();
        form.btnEnterData->click();
        QCOMPARE(r.env.messages.texts(), (QStringList{tx(141) + QLatin1Char('\n') + tx(142), tx(143)}));
        QVERIFY(form.isVisible());
        QVERIFY(form.dblcbSerialNumber->isEnabled());

        form.dblcbSerialNumber->setCurrentIndex(0);
        form.ebLocation->setText(QStringLiteral("Reception"));
        form.dtpReadingTime->setTime(QTime(9, 30, 15));
        form.btnEnterData->click();
        for (QWidget *locked : std::initializer_list<QWidget *>{form.dblcbSerialNumber, form.dtpReadingDate,
                                                                form.dtpReadingTime, form.btnEnterData, form.ebLocation,
                                                                form.ebDeviceName, form.ebMachineCode})
            QVERIFY(!locked->isEnabled());
        StandAloneDataGrid *grid = form.dbgStandAloneData;
        QVERIFY(grid->isEnabled());
        QVERIFY(form.ebCopies->isEnabled());
        // The grid took the focus and offers a row to type into.
        QCOMPARE(grid->model()->rowCount(), 1);

        typeRow(grid, 0, {QStringLiteral("1001"), QStringLiteral("150"), QStringLiteral("20")});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // keeps the row, starts the next
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(storedRows(r.tdb->db()).size(), 0); // written at OK

        typeRow(grid, 1, {QStringLiteral("4001"), QStringLiteral("75")}); // no colour yet
        QTest::keyClick(grid, Qt::Key_Up); // a row missing a reading goes without a message
        QCOMPARE(grid->model()->rowCount(), 1);
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(grid->model()->rowCount(), 2);
        form.ebCopies->setFocus(); // leaving the grid drops the untouched new row
        QCOMPARE(grid->model()->rowCount(), 1);

        // Deleting asks the platform first; No keeps the row.
        r.env.platformAnswer = false;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QTRY_COMPARE(r.env.platformQuestions, QStringList{QStringLiteral("Delete record?")});
        QCOMPARE(grid->model()->rowCount(), 1);

        QCOMPARE(r.env.messages.texts().size(), 2);
        form.btnOK->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), 1);
        QCOMPARE(storedRows(r.tdb->db()),
                 QStringList{QStringLiteral("1001|150|20|27000111|Reception|2024-03-05 09:30:15")});
    }

    // Keys sent to the real grid as a person types at speed: Tab past the end starts a new row at
    // the account code and never wraps; Down and Insert start a new row at the account code;
    // Ctrl+Delete deletes the row even with a cell editor open; a reading out of range is refused
    // with a box and its cell stays in editing; typed codes lose their surrounding blanks; the
    // totals show what is stored and untouched ones are not written.
    void typingAtSpeed()
    {
        ProgramOnDatabase r;
        if (!r.start(QStringLiteral("QSQLITE")))
            return;
        QCOMPARE(execSql(r.tdb->db(),
                         "INSERT INTO MachineClicks (DepartmentID, SerialNumber, TotalCopies, TotalScans, TotalFaxes, "
                         "TotalPrints) VALUES (:d, '27000111', 12, 4, 2, -3)",
                         {{"d", r.fixture.headOffice}}),
                 QString());
        manualentry::ManualEntry entry(*r.dm, r.env.messages, r.env.clock, 1);
        TfrmUpdateStandAlone form(entry, r.env.services.platformConfirm);
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // An hour typed after Home replaces the hour.
        form.dtpReadingTime->setFocus();
        form.dtpReadingTime->setTime(QTime(14, 7, 9));
        QTest::keyClick(form.dtpReadingTime, Qt::Key_Home);
        QTest::keyClicks(form.dtpReadingTime, "09");
        QCOMPARE(form.dtpReadingTime->time(), QTime(9, 7, 9));

        form.dblcbSerialNumber->setCurrentIndex(0);
        form.btnEnterData->click();
        QCOMPARE(
            (QStringList{form.ebCopies->text(), form.ebScans->text(), form.ebFaxes->text(), form.ebPrints->text()}),
            (QStringList{"12", "4", "2", "-3"}));
        StandAloneDataGrid *grid = form.dbgStandAloneData;
        const auto typeAt = [&](const QString &text) { typeInCell(grid, text); };
        const auto tab = [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };

        // Row 1 typed with Tab; Tab past its end opens row 2 at the account code.
        typeAt(" B1 ");
        tab();
        typeAt("150");
        tab();
        typeAt("20");
        tab();
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, 0));
        typeAt("B2");
        tab();
        typeAt("75");
        tab();
        typeAt("5");
        // Enter in the last cell goes on to a new row too, never back to the first row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->currentIndex(), grid->model()->index(2, 0));
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("B1"));

        // A reading out of range: the box, the typed text kept, the cell still in editing.
        typeAt("B3");
        tab();
        typeAt("9999999999");
        tab();
        QCOMPARE(r.env.messages.texts(), QStringList{tx(480)});
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("9999999999"));
        QCOMPARE(grid->currentIndex(), grid->model()->index(2, 1));
        // OK refuses to close while it stays so.
        form.btnOK->click();
        QVERIFY(form.isVisible());
        editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "30");
        tab();
        typeAt("3");

        // Ctrl+Delete in the open editor deletes the row after the question.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
        QTRY_COMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(r.env.platformQuestions, QStringList{"Delete record?"});

        // Down and Insert on the last row start the new row at the account code.
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(1, 2));
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentIndex(), grid->model()->index(2, 0));
        grid->setCurrentIndex(grid->model()->index(1, 1));
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->currentIndex(), grid->model()->index(2, 0));
        // Shift+Tab at the first cell stays there.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(grid->currentIndex(), grid->model()->index(0, 0));

        // Only the changed total is written.
        form.ebCopies->setText(QStringLiteral("13"));
        form.btnOK->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(storedRows(r.tdb->db()).size(), 2);
        QVERIFY(storedRows(r.tdb->db()).first().startsWith(QStringLiteral("B1|150|20|")));
        QSqlQuery q(r.tdb->db());
        QVERIFY(q.exec(QStringLiteral("SELECT TotalCopies, TotalScans, TotalFaxes, TotalPrints FROM MachineClicks "
                                      "WHERE SerialNumber = '27000111'"))
                && q.next());
        QCOMPARE(
            (QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}),
            (QStringList{"13", "4", "2", "-3"}));
    }

    void commandFromToolBar_data() { addEngineRows(); }
    void commandFromToolBar()
    {
        QFETCH(QString, engine);
        ProgramOnDatabase r;
        if (!r.start(engine))
            return;
        r.form->show();
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto *form = qobject_cast<TfrmUpdateStandAlone *>(QApplication::activeModalWidget());
            if (!form)
                return;
            shown = r.env.liveForms.frmUpdateStandAlone == form;
            QApplication::setActiveWindow(form);
            form->dblcbSerialNumber->setCurrentIndex(0);
            form->btnEnterData->click();
            typeRow(form->dbgStandAloneData, 0, {QStringLiteral("1001"), QStringLiteral("150"), QStringLiteral("20")});
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            typeRow(form->dbgStandAloneData, 1, {QStringLiteral("4001"), QStringLiteral("75"), QStringLiteral("0")});
            form->ebCopies->setText(QStringLiteral("300"));
            form->btnOK->click();
        });
        r.form->btnUpdateStandAlone->click();

        QVERIFY(shown);
        QVERIFY(r.env.liveForms.frmUpdateStandAlone.isNull());
        QCOMPARE(r.env.messages.texts(), QStringList());
        QSqlQuery q(r.tdb->db());
        QVERIFY(q.exec(QStringLiteral("SELECT AccountCode, CumulativeTotalBW, CumulativeTotalColour FROM Clicks "
                                      "WHERE SerialNumber = '27000111' ORDER BY AccountCode")));
        QStringList clicks;
        while (q.next())
            clicks
                << QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        q.finish();
        QCOMPARE(clicks, (QStringList{QStringLiteral("1001|150|20"), QStringLiteral("4001|75|0")}));
        // The main window's account list was reopened and shows the new account code.
        db::DataSet *accounts = r.dm->aqryAccountsMaster;
        QVERIFY(accounts->find({{QStringLiteral("AccountCode"), QStringLiteral("4001")}}) >= 0);
    }
};

QTEST_MAIN(tst_UpdateStandAlone)
#include "tst_updatestandalone.moc"

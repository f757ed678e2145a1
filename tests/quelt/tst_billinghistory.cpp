#include "ProgramOnDatabase.h"

#include "quelt/BillingHistoryGrid.h"
#include "core/db/BillingHistoryModel.h"
#include "core/db/BillingHistoryTable.h"
#include "quelt/GridColumnsModel.h"
#include "quelt/TfrmMain.h"
#include "quelt/QueltStartup.h"
#include "support/TestDatabase.h"
#include "core/db/DbError.h"
#include "core/common/Money.h"
#include "core/common/NaiveDateTime.h"
#include "core/db/TdmADOQuelt.h"
#include "core/texts/TextCatalogue.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

using namespace quelt;
using namespace quelt::test;

namespace {

QVariant when(int year, int month, int day)
{
    return naiveDateTime(QDate(year, month, day), QTime(8, 0));
}

// The rows of BillingHistory as "serial|BW|colour|total|date", sorted; amounts as exact text.
QStringList rows(QSqlDatabase db, const QString &accountCode = QString(), int departmentId = -1)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "SELECT SerialNumber, AmountBilledForBW, AmountBilledForColour, AmountBilledForTotal, BillingDate, "
        "AccountCode, DepartmentID FROM BillingHistory"));
    QStringList list;
    if (!q.exec())
        return {QStringLiteral("<%1>").arg(q.lastError().text())};
    while (q.next()) {
        if ((!accountCode.isEmpty() && q.value(5).toString() != accountCode)
            || (departmentId >= 0 && q.value(6).toInt() != departmentId))
            continue;
        QStringList parts;
        parts << (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString());
        for (int i = 1; i <= 3; ++i) {
            const auto money = Money::fromVariant(q.value(i));
            parts << (money ? money->toString() : QStringLiteral("NULL"));
        }
        const QDateTime date = readDateTime(q.value(4));
        parts << (date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("NULL"));
        list << parts.join(QLatin1Char('|'));
    }
    list.sort();
    return list;
}

QVariantMap billed(const QVariant &serial, const QVariant &bw, const QVariant &date, int department = 1)
{
    return {{"AccountCode", "1001"},   {"DepartmentID", department},          {"SerialNumber", serial},
            {"AmountBilledForBW", bw}, {"AmountBilledForColour", QVariant()}, {"AmountBilledForTotal", bw},
            {"BillingDate", date}};
}

} // namespace

class tst_BillingHistory : public QObject
{
    Q_OBJECT

private:
    // The program on a filled database, showing the billing history of account code 1001 of
    // Head Office; nullptr when it could not start (the test is failed or skipped then).
    static BillingHistoryGrid *start(ProgramOnDatabase &r, const QString &engine)
    {
        if (!r.start(engine))
            return nullptr;
        r.form->show();
        r.form->pcMaster->setCurrentWidget(r.form->tsAccounts);
        r.form->PageControl1->setCurrentWidget(r.form->tsBillingHistory);
        return r.form->dbgBillingHistory;
    }

    // The stored billing history of that account code.
    static QStringList shownRows(const ProgramOnDatabase &r)
    {
        return rows(r.tdb->db(), QStringLiteral("1001"), r.fixture.headOffice);
    }

    static QModelIndex cell(BillingHistoryGrid *grid, int row, const QString &field)
    {
        return grid->model()->index(row, grid->columnsModel()->columnOf(field));
    }

private Q_SLOTS:
    void eachChangeAffectsExactlyOneRow_data() { addEngineRows(); }
    void eachChangeAffectsExactlyOneRow()
    {
        QFETCH(QString, engine);
        QUELT_TEST_DATABASE(tdb, engine);
        QSqlDatabase db = tdb.db();
        BillingHistoryTable table(db);
        const QVariantMap same = billed("35012345", "12.0000", when(2024, 2, 1));
        const QVariantMap blank = billed(QVariant(), QVariant(), QVariant());
        table.insert(same);
        table.insert(same);
        table.insert(blank);
        QCOMPARE(rows(db),
                 (QStringList{"35012345|12.0000|NULL|12.0000|2024-02-01", "35012345|12.0000|NULL|12.0000|2024-02-01",
                              "NULL|NULL|NULL|NULL|NULL"}));

        // Two rows hold the same values: the change reaches one of them only.
        table.update(same, {{"AmountBilledForBW", "9.5000"}});
        QCOMPARE(rows(db),
                 (QStringList{"35012345|12.0000|NULL|12.0000|2024-02-01", "35012345|9.5000|NULL|12.0000|2024-02-01",
                              "NULL|NULL|NULL|NULL|NULL"}));
        // NULL matches NULL.
        table.update(blank, {{"SerialNumber", "27000111"}, {"BillingDate", when(2023, 12, 31)}});
        QVERIFY(!rows(db).contains(QStringLiteral("NULL|NULL|NULL|NULL|NULL")));
        QVERIFY(rows(db).contains(QStringLiteral("27000111|NULL|NULL|NULL|2023-12-31")));

        table.insert(same);
        table.remove(same);
        QCOMPARE(rows(db).count(QStringLiteral("35012345|12.0000|NULL|12.0000|2024-02-01")), 1);

        // A row that is no longer there: refused, and nothing changes.
        const QStringList before = rows(db);
        QVERIFY_THROWS_EXCEPTION(BillingHistoryTable::RowNotFound, table.update(blank, {{"SerialNumber", "X"}}));
        QVERIFY_THROWS_EXCEPTION(BillingHistoryTable::RowNotFound,
                                 table.remove(billed("nothing", "1.0000", when(2024, 1, 1))));
        QCOMPARE(rows(db), before);
        // Column names are checked against the table's real columns.
        QVERIFY_THROWS_EXCEPTION(db::DbError, table.update(same, {{"SerialNumber = 'x', AccountCode", "y"}}));
        QVERIFY_THROWS_EXCEPTION(db::DbError, table.insert({{"Bogus", 1}}));
        QCOMPARE(rows(db), before);
    }

    void editedCellIsStoredAndTheGridStaysOnItsRow_data() { addEngineRows(); }
    void editedCellIsStoredAndTheGridStaysOnItsRow()
    {
        QFETCH(QString, engine);
        ProgramOnDatabase r;
        BillingHistoryGrid *grid = start(r, engine);
        if (!grid)
            return;
        QCOMPARE(grid->model()->rowCount(), 2);
        // Row 1 is the later billing (ordered by date): 12 + 20 = 32.
        QVERIFY(grid->model()->setData(cell(grid, 1, "AmountBilledForTotal"), QStringLiteral("40.5000")));
        QCOMPARE(
            shownRows(r),
            (QStringList{"35012345|12.0000|20.0000|40.5000|2024-02-01", "35012345|3.5000|1.6000|5.1000|2024-01-02"}));
        QCOMPARE(grid->currentRow(), 1);
        QCOMPARE(cell(grid, 1, "AmountBilledForTotal").data().toString(), QStringLiteral("40.50"));

        QVERIFY(grid->model()->setData(cell(grid, 0, "SerialNumber"), QStringLiteral("35054321")));
        QVERIFY(grid->model()->setData(cell(grid, 0, "BillingDate"), when(2023, 12, 1)));
        QCOMPARE(
            shownRows(r),
            (QStringList{"35012345|12.0000|20.0000|40.5000|2024-02-01", "35054321|3.5000|1.6000|5.1000|2023-12-01"}));
        QVERIFY(r.env.messages.shown.isEmpty());
        // The other department's row with the same account code is untouched.
        QCOMPARE(rows(r.tdb->db()).count(QStringLiteral("35012345|1.0000|NULL|NULL|2024-01-02")), 1);
    }

    void newRowIsStoredWhenLeftAndDroppedWithEsc_data() { addEngineRows(); }
    void newRowIsStoredWhenLeftAndDroppedWithEsc()
    {
        QFETCH(QString, engine);
        ProgramOnDatabase r;
        BillingHistoryGrid *grid = start(r, engine);
        if (!grid)
            return;
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->currentRow(), 2);
        QVERIFY(grid->model()->setData(cell(grid, 2, "SerialNumber"), QStringLiteral("35054321")));
        QVERIFY(grid->model()->setData(cell(grid, 2, "AmountBilledForBW"), QStringLiteral("1.2500")));
        QVERIFY(grid->model()->setData(cell(grid, 2, "BillingDate"), when(2024, 3, 1)));
        QCOMPARE(shownRows(r).size(), 2); // not stored yet

        // Leaving the new row stores it, with the account code and department it was typed under,
        // and the grid stays on the row the user went to.
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(grid->currentRow(), 1);
        QCOMPARE(cell(grid, 1, "AmountBilledForTotal").data().toString(), QStringLiteral("32.00"));
        QCOMPARE(shownRows(r).size(), 3);
        QVERIFY(shownRows(r).contains(QStringLiteral("35054321|1.2500|NULL|NULL|2024-03-01")));
        QSqlQuery q(r.tdb->db());
        QVERIFY(q.exec(QStringLiteral("SELECT DepartmentID FROM BillingHistory WHERE SerialNumber = '35054321'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), r.fixture.headOffice);
        q.finish(); // SQLite: a query left open keeps the program's writes waiting
        QCOMPARE(grid->model()->rowCount(), 3);

        // Esc drops a new row; Down on the last row starts one too.
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->model()->rowCount(), 4);
        QTest::keyClick(grid, Qt::Key_Escape);
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(shownRows(r).size(), 3);

        // A new row that was never typed into is dropped, not stored, when the user leaves it.
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(grid->model()->rowCount(), 4);
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->currentRow(), 2);
        QCOMPARE(shownRows(r).size(), 3);

        // A new row typed under one account code is stored before another account code's rows are read.
        QTest::keyClick(grid, Qt::Key_Insert);
        QVERIFY(grid->model()->setData(cell(grid, 3, "AmountBilledForBW"), QStringLiteral("2")));
        r.form->dbgAccountsMaster->setFocus();
        r.form->dbgAccountsMaster->setCurrentIndex(r.form->dbgAccountsMaster->model()->index(1, 0));
        QCOMPARE(shownRows(r).size(), 4);
        QVERIFY(r.env.messages.shown.isEmpty());
    }

    // Leaving an untouched new row by choosing another account code drops it, as leaving it for
    // another row does: no blank billing row is stored.
    void untouchedNewRowIsDroppedWhenTheRowsAreReadAgain_data() { addEngineRows(); }
    void untouchedNewRowIsDroppedWhenTheRowsAreReadAgain()
    {
        QFETCH(QString, engine);
        ProgramOnDatabase r;
        BillingHistoryGrid *grid = start(r, engine);
        if (!grid)
            return;
        const QStringList before = rows(r.tdb->db());
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(grid->model()->rowCount(), 3);
        r.form->dbgAccountsMaster->setFocus();
        r.form->dbgAccountsMaster->setCurrentIndex(r.form->dbgAccountsMaster->model()->index(1, 0));
        QCOMPARE(rows(r.tdb->db()), before);
        QVERIFY(!grid->billingModel()->hasNewRow());
        QVERIFY(r.env.messages.shown.isEmpty());
    }

    void deletionAsksFirst_data() { addEngineRows(); }
    void deletionAsksFirst()
    {
        QFETCH(QString, engine);
        ProgramOnDatabase r;
        BillingHistoryGrid *grid = start(r, engine);
        if (!grid)
            return;
        grid->setFocus();
        grid->setCurrentIndex(cell(grid, 1, "SerialNumber"));
        r.env.platformAnswer = false;
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(r.env.platformQuestions, QStringList{"Delete record?"});
        QCOMPARE(shownRows(r).size(), 2);

        r.env.platformAnswer = true;
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(shownRows(r), QStringList{"35012345|3.5000|1.6000|5.1000|2024-01-02"});
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->currentRow(), 0);
    }

    void changeOfARowThatIsGoneIsReported_data() { addEngineRows(); }
    void changeOfARowThatIsGoneIsReported()
    {
        QFETCH(QString, engine);
        ProgramOnDatabase r;
        BillingHistoryGrid *grid = start(r, engine);
        if (!grid)
            return;
        // Another program deletes the row meanwhile.
        QCOMPARE(r.tdb->exec(QStringLiteral("DELETE FROM BillingHistory WHERE AmountBilledForTotal > 30")), QString());
        QVERIFY(!grid->model()->setData(cell(grid, 1, "SerialNumber"), QStringLiteral("X")));
        QCOMPARE(r.env.messages.texts(), QStringList{tx(146) + QLatin1Char('\n') + tx(147)});
        QCOMPARE(r.env.messages.shown[0].type, MsgDlgType::mtError);
        QCOMPARE(shownRows(r), QStringList{"35012345|3.5000|1.6000|5.1000|2024-01-02"});
        // The grid shows what the table holds now.
        QCOMPARE(grid->model()->rowCount(), 1);
    }
};

QTEST_MAIN(tst_BillingHistory)
#include "tst_billinghistory.moc"

/*
 * Tests GridColumnsModel, DbGrid and the field widgets DbEdit and DbText against an in-memory
 * SQLite table of three rows, two of which hold NULL fields. Each test fills a QSqlQueryModel
 * through select(), puts the column model, the grid or the field widgets on it, and then calls
 * select() again with another lower bound on Id to see how they follow a requery. All tests share
 * the one connection that initTestCase opens under the name "grid".
 */
#include "quelt/DbGrid.h"
#include "quelt/DbEdit.h"
#include "quelt/DbText.h"
#include "quelt/GridColumnsModel.h"

#include <QHeaderView>
#include <QLocale>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTest>

using namespace quelt;

class tst_GridColumnsModel : public QObject
{
    Q_OBJECT

private:
    QSqlDatabase m_db;

    // Takes the ids above the bound given as text, so "1" gives the rows with Id 2 and 3 and "99"
    // gives none. The fetchMore loop loads every row, so rowCount is final before the checks run.
    void select(QSqlQueryModel &model, const QString &where)
    {
        QSqlQuery query(m_db);
        QVERIFY(query.prepare(QStringLiteral("SELECT Id, Name, Seen, Count FROM Items WHERE Id > :min ORDER BY Id")));
        query.bindValue(QStringLiteral(":min"), where.toInt());
        QVERIFY(query.exec());
        // Giving the model a new query resets it, and that reset is what the grid and the field
        // widgets must follow.
        model.setQuery(std::move(query));
        while (model.canFetchMore())
            model.fetchMore();
    }

    // "count" in lower case is matched against the query's "Count", and its 70 and colour come
    // back as column 0's width and background. "Missing" is not in the query, so its column reads
    // as empty text on every row.
    static QList<GridColumn> columns()
    {
        // Not in the query's order, and one field the query does not have.
        return {{QStringLiteral("count"), 1, 70, QColor(1, 2, 3)},
                {QStringLiteral("Name"), 2, 150, {}},
                {QStringLiteral("Seen"), 3, 0, {}},
                {QStringLiteral("Missing"), 4, 0, {}}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The named connection keeps the default connection out of these tests; the ":memory:"
        // database lasts only as long as this connection stays open.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("grid"));
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(m_db.open());
        QSqlQuery q(m_db);
        QVERIFY(
            q.exec(QStringLiteral("CREATE TABLE Items (Id INTEGER, Name VARCHAR(20), Seen DATETIME, Count INTEGER)")));
        // Row 1 has every field set, with a leap-day date and milliseconds. Row 2 is NULL apart
        // from Id. Row 3 has a count of 0, so 0 can be told apart from NULL.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Items VALUES (1, 'first', '2024-02-29T23:59:58.123', 7), "
                                      "(2, NULL, NULL, NULL), (3, 'third', NULL, 0)")));
    }

    void showsTheFieldsByNameWithNullAsEmptyText()
    {
        QSqlQueryModel source;
        select(source, QStringLiteral("0"));
        GridColumnsModel model(columns());
        model.setSourceModel(&source);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 4);
        // Column 0 is "count", so it shows the query's fourth field, which is 7 on row 1.
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("7"));
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("first"));
        // The date is shown in the system locale's short form followed by the time to the second,
        // so the .123 milliseconds are dropped.
        const QString expectedDate
            = QLocale::system().toString(QDate(2024, 2, 29), QLocale::ShortFormat) + QStringLiteral(" 23:59:58");
        QCOMPARE(model.index(0, 2).data().toString(), expectedDate);
        QCOMPARE(model.index(0, 3).data().toString(), QString());
        // Row 2's NULLs come out as empty strings, while row 3's count of 0 stays "0".
        QCOMPARE(model.index(1, 0).data().toString(), QString());
        QCOMPARE(model.index(1, 1).data().toString(), QString());
        QCOMPARE(model.index(1, 2).data().toString(), QString());
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("0"));
        // Only the column given a colour has a background; the other columns return an invalid
        // QVariant.
        QCOMPARE(model.index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(1, 2, 3));
        QVERIFY(!model.index(0, 1).data(Qt::BackgroundRole).isValid());
        // The lookup ignores case and gives the position in columns(), not in the query.
        QCOMPARE(model.columnOf(QStringLiteral("name")), 1);
    }

    void requeryKeepsColumnsAndStandsOnTheFirstRow()
    {
        QSqlQueryModel source;
        select(source, QStringLiteral("0"));
        DbGrid grid(QStringLiteral("dbgTest"), columns(), DbGrid::ReadOnly | DbGrid::MasterList);
        grid.resize(500, 300);
        grid.show();
        // The spy is made before setSourceModel, so it records the first row becoming current.
        QSignalSpy rows(&grid, &DbGrid::currentRowChanged);
        grid.setSourceModel(&source);
        QCOMPARE(grid.currentRow(), 0);
        QCOMPARE(rows.takeFirst().at(0).toInt(), 0);

        // The user drags a width and moves on to the last row.
        grid.setColumnWidth(1, 222);
        grid.setCurrentIndex(grid.model()->index(2, 0));
        QCOMPARE(rows.takeFirst().at(0).toInt(), 2);

        // After the requery only Id 2 and 3 are left. The grid goes back to row 0 and keeps both
        // the configured 70 and the width of 222 set by hand.
        select(source, QStringLiteral("1"));
        QCOMPARE(grid.model()->rowCount(), 2);
        QCOMPARE(grid.currentRow(), 0);
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QString()); // row Id 2
        QCOMPARE(grid.columnWidth(0), 70);
        QCOMPARE(grid.columnWidth(1), 222);
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).isValid(), true);
        // last() is used because the requery may emit more than once; only the final row is
        // checked.
        QCOMPARE(rows.last().at(0).toInt(), 0);

        // A query without rows leaves the grid without a current row.
        rows.clear();
        // With no rows there is no current row, and the widths still survive.
        select(source, QStringLiteral("99"));
        QCOMPARE(grid.model()->rowCount(), 0);
        QCOMPARE(grid.currentRow(), -1);
        QCOMPARE(rows.last().at(0).toInt(), -1);
        QCOMPARE(grid.columnWidth(1), 222);
    }

    void labelsFollowTheirRow()
    {
        QSqlQueryModel source;
        select(source, QStringLiteral("0"));
        QWidget parent;
        // Each widget is bound to one field by name and shows that field of the model's first row.
        DbEdit edit(QStringLiteral("dbeTest"), QStringLiteral("Name"), &parent);
        DbText text(QStringLiteral("dbtTest"), QStringLiteral("Count"), &parent);
        edit.setModel(&source);
        text.setModel(&source);
        QCOMPARE(edit.text(), QStringLiteral("first"));
        QCOMPARE(text.text(), QStringLiteral("7"));
        QVERIFY(edit.isReadOnly());
        // The first row is now Id 2, whose NULLs show as empty text. "99" leaves no row at all,
        // and "2" makes Id 3 the first row.
        select(source, QStringLiteral("1"));
        QCOMPARE(edit.text(), QString()); // NULL
        QCOMPARE(text.text(), QString());
        select(source, QStringLiteral("99"));
        QCOMPARE(edit.text(), QString()); // no row
        select(source, QStringLiteral("2"));
        QCOMPARE(edit.text(), QStringLiteral("third"));
    }
};

QTEST_MAIN(tst_GridColumnsModel)
#include "tst_gridcolumnsmodel.moc"

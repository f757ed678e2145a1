// The program's rows as reports take them: each column typed by the schema's kind of a column of
// its name, read from a query once.

#include "report/ReportTestSupport.h"

#include "quelt/ReportRows.h"
#include "report/engine/Report.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace quelt;
using namespace quelt::report;
using namespace quelt::test;

// Registers FieldKind with Qt's meta-type system, so QTest::addColumn and QFETCH can carry it as a
// column of test data.
Q_DECLARE_METATYPE(quelt::report::FieldKind)

namespace {

// Collects the text of each Text item printed from the given source, in page order. Other kinds
// and other sources are skipped, and an empty list means nothing matched.
QStringList textsOf(const PreparedPage &page, const QString &source)
{
    QStringList list;
    for (const PreparedItem &item : page.items) {
        if (item.kind == PreparedItem::Kind::Text && item.source == source)
            list.append(item.text);
    }
    return list;
}

} // namespace

class tst_ReportRows : public QObject
{
    Q_OBJECT

    FixedClock m_clock;

private Q_SLOTS:
    // Fixes the default locale so that formatted dates and money, such as "09 Feb 2024" and
    // "$1.25", come out the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Each row pairs a column name and the type the driver reports with the kind expected. A known
    // name decides the kind in any letter case, so "usessl" gives Flag. An unknown name keeps the
    // value as read. "Name" stays AsRead when read as a string but becomes Number when the driver
    // reads it as a double.
    void columnsTakeTheKindOfTheSchema_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("driverType");
        QTest::addColumn<FieldKind>("kind");
        QTest::newRow("date-time") << "BillingAmountDate" << int(QMetaType::QString) << FieldKind::DateTime;
        QTest::newRow("flag, any letter case") << "usessl" << int(QMetaType::QString) << FieldKind::Flag;
        QTest::newRow("money") << "TotalCost" << int(QMetaType::Double) << FieldKind::Money;
        QTest::newRow("counter") << "CumulativeTotalBW" << int(QMetaType::UnknownType) << FieldKind::Integer;
        QTest::newRow("generated key") << "DepartmentID" << int(QMetaType::LongLong) << FieldKind::Integer;
        QTest::newRow("text column") << "Name" << int(QMetaType::QString) << FieldKind::AsRead;
        QTest::newRow("unknown column") << "Anything" << int(QMetaType::UnknownType) << FieldKind::AsRead;
        QTest::newRow("computed figure") << "SumOfCost" << int(QMetaType::Double) << FieldKind::Number;
        QTest::newRow("text column the driver reads as a double")
            << "Name" << int(QMetaType::Double) << FieldKind::Number;
    }
    // The row stores the driver type as an int, so it is cast back to QMetaType::Type before
    // kindOf is called.
    void columnsTakeTheKindOfTheSchema()
    {
        QFETCH(QString, column);
        QFETCH(int, driverType);
        QFETCH(FieldKind, kind);
        QCOMPARE(ReportRows::kindOf(column, QMetaType::Type(driverType)), kind);
    }

    void queriesAreReadOnce()
    {
        // A named connection keeps this in-memory SQLite database apart from any default
        // connection; the end of the test removes it again.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("readonce"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery setup(db);
        QVERIFY(setup.exec("CREATE TABLE t (Name TEXT, AccountCode TEXT, DeviceName TEXT, CumulativeTotalBW INTEGER, "
                           "TotalCost NUMERIC, BillingAmountDate TEXT)"));
        QVERIFY(setup.exec("INSERT INTO t VALUES ('Sales', 'A1', 'Printer', 7, 1.25, '2024-02-09T00:00:00.000')"));
        {
            Report report(m_clock);
            report.loadFromFile(reportFixture("accounts.fr3"));
            report.reportTemplate().findBand("GroupHeader2")->expandDrillDown = true;
            QSqlQuery query(db);
            // The alias lowers the letter case of AccountCode, yet the report must still print its
            // value as mmAccountCode.
            query.prepare(
                "SELECT Name, AccountCode AS accountcode, DeviceName, CumulativeTotalBW, TotalCost, BillingAmountDate FROM t");
            // The query is captured by value and the lambda is mutable so the captured copy can be
            // executed. The reader runs whenever the report asks for rows of "accounts".
            report.dataSets().bindReader("accounts", [query]() mutable { return ReportRows::read("accounts", query); });
            QCOMPARE(textsOf(report.prepare().pages.at(0), "mmBilled"), QStringList({"09 Feb 2024"}));
            // With the table dropped, any second read from the query would fail, so the checks
            // below pass only if the rows from the first prepare are reused.
            QVERIFY(setup.exec("DROP TABLE t"));
            // A drill-down click prepares again from the rows already read.
            const PreparedReport &again = report.toggleSection(report.prepared().pages.at(0).hotSpots.at(0).section);
            QCOMPARE(textsOf(again.pages.at(0), "mmSumCost"), QStringList({"$1.25"}));
            QCOMPARE(textsOf(again.pages.at(0), "mmAccountCode"), QStringList({"A1"}));
        }
        // Releasing the last handle before removeDatabase keeps Qt from reporting a connection
        // that is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("readonce"));
    }
};

QTEST_GUILESS_MAIN(tst_ReportRows)
#include "tst_reportrows.moc"

// Mark As Billed on each engine: the billing history priced with each device's charges in fixed
// point, the billed totals moved up, and a failure anywhere leaving nothing half-done.
#include "ProcessingFixture.h"

#include "core/processing/BillingRun.h"
#include "support/TestDatabase.h"

#include <QTest>

using namespace quelt;
using namespace quelt::test;

namespace {

// Makes departments D1 and D2 in the emptied shared database and a harness whose host reports D1
// as current, so every MarkAsBilled here bills D1 and D2's rows serve as the ones that must stay
// untouched.
struct Billing
{
    explicit Billing(TestDatabase &tdb)
        : rows(tdb.db())
        , h(tdb.db())
    {
        d1 = rows.addDepartment(QStringLiteral("D1"));
        d2 = rows.addDepartment(QStringLiteral("D2"));
        // MarkAsBilled takes its department from the host, so this assignment scopes every run
        // below; the prices come from device rows, not from the departments' default charges.
        h.host.department = d1;
    }

    // Charges are passed as exact decimal text so the expected amounts can be compared digit for
    // digit.
    void device(int dept, const QString &serial, const QString &bw, const QString &colour) const
    {
        rows.addMachine(dept, serial,
                        {{QStringLiteral("ClickChargeBW"), bw}, {QStringLiteral("ClickChargeColour"), colour}});
    }
    // A total row with its counted and billed pages; the amounts to bill follow from them.
    void total(int dept, const QString &serial, const QString &account, int bw, int billedBW, int colour,
               int billedColour) const
    {
        // The amounts to bill are counted minus billed pages and the grand totals are the sums of
        // both colours, e.g. bw 500 billed 500 with colour 30 billed 10 leaves 0 BW and 20 colour
        // pages to bill.
        rows.insert(QStringLiteral("Clicks"),
                    {{QStringLiteral("DepartmentID"), dept},
                     {QStringLiteral("SerialNumber"), serial},
                     {QStringLiteral("AccountCode"), account},
                     {QStringLiteral("CumulativeTotalBW"), bw},
                     {QStringLiteral("TotalBilledForBW"), billedBW},
                     {QStringLiteral("BillingAmountBW"), bw - billedBW},
                     {QStringLiteral("CumulativeTotalColour"), colour},
                     {QStringLiteral("TotalBilledForColour"), billedColour},
                     {QStringLiteral("BillingAmountColour"), colour - billedColour},
                     {QStringLiteral("CumulativeTotal"), bw + colour},
                     {QStringLiteral("TotalBilledFor"), billedBW + billedColour}});
    }
    // A new BillingRun each call over the same host and message sink, so calls and texts
    // accumulate across runs and a second run can be checked against the first.
    void run() { BillingRun(rows.db(), h.host, h.messages).MarkAsBilled(); }

    // Ordered by the key columns so two reads compare row by row.
    QList<QVariantMap> history() const
    {
        return rows.select(
            QStringLiteral("SELECT * FROM BillingHistory ORDER BY DepartmentID, SerialNumber, AccountCode"));
    }
    // Same ordering as history(), so a snapshot taken before a run equals one taken after when
    // nothing changed.
    QList<QVariantMap> clicks() const
    {
        return rows.select(QStringLiteral("SELECT * FROM Clicks ORDER BY DepartmentID, SerialNumber, AccountCode"));
    }
    // The usual department: three rows to bill, one without device row, one already billed, and
    // the other department's unbilled row.
    void scene() const
    {
        device(d1, QStringLiteral("S1"), QStringLiteral("0.05"), QStringLiteral("0.20"));
        device(d1, QStringLiteral("S2"), QStringLiteral("0.0333"), QStringLiteral("1.5"));
        // D2 has its own S1 at a very different charge, so pricing D1's S1 with it would show in
        // the amounts.
        device(d2, QStringLiteral("S1"), QStringLiteral("9.99"), QStringLiteral("9.99"));
        // Priced at 1000 × 0.05 = 50.0000 BW and 100 × 0.20 = 20.0000 colour, total 70.0000.
        total(d1, QStringLiteral("S1"), QStringLiteral("A1"), 1000, 0, 100, 0);
        // Only the 20 new colour pages are due: 20 × 0.20 = 4.0000, with 0.0000 for BW.
        total(d1, QStringLiteral("S1"), QStringLiteral("A2"), 500, 500, 30, 10); // only colour grew
        total(d1, QStringLiteral("S1"), QStringLiteral("A3"), 7, 7, 3, 3); // nothing to bill
        // 3 × 0.0333 = 0.0999 BW and 2 × 1.5 = 3.0000 colour, total 3.0999 with no rounding.
        total(d1, QStringLiteral("S2"), QStringLiteral("A1"), 3, 0, 2, 0);
        // S3 must still be marked as billed, yet it gets no history row.
        total(d1, QStringLiteral("S3"), QStringLiteral("A1"), 40, 0, 10, 0); // no device row
        total(d2, QStringLiteral("S1"), QStringLiteral("A1"), 100, 0, 0, 0); // other department
        // A device without a colour charge: that amount and the total stay unknown (NULL).
        rows.addMachine(d1, QStringLiteral("S4"), {{QStringLiteral("ClickChargeBW"), QStringLiteral("0.5")}});
        // 1 × 0.5 = 0.5000 BW; the missing colour charge leaves colour and total NULL.
        total(d1, QStringLiteral("S4"), QStringLiteral("A1"), 1, 0, 1, 0);
    }

    Rows rows;
    Harness h;
    int d1 = 0;
    int d2 = 0;
};

// NULL converts to an empty string, so an unknown amount shows as an empty field between spaces,
// as in "S4 A1 0.5000  ".
QString amounts(const QVariantMap &row)
{
    return QStringList{row.value(QStringLiteral("SerialNumber")).toString(),
                       row.value(QStringLiteral("AccountCode")).toString(),
                       row.value(QStringLiteral("AmountBilledForBW")).toString(),
                       row.value(QStringLiteral("AmountBilledForColour")).toString(),
                       row.value(QStringLiteral("AmountBilledForTotal")).toString()}
        .join(QLatin1Char(' '));
}

} // namespace

class tst_BillingRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The shared databases live across all test rows, so they are released only once the whole
    // case has run.
    void cleanupTestCase() { releaseSharedDatabases(); }
    void historyAndMovedTotals_data() { addEngineRows(true); }
    void historyAndMovedTotals();
    void nothingToBill_data() { addEngineRows(true); }
    void nothingToBill();
    void failureLeavesNothingHalfDone_data();
    void failureLeavesNothingHalfDone();
};

void tst_BillingRun::historyAndMovedTotals()
{
    QFETCH(QString, engine);
    QUELT_SHARED_DATABASE(tdb, engine);
    Billing b(tdb);
    b.scene();

    b.run();
    // A successful run shows no box and asks the host only to reopen the billing details.
    QCOMPARE(b.h.messages.texts, QStringList());
    QCOMPARE(b.h.host.calls, QStringList{QStringLiteral("reopenBillingDetails")});

    // Priced with the charges of each row's own device in its department, exactly.
    const QList<QVariantMap> history = b.history();
    // Every history row must belong to D1; got collects the amounts in history()'s key order.
    QStringList got;
    for (const QVariantMap &row : history) {
        QCOMPARE(row.value(QStringLiteral("DepartmentID")).toInt(), b.d1);
        got << amounts(row);
    }
    // Four rows: S1/A3 has nothing due and S3 has no device row, so neither appears.
    QCOMPARE(got,
             QStringList({QStringLiteral("S1 A1 50.0000 20.0000 70.0000"), QStringLiteral("S1 A2 0.0000 4.0000 4.0000"),
                          QStringLiteral("S2 A1 0.0999 3.0000 3.0999"), QStringLiteral("S4 A1 0.5000  ")}));
    // One run stamps every history row with the same BillingDate, which the marking also writes to
    // BillingAmountDate below.
    const QDateTime billed = history.first().value(QStringLiteral("BillingDate")).toDateTime();
    QVERIFY(billed.isValid());
    for (const QVariantMap &row : history)
        QCOMPARE(row.value(QStringLiteral("BillingDate")).toDateTime(), billed);

    // Every unbilled row of the department is marked, with or without a device row; the billed
    // row and the other department stay as they were.
    for (const QVariantMap &row : b.clicks()) {
        const QString key = row.value(QStringLiteral("SerialNumber")).toString() + QLatin1Char('/')
            + row.value(QStringLiteral("AccountCode")).toString();
        // Every D1 row except S1/A3 must be marked, including S3 without a device row and S4 with
        // its NULL colour amount: billed totals raised to the cumulative ones and both amounts to
        // bill set to 0.
        const bool marked = row.value(QStringLiteral("DepartmentID")).toInt() == b.d1 && key != QLatin1String("S1/A3");
        if (marked) {
            QCOMPARE(row.value(QStringLiteral("TotalBilledFor")), row.value(QStringLiteral("CumulativeTotal")));
            QCOMPARE(row.value(QStringLiteral("TotalBilledForBW")), row.value(QStringLiteral("CumulativeTotalBW")));
            QCOMPARE(row.value(QStringLiteral("TotalBilledForColour")),
                     row.value(QStringLiteral("CumulativeTotalColour")));
            QCOMPARE(row.value(QStringLiteral("BillingAmountBW")).toLongLong(), 0LL);
            QCOMPARE(row.value(QStringLiteral("BillingAmountColour")).toLongLong(), 0LL);
            QCOMPARE(row.value(QStringLiteral("BillingAmountDate")).toDateTime(), billed);
        } else {
            // Unmarked rows keep a NULL BillingAmountDate; key names the offending row in the
            // failure text.
            QVERIFY2(row.value(QStringLiteral("BillingAmountDate")).isNull(), qPrintable(key));
        }
    }
    // D2's row keeps TotalBilledFor 0 and its 100 BW pages to bill.
    const QVariantMap other
        = b.rows.one(QStringLiteral("SELECT * FROM Clicks WHERE DepartmentID = :d"), {{QStringLiteral("d"), b.d2}});
    QCOMPARE(other.value(QStringLiteral("TotalBilledFor")).toLongLong(), 0LL);
    QCOMPARE(other.value(QStringLiteral("BillingAmountBW")).toLongLong(), 100LL);

    // Marking again finds nothing to bill.
    const QList<QVariantMap> before = b.clicks();
    // The second run must change nothing: no box, still four history rows, every Clicks row as
    // before.
    b.run();
    QCOMPARE(b.h.messages.texts, QStringList());
    QCOMPARE(b.history().size(), 4);
    QCOMPARE(b.clicks(), before);
}

void tst_BillingRun::nothingToBill()
{
    QFETCH(QString, engine);
    QUELT_SHARED_DATABASE(tdb, engine);
    Billing b(tdb);
    b.device(b.d1, QStringLiteral("S1"), QStringLiteral("0.05"), QStringLiteral("0.20"));
    // Counted and billed pages are equal, so nothing is due: no history row and Clicks untouched,
    // yet the billing details are still reopened.
    b.total(b.d1, QStringLiteral("S1"), QStringLiteral("A1"), 10, 10, 5, 5);
    const QList<QVariantMap> before = b.clicks();

    b.run();

    QCOMPARE(b.h.messages.texts, QStringList());
    QVERIFY(b.history().isEmpty());
    QCOMPARE(b.clicks(), before);
    QCOMPARE(b.h.host.calls, QStringList{QStringLiteral("reopenBillingDetails")});
}

// Three failures for each of three engines; cause is text the single error box must contain.
void tst_BillingRun::failureLeavesNothingHalfDone_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("cause");
    for (const auto &[tag, engine] :
         {std::pair("sqlite", "QSQLITE"), std::pair("postgresql", "QPSQL"), std::pair("odbc", "QODBC")}) {
        // The second history row is refused after the first one was written.
        QTest::newRow((QByteArray(tag) + "/history row refused").constData())
            << QString::fromLatin1(engine) << QStringLiteral("history") << QStringLiteral("refused by the test");
        // The marking is refused after every history row was written.
        QTest::newRow((QByteArray(tag) + "/marking refused").constData())
            << QString::fromLatin1(engine) << QStringLiteral("marking") << QStringLiteral("refused by the test");
        // A charge times the pages that no amount can hold (900 trillion a page, two pages).
        QTest::newRow((QByteArray(tag) + "/amount out of range").constData())
            << QString::fromLatin1(engine) << QStringLiteral("amount") << QStringLiteral("out of range");
    }
}

void tst_BillingRun::failureLeavesNothingHalfDone()
{
    QFETCH(QString, engine);
    QFETCH(QString, failure);
    QFETCH(QString, cause);
    QUELT_SHARED_DATABASE(tdb, engine);
    Billing b(tdb);
    b.scene();
    // The refusing trigger needs engine-specific SQL: SQLite raises ABORT inside the trigger, and
    // every other engine uses a plpgsql function, since QUELT_SHARED_DATABASE requires the
    // PostgreSQL service for all engines but SQLite.
    const bool sqlite = tdb.dbEngine() == DbEngine::Sqlite;
    auto refuse = [&](const QString &when, const QString &table, const QString &condition) {
        if (sqlite) {
            b.rows.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 WHEN %3 "
                                       "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                            .arg(when, table, condition));
        } else {
            b.rows.exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                                       "RAISE EXCEPTION 'refused by the test'; END $$ LANGUAGE plpgsql"));
            b.rows.exec(
                QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 FOR EACH ROW WHEN (%3) EXECUTE FUNCTION refuse()")
                    .arg(when, table, condition));
        }
    };
    // "history" refuses S2's history insert after S1's rows went in, "marking" refuses the updates
    // of S1's Clicks rows, and otherwise S2's colour charge is raised so its 2 colour pages give
    // an amount out of range.
    if (failure == QLatin1String("history"))
        refuse(QStringLiteral("INSERT"), QStringLiteral("BillingHistory"), QStringLiteral("NEW.SerialNumber = 'S2'"));
    else if (failure == QLatin1String("marking"))
        refuse(QStringLiteral("UPDATE"), QStringLiteral("Clicks"), QStringLiteral("NEW.SerialNumber = 'S1'"));
    else
        b.rows.exec(
            QStringLiteral("UPDATE Machines SET ClickChargeColour = 900000000000000 WHERE SerialNumber = 'S2'"));
    // Taken after the trigger or charge change, so the comparison below reflects only the failed
    // run.
    const QList<QVariantMap> before = b.clicks();

    b.run();

    // Exactly one box, prefixed with the operation's name and carrying the cause, while no history
    // row survives and Clicks is as it was.
    QCOMPARE(b.h.messages.texts.size(), 1);
    QVERIFY2(b.h.messages.texts.first().startsWith(QStringLiteral("Error in dmADOQuelt.MarkAsBilled.\n")),
             qPrintable(b.h.messages.texts.first()));
    QVERIFY2(b.h.messages.texts.first().contains(cause), qPrintable(b.h.messages.texts.first()));
    QVERIFY(b.history().isEmpty());
    QCOMPARE(b.clicks(), before);
    // The reopen is part of the operation that failed.
    QCOMPARE(b.h.host.calls, QStringList());

    // The cause removed, the same department bills once.
    b.rows.exec(sqlite ? QStringLiteral("DROP TRIGGER IF EXISTS refuse")
                       : QStringLiteral("DROP FUNCTION IF EXISTS refuse() CASCADE"));
    // Restores S2's colour charge from scene(); in the trigger cases this rewrites the same value.
    b.rows.exec(QStringLiteral("UPDATE Machines SET ClickChargeColour = 1.5 WHERE SerialNumber = 'S2'"));
    // The retry must succeed quietly: the box count stays 1 and the four history rows of a full
    // run appear.
    b.run();
    QCOMPARE(b.h.messages.texts.size(), 1);
    QCOMPARE(b.history().size(), 4);
}

QTEST_GUILESS_MAIN(tst_BillingRun)
#include "tst_billingrun.moc"

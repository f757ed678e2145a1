// The two totals steps (UpdateTotals into Clicks, UpdateMachineTotals into MachineClicks) on each
// engine: the counter rule for every meter, the reading-date rule, the derived columns, the device
// row, and what stays after a failure.
#include "ProcessingFixture.h"

#include "core/db/Schema.h"
#include "core/processing/ProcessingRun.h"
#include "core/processing/TotalsLayout.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QTest>

#include <climits>

using namespace quelt;
using namespace quelt::test;

namespace {

// Column names for one meter: the staged reading column, plus the last-reading and cumulative
// columns of the totals table.
struct MeterColumns
{
    // For most meters these are x, "Last" + x and "Cumulative" + x; the two reading meters seeded
    // in metersOf break that pattern.
    QString staged, last, cumulative;
};

// The meters each step handles, derived from the schema inventory rather than from the code under
// test: per account every meter; per device every meter but the total-pages ones, which the
// device step leaves alone.
QList<MeterColumns> metersOf(const QString &table)
{
    // BW and Colour are listed by hand because their three columns do not share a stem
    // (CurrentReadingBW, LastReadingBW, CumulativeTotalBW), so the prefix rule below cannot build
    // them.
    QList<MeterColumns> meters = {
        {QStringLiteral("CurrentReadingBW"), QStringLiteral("LastReadingBW"), QStringLiteral("CumulativeTotalBW")},
        {QStringLiteral("CurrentReadingColour"), QStringLiteral("LastReadingColour"),
         QStringLiteral("CumulativeTotalColour")},
    };
    // Only the exact name "Clicks" selects the account inventory; any other table name is treated
    // as the device table.
    const bool clicks = table == QLatin1String("Clicks");
    const QStringList names = clicks ? db::schema::accountMetersA() + db::schema::accountMetersB()
                                     : db::schema::deviceMetersA() + db::schema::deviceMetersB();
    for (const QString &x : names) {
        // The total-pages meters are dropped only on the device side, so "Clicks" keeps every
        // inventory name.
        if (!clicks && x.startsWith(QLatin1String("TotalPages")))
            continue;
        // Builds the columns from the stem, e.g. CopiesBW gives LastCopiesBW and
        // CumulativeCopiesBW.
        meters << MeterColumns{x, QStringLiteral("Last") + x, QStringLiteral("Cumulative") + x};
    }
    return meters;
}

QString stagingOf(const QString &table)
{
    // Staged readings for Clicks come from InputData, and those for any other table from
    // MachineInputData.
    return table == QLatin1String("Clicks") ? QStringLiteral("InputData") : QStringLiteral("MachineInputData");
}

QString operationOf(const QString &table)
{
    // The step name that the expected error text carries after "Error in dmADOQuelt.".
    return table == QLatin1String("Clicks") ? QStringLiteral("UpdateTotals") : QStringLiteral("UpdateMachineTotals");
}

// Each call builds a new ProcessingRun over the harness services and runs exactly one step, so
// every test sees a single run.
void runStep(Harness &h, const QString &table)
{
    ProcessingRun run(h.services);
    if (table == QLatin1String("Clicks"))
        run.UpdateTotals();
    else
        run.UpdateMachineTotals();
}

QVariant dateOrNull(const QDateTime &d)
{
    // An invalid QDateTime becomes a null QVariant typed as QDateTime, which makes the column
    // NULL; a valid one is bound unchanged.
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDateTime));
}

// One department "D1" with the devices S1..S3 and total rows for the keys given.
struct Scene
{
    // The members are initialised in declaration order (rows, h, table, clicks). clicks reads
    // this->table because the parameter has already been moved into the member by then.
    Scene(TestDatabase &tdb, QString table)
        : rows(tdb.db())
        , h(tdb.db())
        , table(std::move(table))
        , clicks(this->table == QLatin1String("Clicks"))
    {
        // The department that the step runs on, as set on the host below.
        department = rows.addDepartment(QStringLiteral("D1"));
        // A second department, used only to stage a reading that shares S1's serial and account
        // but must not be applied.
        other = rows.addDepartment(QStringLiteral("D2"));
        // Every device starts with known details and no collection date, so a test can tell
        // whether the step rewrote them.
        for (const QString &s : {QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")})
            rows.addMachine(department, s,
                            {{QStringLiteral("DeviceName"), QStringLiteral("old name")},
                             {QStringLiteral("MachineCode"), QStringLiteral("old code")},
                             {QStringLiteral("Location"), QStringLiteral("old place")}});
        // Points the harness host at D1; readings staged for D2 are expected to be left alone.
        h.host.department = department;
    }

    // A negative dept means the scene's own department. AccountCode joins the key only for Clicks,
    // so device totals are keyed by department and serial alone.
    QVariantMap key(const QString &serial, const QString &account, int dept = -1) const
    {
        QVariantMap k{{QStringLiteral("DepartmentID"), dept < 0 ? department : dept},
                      {QStringLiteral("SerialNumber"), serial}};
        if (clicks)
            k.insert(QStringLiteral("AccountCode"), account);
        return k;
    }
    // Inserts one totals row; the given values are added over the key.
    void total(const QString &serial, const QString &account, const QVariantMap &values = {}) const
    {
        QVariantMap all = key(serial, account);
        // QVariantMap::insert(map) overwrites equal keys, so values may replace a key column as
        // well as add meter columns.
        all.insert(values);
        rows.insert(table, all);
    }
    // Stages one reading with its ReadingDate. An invalid date is stored as NULL, and dept is
    // passed through to key().
    void stage(const QString &serial, const QString &account, const QDateTime &date, const QVariantMap &values = {},
               int dept = -1) const
    {
        QVariantMap all = key(serial, account, dept);
        all.insert(QStringLiteral("ReadingDate"), dateOrNull(date));
        // Inserted last, so a test can override the key. The failure cases use this to stage a
        // NULL DepartmentID.
        all.insert(values);
        rows.insert(stagingOf(table), all);
    }
    // Reads back the totals row for the same key that total() wrote.
    QVariantMap totalRow(const QString &serial, const QString &account) const
    {
        QString where = QStringLiteral("DepartmentID = :DepartmentID AND SerialNumber = :SerialNumber");
        if (clicks)
            where += QStringLiteral(" AND AccountCode = :AccountCode");
        // The key map supplies the named parameters. Its AccountCode entry exists only when the
        // WHERE clause names it.
        return rows.one(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where), key(serial, account));
    }
    // Reads the device row of D1 for the serial, where details and DateLastCollected are checked.
    QVariantMap machine(const QString &serial) const
    {
        return rows.one(QStringLiteral("SELECT * FROM Machines WHERE DepartmentID = :d AND SerialNumber = :s"),
                        {{QStringLiteral("d"), department}, {QStringLiteral("s"), serial}});
    }
    // Clicks gets "A1", "A2" and so on. Device tables get an empty string, which key() ignores and
    // which appears as an empty field in expected messages.
    QString account(int i) const { return clicks ? QStringLiteral("A%1").arg(i) : QString(); }
    // The database refuses every update of the table whose new row meets the condition.
    void refuseUpdates(const QString &refused, const QString &condition) const
    {
        // SQLite gets a RAISE(ABORT) trigger. Every other driver, ODBC included, gets PostgreSQL
        // syntax: a PL/pgSQL function plus a row trigger.
        if (rows.db().driverName() == QLatin1String("QSQLITE")) {
            rows.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 WHEN %2 "
                                     "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                          .arg(refused, condition));
        } else {
            rows.exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                                     "RAISE EXCEPTION 'refused by the test'; END $$ LANGUAGE plpgsql"));
            rows.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 FOR EACH ROW "
                                     "WHEN (%2) EXECUTE FUNCTION refuse()")
                          .arg(refused, condition));
        }
    }
    // The full expected error text. For example, failure("m", "S2", "", "Step1", "Location") on
    // MachineClicks gives "Error in dmADOQuelt.UpdateMachineTotals.\nm\nS2  Step1 Location", with
    // a double space for the empty account.
    QString failure(const QString &message, const QString &serial, const QString &account, const QString &step,
                    const QString &noted) const
    {
        return QStringLiteral("Error in dmADOQuelt.%1.\n%2\n%3 %4 %5 %6")
            .arg(operationOf(table), message, serial, account, step, noted);
    }

    // Declared before h because the constructor initialises both from the same connection in this
    // order.
    Rows rows;
    Harness h;
    QString table;
    // True for Clicks, fixed at construction; it selects the per-account key and the expectations
    // that differ between the two steps.
    bool clicks;
    int department = 0;
    int other = 0;
};

// Produces the cross product of three engines and two tables, six rows tagged like
// "sqlite/Clicks". The callback appends its own suffix and columns.
void addRows(const std::function<void(const QByteArray &, const QString &, const QString &)> &add)
{
    for (const auto &[engineTag, engine] :
         {std::pair("sqlite", "QSQLITE"), std::pair("postgresql", "QPSQL"), std::pair("odbc", "QODBC")})
        for (const char *table : {"Clicks", "MachineClicks"})
            add(QByteArray(engineTag) + '/' + table, QString::fromLatin1(engine), QString::fromLatin1(table));
}

// Applied: the reading is folded in and dated. Skipped: nothing changes and no message is shown.
// Fails: one error message is shown and the row keeps its old values.
enum Outcome {
    Applied,
    Skipped,
    Fails
};

} // namespace

// Registers Outcome with the meta-type system so that QTest::addColumn<Outcome> and QFETCH accept
// it.
Q_DECLARE_METATYPE(Outcome)

class tst_TotalsUpdate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Releases the databases shared across rows by QUELT_SHARED_DATABASE once all slots have run.
    void cleanupTestCase() { releaseSharedDatabases(); }
    void layoutsNameRealColumns();
    void counterRule_data();
    void counterRule();
    void everyMeterAndDerivedColumn_data();
    void everyMeterAndDerivedColumn();
    void deviceDetails_data();
    void deviceDetails();
    void oneBatch_data();
    void oneBatch();
    void emptyStaging_data();
    void emptyStaging();
    void failureKeepsEarlierRows_data();
    void failureKeepsEarlierRows();
    void refusedWriteKeepsEarlierRows_data();
    void refusedWriteKeepsEarlierRows();
    void refusedSecondFoldKeepsFirst_data();
    void refusedSecondFoldKeepsFirst();
    void writtenWithoutTemporaryTables_data();
    void writtenWithoutTemporaryTables();
};

void tst_TotalsUpdate::layoutsNameRealColumns()
{
    // The step's own meter tables against the schema inventory: same meters, real columns.
    for (const TotalsLayout *layout : {&TotalsLayout::clicks(), &TotalsLayout::machineClicks()}) {
        // The expected meters come from the schema inventory for the layout's own totals table,
        // independent of the layout.
        const QList<MeterColumns> expected = metersOf(layout->totalsTable);
        // Equal counts plus every expected stem being present (checked below) tie the layout to
        // the inventory.
        QCOMPARE(int(layout->meters.size()), expected.size());
        QSet<QString> names;
        for (const Meter &m : layout->meters) {
            // Each meter's staged column must exist in the staging table, and its last and
            // cumulative columns in the totals table.
            QVERIFY2(db::schema::hasColumn(layout->stagedTable, QString(m.staged)), m.staged.data());
            QVERIFY2(db::schema::hasColumn(layout->totalsTable, QString(m.last)), m.last.data());
            QVERIFY2(db::schema::hasColumn(layout->totalsTable, QString(m.cumulative)), m.cumulative.data());
            names << QString(m.staged);
        }
        for (const MeterColumns &m : expected)
            QVERIFY2(names.contains(m.staged), qPrintable(m.staged));
        // Every derived column must exist, and every term must name a column the layout itself
        // carries (totalColumnIndex is non-negative).
        for (const DerivedColumn &d : layout->derived) {
            QVERIFY(db::schema::hasColumn(layout->totalsTable, QString(d.column)));
            for (const DerivedColumn::Term &t : d.terms)
                QVERIFY(layout->totalColumnIndex(t.column) >= 0);
        }
    }
    // Fixed counts, so that adding or dropping a meter on either side shows up here even when the
    // inventory changes with it.
    QCOMPARE(TotalsLayout::clicks().meters.size(), size_t(36));
    QCOMPARE(TotalsLayout::machineClicks().meters.size(), size_t(22));
}

void tst_TotalsUpdate::counterRule_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<qlonglong>("current");
    QTest::addColumn<qlonglong>("last");
    QTest::addColumn<qlonglong>("total");
    // With spread, meter i's cumulative starts at total + i. In the "increase" row, for example,
    // meter 3 goes from 1003 to 1053, so a value written into a neighbouring column shows.
    QTest::addColumn<bool>("spread"); // meter i starts at total + i, to catch crossed columns
    QTest::addColumn<QDateTime>("lastDate");
    QTest::addColumn<QDateTime>("readingDate");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<qlonglong>("newTotal"); // of meter 0 when applied

    const QDateTime d1 = at(QStringLiteral("2024-01-10 08:00:00"));
    const QDateTime d2 = at(QStringLiteral("2024-02-10 08:00:00"));
    const QDateTime none;
    // Held as qlonglong so the rows carry the 32-bit limits, and sums past them, without wrapping.
    const qlonglong max = INT_MAX, min = INT_MIN;
    addRows([&](const QByteArray &tag, const QString &engine, const QString &table) {
        // Returns the new row so that each case chains its remaining columns after the shared
        // engine and table.
        auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow((tag + '/' + name).constData()) << engine << table;
        };
        // No prior reading: 0 + (500 - 0) = 500.
        row("first reading") << 500LL << 0LL << 0LL << true << none << d1 << Applied << 500LL;
        // Adds the difference: 1000 + (150 - 100) = 1050.
        row("increase") << 150LL << 100LL << 1000LL << true << d1 << d2 << Applied << 1050LL;
        row("equal reading") << 100LL << 100LL << 1000LL << true << d1 << d2 << Applied << 1000LL;
        // A reading below the last one counts as a reset, so the whole reading is added: 1000 +
        // 500 = 1500.
        row("reset to a lower value") << 500LL << 9000LL << 1000LL << true << d1 << d2 << Applied << 1500LL;
        // The reading must be strictly later than the row's DateLastCollected; older and equal
        // dates are skipped.
        row("older date") << 150LL << 100LL << 1000LL << true << d2 << d1 << Skipped << 0LL;
        row("equal date") << 150LL << 100LL << 1000LL << true << d2 << d2 << Skipped << 0LL;
        // Milliseconds count in the comparison, so one millisecond later is enough.
        row("later by a millisecond") << 150LL << 100LL << 1000LL << true << d1 << d1.addMSecs(1) << Applied << 1050LL;
        // A row with no date accepts any dated reading, but a reading with no date is skipped
        // whatever the row holds.
        row("total row without a date") << 150LL << 100LL << 1000LL << true << none << d1 << Applied << 1050LL;
        row("reading without a date") << 150LL << 100LL << 1000LL << true << d1 << none << Skipped << 0LL;
        row("reading without a date, total without")
            << 150LL << 100LL << 1000LL << true << none << none << Skipped << 0LL;
        // Naive wall-clock comparison, also where central Europe skips or repeats an hour.
        row("inside the spring-forward gap")
            << 150LL << 100LL << 1000LL << true << at(QStringLiteral("2024-03-31 01:59:00"))
            << at(QStringLiteral("2024-03-31 02:30:00")) << Applied << 1050LL;
        // As wall-clock values 02:15 is before 02:45, so the reading is skipped even though it may
        // be the later instant.
        row("autumn repeat, earlier wall clock")
            << 150LL << 100LL << 1000LL << true << at(QStringLiteral("2024-10-27 02:45:00"))
            << at(QStringLiteral("2024-10-27 02:15:00")) << Skipped << 0LL;
        // 0 + (INT_MAX - 0) still fits.
        row("highest total") << max << 0LL << 0LL << false << d1 << d2 << Applied << max;
        // 1 + INT_MAX = 2147483648 is past the limit, so the step fails.
        row("above the highest total") << max << 0LL << 1LL << false << d1 << d2 << Fails << 0LL;
        // From the lowest to the highest reading: 32-bit arithmetic would wrap to total - 1.
        row("increase across the whole range") << max << min << 0LL << false << d1 << d2 << Fails << 0LL;
        // INT_MIN below the last value 0 counts as a reset, so 0 + INT_MIN = INT_MIN, which fits.
        // With -1 as the start it would fall below the range.
        row("reset to the lowest reading") << min << 0LL << 0LL << false << d1 << d2 << Applied << min;
        row("below the lowest total") << min << 0LL << -1LL << false << d1 << d2 << Fails << 0LL;
    });
}

void tst_TotalsUpdate::counterRule()
{
    QFETCH(QString, engine);
    QFETCH(QString, table);
    QFETCH(qlonglong, current);
    QFETCH(qlonglong, last);
    QFETCH(qlonglong, total);
    QFETCH(bool, spread);
    QFETCH(QDateTime, lastDate);
    QFETCH(QDateTime, readingDate);
    QFETCH(Outcome, outcome);
    QFETCH(qlonglong, newTotal);
    QUELT_SHARED_DATABASE(tdb, engine);
    Scene s(tdb, table);

    const QList<MeterColumns> meters = metersOf(table);
    // The totals row gets a NULL DateLastCollected when lastDate is invalid.
    QVariantMap staged, before{{QStringLiteral("DateLastCollected"), dateOrNull(lastDate)}};
    // At the limits only the first meter carries the values and the others stay at 0, so that the
    // derived sums (CumulativeTotal, TotalPrints, ...) still fit and only the meter is tested.
    auto atZero = [&](int i) { return !spread && i > 0; };
    // Sets the staged reading and the row's last and cumulative values for every meter. Without
    // spread, all but meter 0 stay at zero.
    for (int i = 0; i < meters.size(); ++i) {
        staged.insert(meters[i].staged, atZero(i) ? 0 : current);
        before.insert(meters[i].last, atZero(i) ? 0 : last);
        before.insert(meters[i].cumulative, atZero(i) ? 0 : total + (spread ? i : 0));
    }
    s.total(QStringLiteral("S1"), s.account(1), before);
    s.stage(QStringLiteral("S1"), s.account(1), readingDate, staged);

    runStep(s.h, table);

    const QVariantMap after = s.totalRow(QStringLiteral("S1"), s.account(1));
    for (int i = 0; i < meters.size(); ++i) {
        const qlonglong offset = spread ? i : 0;
        // A zero reading on a zero row adds nothing, whatever the outcome, so only the cumulative
        // value is checked.
        if (atZero(i)) {
            QCOMPARE(after.value(meters[i].cumulative).toLongLong(), 0LL);
        } else if (outcome == Applied) {
            QCOMPARE(after.value(meters[i].last).toLongLong(), current);
            QCOMPARE(after.value(meters[i].cumulative).toLongLong(), newTotal + offset);
        } else {
            QCOMPARE(after.value(meters[i].last).toLongLong(), last);
            QCOMPARE(after.value(meters[i].cumulative).toLongLong(), total + offset);
        }
    }
    QCOMPARE(after.value(QStringLiteral("DateLastCollected")).toDateTime(),
             outcome == Applied ? readingDate : lastDate);
    // The Scene devices start without a date, so an invalid QDateTime stands for the NULL expected
    // when nothing is applied.
    QCOMPARE(s.machine(QStringLiteral("S1")).value(QStringLiteral("DateLastCollected")).toDateTime(),
             outcome == Applied ? readingDate : QDateTime());
    // A failure shows exactly one error message with only an OK button.
    if (outcome == Fails) {
        QCOMPARE(s.h.messages.texts.size(), 1);
        QCOMPARE(s.h.messages.types.first(), MsgDlgType::mtError);
        QCOMPARE(s.h.messages.buttonSets.first(), MsgDlgButtons(mbOK));
        const QString text = s.h.messages.texts.first();
        // The middle of the message holds the offending value, which differs between the failing
        // rows, so only its start and end are compared. Meter 0 is the BW meter.
        QVERIFY2(text.startsWith(
                     QStringLiteral("Error in dmADOQuelt.%1.\nCumulativeTotalBW would be ").arg(operationOf(table))),
                 qPrintable(text));
        // The trailing space is the empty noted column at Step3. On MachineClicks the empty
        // account gives "S1  Step3 ".
        QVERIFY2(text.endsWith(QStringLiteral("outside the range of a 32-bit integer\nS1 %1 Step3 ").arg(s.account(1))),
                 qPrintable(text));
    } else {
        QCOMPARE(s.h.messages.texts, QStringList());
    }
    // The host calls are compared in order: the updating state goes on, the device table is told
    // only when a reading was applied, and the state goes off again.
    QStringList calls{QStringLiteral("UpdatingTotals on")};
    if (outcome == Applied)
        calls << QStringLiteral("machinesWritten"); // the device table shows the stamped device
    QCOMPARE(s.h.host.calls, calls << QStringLiteral("UpdatingTotals off"));
}

void tst_TotalsUpdate::everyMeterAndDerivedColumn_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("table");
    addRows([](const QByteArray &tag, const QString &engine, const QString &table) {
        QTest::newRow(tag.constData()) << engine << table;
    });
}

void tst_TotalsUpdate::everyMeterAndDerivedColumn()
{
    QFETCH(QString, engine);
    QFETCH(QString, table);
    QUELT_SHARED_DATABASE(tdb, engine);
    Scene s(tdb, table);

    // Each meter gets its own reading, so a reading folded into the wrong column shows.
    const QList<MeterColumns> meters = metersOf(table);
    QVariantMap staged;
    QHash<QString, qlonglong> value;
    // Meter i reads 1000 + 10 * i, so BW reads 1000 and Colour 1010. After the single fold, both
    // cumulative and last must equal that reading.
    for (int i = 0; i < meters.size(); ++i) {
        value.insert(meters[i].cumulative, 1000 + 10 * i);
        staged.insert(meters[i].staged, 1000 + 10 * i);
    }
    // The billed columns are seeded so the billing amounts have something to subtract, and are
    // checked afterwards to stay as seeded.
    const QVariantMap untouched{{QStringLiteral("TotalBilledForBW"), 300},
                                {QStringLiteral("TotalBilledForColour"), 40},
                                {QStringLiteral("TotalBilledFor"), 340}};
    QVariantMap before = untouched;
    if (!s.clicks)
        before.insert({{QStringLiteral("LastTotalPagesBw"), 7}, {QStringLiteral("CumulativeTotalPagesColour"), 8}});
    s.total(QStringLiteral("S1"), s.account(1), before);
    s.stage(QStringLiteral("S1"), s.account(1), at(QStringLiteral("2024-01-10 08:00:00")), staged);

    runStep(s.h, table);
    QCOMPARE(s.h.messages.texts, QStringList());

    const QVariantMap after = s.totalRow(QStringLiteral("S1"), s.account(1));
    for (const MeterColumns &m : meters) {
        QCOMPARE(after.value(m.cumulative).toLongLong(), value.value(m.cumulative));
        QCOMPARE(after.value(m.last).toLongLong(), value.value(m.cumulative));
    }
    // Sums expected cumulative values. A column missing from the hash adds 0 through
    // QHash::value's default.
    auto sum = [&](const QStringList &columns) {
        qlonglong n = 0;
        for (const QString &c : columns)
            n += value.value(c);
        return n;
    };
    const qlonglong bw = value.value(QStringLiteral("CumulativeTotalBW"));
    const qlonglong colour = value.value(QStringLiteral("CumulativeTotalColour"));
    // 1000 + 1010 = 2010.
    QCOMPARE(after.value(QStringLiteral("CumulativeTotal")).toLongLong(), bw + colour);
    for (auto it = untouched.cbegin(); it != untouched.cend(); ++it)
        QCOMPARE(after.value(it.key()).toLongLong(), it.value().toLongLong());
    if (s.clicks) {
        // The billing amount is the cumulative value less the billed value: 1000 - 300 = 700 for
        // BW and 1010 - 40 = 970 for Colour.
        QCOMPARE(after.value(QStringLiteral("BillingAmountBW")).toLongLong(), bw - 300);
        QCOMPARE(after.value(QStringLiteral("BillingAmountColour")).toLongLong(), colour - 40);
    } else {
        QCOMPARE(after.value(QStringLiteral("TotalCopies")).toLongLong(),
                 sum({QStringLiteral("CumulativeCopiesBW"), QStringLiteral("CumulativeCopiesColour"),
                      QStringLiteral("CumulativeCopiesSingleColour"), QStringLiteral("CumulativeCopiesTwoColour")}));
        QCOMPARE(after.value(QStringLiteral("TotalPrints")).toLongLong(),
                 sum({QStringLiteral("CumulativePrintsBW"), QStringLiteral("CumulativePrintsColour"),
                      QStringLiteral("CumulativeOtherPrintsColour"), QStringLiteral("CumulativeOtherPrintsBW"),
                      QStringLiteral("CumulativeFilingPrintsBW"), QStringLiteral("CumulativeFilingPrintsColour"),
                      QStringLiteral("CumulativeFilingPrintsTwoColour"),
                      QStringLiteral("CumulativeFilingPrintsSingleColour")}));
        QCOMPARE(after.value(QStringLiteral("TotalScans")).toLongLong(),
                 sum({QStringLiteral("CumulativeScanBW"), QStringLiteral("CumulativeScanColour"),
                      QStringLiteral("CumulativeScanSingleColour"), QStringLiteral("CumulativeScanTwoColour")}));
        // The sent-fax meters are not counted.
        QCOMPARE(after.value(QStringLiteral("TotalFaxes")).toLongLong(),
                 sum({QStringLiteral("CumulativeFaxPrint"), QStringLiteral("CumulativeIFaxPrint")}));
        // The billing columns and the total-pages meters of device totals are never written.
        QCOMPARE(after.value(QStringLiteral("BillingAmountBW")).toLongLong(), 0LL);
        QCOMPARE(after.value(QStringLiteral("LastTotalPagesBw")).toLongLong(), 7LL);
        QCOMPARE(after.value(QStringLiteral("CumulativeTotalPagesColour")).toLongLong(), 8LL);
    }
}

void tst_TotalsUpdate::deviceDetails_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("matched");
    addRows([](const QByteArray &tag, const QString &engine, const QString &table) {
        QTest::newRow((tag + "/flag set").constData()) << engine << table << true;
        QTest::newRow((tag + "/flag clear").constData()) << engine << table << false;
    });
}

void tst_TotalsUpdate::deviceDetails()
{
    QFETCH(QString, engine);
    QFETCH(QString, table);
    QFETCH(bool, matched);
    QUELT_SHARED_DATABASE(tdb, engine);
    Scene s(tdb, table);
    // Each row runs with the harness flag set and clear to compare how the device details are
    // written.
    s.h.matched.set(matched);

    const QDateTime d1 = at(QStringLiteral("2024-01-10 08:00:00"));
    const QDateTime d2 = at(QStringLiteral("2024-01-11 09:30:15.250"));
    // S1 and S2 have total rows, but only S1 gets readings. S3 gets a reading but no total row.
    s.total(QStringLiteral("S1"), s.account(1));
    s.total(QStringLiteral("S2"), s.account(2));
    s.stage(QStringLiteral("S1"), s.account(1), d1,
            {{QStringLiteral("DeviceName"), QStringLiteral("Copier 1")},
             {QStringLiteral("MachineCode"), QStringLiteral("MC-1")},
             {QStringLiteral("Location"), QStringLiteral("Floor 1")}});
    // The later reading gives no Location, so its staged Location is NULL.
    s.stage(QStringLiteral("S1"), s.account(1), d2,
            {{QStringLiteral("DeviceName"), QStringLiteral("Copier 1b")},
             {QStringLiteral("MachineCode"), QStringLiteral("MC-1b")}});
    // A reading that is not accepted (no total row) leaves the device alone.
    s.stage(QStringLiteral("S3"), s.account(3), d2, {{QStringLiteral("DeviceName"), QStringLiteral("never")}});

    runStep(s.h, table);
    QCOMPARE(s.h.messages.texts, QStringList());

    const QVariantMap s1 = s.machine(QStringLiteral("S1"));
    // The device takes the date of the last accepted reading, milliseconds included, whether or
    // not the flag is set.
    QCOMPARE(s1.value(QStringLiteral("DateLastCollected")).toDateTime(), d2);
    // With the flag set, the details come from the later reading alone, so Location becomes NULL
    // rather than keeping "Floor 1".
    if (matched) {
        // The last accepted reading's details, a NULL copied as NULL.
        QCOMPARE(s1.value(QStringLiteral("DeviceName")).toString(), QStringLiteral("Copier 1b"));
        QCOMPARE(s1.value(QStringLiteral("MachineCode")).toString(), QStringLiteral("MC-1b"));
        QVERIFY(s1.value(QStringLiteral("Location")).isNull());
    } else {
        QCOMPARE(s1.value(QStringLiteral("DeviceName")).toString(), QStringLiteral("old name"));
        QCOMPARE(s1.value(QStringLiteral("MachineCode")).toString(), QStringLiteral("old code"));
        QCOMPARE(s1.value(QStringLiteral("Location")).toString(), QStringLiteral("old place"));
    }
    // S2 (a total row but no reading) and S3 (a reading but no total row) both keep their device
    // rows unchanged.
    for (const QString &serial : {QStringLiteral("S2"), QStringLiteral("S3")}) {
        const QVariantMap m = s.machine(serial);
        QVERIFY(m.value(QStringLiteral("DateLastCollected")).isNull());
        QCOMPARE(m.value(QStringLiteral("DeviceName")).toString(), QStringLiteral("old name"));
    }
}

void tst_TotalsUpdate::oneBatch_data()
{
    // The step reads the whole department's total rows when the batch names most of them, and
    // picks out the named ones otherwise: the same batch both ways.
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("otherTotals"); // total rows of the department that the batch does not name
    addRows([](const QByteArray &tag, const QString &engine, const QString &table) {
        QTest::newRow((tag + "/batch names most rows").constData()) << engine << table << 0;
        QTest::newRow((tag + "/batch names few rows").constData()) << engine << table << 40;
    });
}

void tst_TotalsUpdate::oneBatch()
{
    QFETCH(QString, engine);
    QFETCH(QString, table);
    QFETCH(int, otherTotals);
    QUELT_SHARED_DATABASE(tdb, engine);
    Scene s(tdb, table);
    // The same flag is set in emptyStaging, where no progress is expected, so the progress seen
    // here follows from the staged rows.
    s.h.host.collectionFormExists = true;

    const QDateTime d1 = at(QStringLiteral("2024-01-10 08:00:00"));
    const QDateTime d2 = at(QStringLiteral("2024-01-20 08:00:00"));
    const QDateTime d3 = at(QStringLiteral("2024-01-30 08:00:00"));
    const QString bw = QStringLiteral("CurrentReadingBW");
    s.total(QStringLiteral("S1"), s.account(1));
    s.total(QStringLiteral("S2"), s.account(2),
            {{QStringLiteral("LastReadingBW"), 9000}, {QStringLiteral("CumulativeTotalBW"), 20000}});
    // T0 to T39 are named by no reading. With 40 of them, the batch names only a few of the
    // department's rows.
    for (int i = 0; i < otherTotals; ++i)
        s.total(QStringLiteral("T%1").arg(i), s.account(100 + i), {{QStringLiteral("CumulativeTotalBW"), 5}});
    // Staged newest first: the step applies them oldest first.
    s.stage(QStringLiteral("S1"), s.account(1), d3, {{bw, 180}});
    s.stage(QStringLiteral("S1"), s.account(1), d2, {{bw, 150}});
    s.stage(QStringLiteral("S1"), s.account(1), d2, {{bw, 170}}); // same date as the one before: skipped
    s.stage(QStringLiteral("S1"), s.account(1), d1, {{bw, 100}});
    // A meter that went back, then on.
    s.stage(QStringLiteral("S2"), s.account(2), d1, {{bw, 500}});
    s.stage(QStringLiteral("S2"), s.account(2), d2, {{bw, 800}});
    // Skipped without a message: another department's row, a device without total row, a
    // serial without device row.
    s.stage(QStringLiteral("S1"), s.account(1), d2, {{bw, 999}}, s.other);
    s.stage(QStringLiteral("S3"), s.account(3), d2, {{bw, 999}});
    s.stage(QStringLiteral("S9"), s.account(9), d2, {{bw, 999}});

    runStep(s.h, table);
    QVERIFY2(s.h.messages.texts.isEmpty(), qPrintable(s.h.messages.texts.join(QLatin1Char('|'))));

    const QVariantMap s1 = s.totalRow(QStringLiteral("S1"), s.account(1));
    QCOMPARE(s1.value(QStringLiteral("LastReadingBW")).toLongLong(), 180LL);
    QCOMPARE(s1.value(QStringLiteral("CumulativeTotalBW")).toLongLong(), 180LL); // 100, +50, +30
    QCOMPARE(s1.value(QStringLiteral("DateLastCollected")).toDateTime(), d3);
    const QVariantMap s2 = s.totalRow(QStringLiteral("S2"), s.account(2));
    QCOMPARE(s2.value(QStringLiteral("LastReadingBW")).toLongLong(), 800LL);
    QCOMPARE(s2.value(QStringLiteral("CumulativeTotalBW")).toLongLong(), 20800LL); // +500 after the reset, +300
    QCOMPARE(s.machine(QStringLiteral("S1")).value(QStringLiteral("DateLastCollected")).toDateTime(), d3);
    QCOMPARE(s.machine(QStringLiteral("S2")).value(QStringLiteral("DateLastCollected")).toDateTime(), d2);
    QVERIFY(s.machine(QStringLiteral("S3")).value(QStringLiteral("DateLastCollected")).isNull());
    // No totals row is created for a skipped reading.
    QCOMPARE(s.rows.count(s.table), 2LL + otherTotals);
    // The unnamed rows keep their seeded 5 and their NULL date.
    QCOMPARE(s.rows.count(QStringLiteral("%1 WHERE CumulativeTotalBW = 5 AND DateLastCollected IS NULL").arg(s.table)),
             qlonglong(otherTotals));
    // The staged rows stay.
    QCOMPARE(s.rows.count(stagingOf(table)), 9LL);

    // The bar runs over every staged row, accepted or not, and window messages run between rows.
    QCOMPARE(s.h.host.progress.ranges, (QList<QPair<int, int>>{{0, 8}}));
    QCOMPARE(s.h.host.progress.positions, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    QVERIFY(s.h.host.eventsRun >= 9);
}

void tst_TotalsUpdate::emptyStaging_data()
{
    // Uses the same engine and table rows as everyMeterAndDerivedColumn.
    everyMeterAndDerivedColumn_data();
}

void tst_TotalsUpdate::emptyStaging()
{
    QFETCH(QString, engine);
    QFETCH(QString, table);
    QUELT_SHARED_DATABASE(tdb, engine);
    Scene s(tdb, table);
    s.h.host.collectionFormExists = true;
    s.total(QStringLiteral("S1"), s.account(1), {{QStringLiteral("CumulativeTotalBW"), 5}});

    runStep(s.h, table);

    QCOMPARE(s.h.messages.texts, QStringList());
    // With no staged rows, no progress range or position is reported, even with the collection
    // form present.
    QVERIFY(s.h.host.progress.ranges.isEmpty());
    QVERIFY(s.h.host.progress.positions.isEmpty());
    QCOMPARE(s.totalRow(QStringLiteral("S1"), s.account(1)).value(QStringLiteral("CumulativeTotalBW")).toLongLong(),
             5LL);
    // The updating state is still switched on and off, but the device table is not told anything
    // because no reading was applied.
    QCOMPARE(s.h.host.calls, QStringList({QStringLiteral("UpdatingTotals on"), QStringLiteral("UpdatingTotals off")}));
}

void tst_TotalsUpdate::failureKeepsEarlierRows_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantMap>("badStaged"); // what the second staged row gets
    QTest::addColumn<QVariantMap>("badTotal"); // what its total row gets
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("notesTotals"); // the failure comes after the total row's columns are noted

    // A null QVariant typed as Int, so the column is stored as NULL.
    const QVariant null = QVariant(QMetaType(QMetaType::Int));
    addRows([&](const QByteArray &tag, const QString &engine, const QString &table) {
        auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow((tag + '/' + name).constData()) << engine << table;
        };
        // The step names in these rows place each failure: reading the key at Step1, reading
        // counters at Step2, folding a meter at Step3, and computing a derived column at Step4.
        row("NULL department") << QVariantMap{{QStringLiteral("DepartmentID"), null}} << QVariantMap()
                               << QStringLiteral("DepartmentID is NULL and cannot be read as an integer")
                               << QStringLiteral("Step1") << false;
        row("NULL staged counter") << QVariantMap{{QStringLiteral("PrintsBW"), null}} << QVariantMap()
                                   << QStringLiteral("PrintsBW is NULL and cannot be read as an integer")
                                   << QStringLiteral("Step2") << false;
        row("NULL total counter") << QVariantMap() << QVariantMap{{QStringLiteral("LastScanBW"), null}}
                                  << QStringLiteral("LastScanBW is NULL and cannot be read as an integer")
                                  << QStringLiteral("Step2") << false;
        row("NULL billed total") << QVariantMap() << QVariantMap{{QStringLiteral("TotalBilledForColour"), null}}
                                 << QStringLiteral("TotalBilledForColour is NULL and cannot be read as an integer")
                                 << QStringLiteral("Step2") << false;
        // The staged CopiesBW reading of INT_MAX lands on a total of 1: 1 + INT_MAX = 2147483648.
        row("counter out of range")
            << QVariantMap{{QStringLiteral("CopiesBW"), INT_MAX}}
            << QVariantMap{{QStringLiteral("CumulativeCopiesBW"), 1}}
            << QStringLiteral("CumulativeCopiesBW would be 2147483648, outside the range of a 32-bit integer")
            << QStringLiteral("Step3") << false;
        // The staged BW reading of 200 equals LastReadingBW, so BW stays at INT_MAX - 5. Colour
        // gains 10, and the sum CumulativeTotal reaches INT_MAX + 5 = 2147483652.
        row("derived column out of range")
            << QVariantMap{{QStringLiteral("CurrentReadingColour"), 10}}
            << QVariantMap{{QStringLiteral("CumulativeTotalBW"), INT_MAX - 5}, {QStringLiteral("LastReadingBW"), 200}}
            << QStringLiteral("CumulativeTotal would be 2147483652, outside the range of a 32-bit integer")
            << QStringLiteral("Step4") << true;
    });
}

void tst_TotalsUpdate::failureKeepsEarlierRows()
{
    QFETCH(QString, engine);
    QFETCH(QString, table);
    QFETCH(QVariantMap, badStaged);
    QFETCH(QVariantMap, badTotal);
    QFETCH(QString, message);
    QFETCH(QString, step);
    QFETCH(bool, notesTotals);
    QUELT_SHARED_DATABASE(tdb, engine);
    Scene s(tdb, table);
    // With the flag set, S1's reading writes the device details, leaving Location as the last
    // noted column.
    s.h.matched.set(true);

    const QString bw = QStringLiteral("CurrentReadingBW");
    const QDateTime d1 = at(QStringLiteral("2024-01-10 08:00:00"));
    const QDateTime d2 = at(QStringLiteral("2024-01-20 08:00:00"));
    const QDateTime d3 = at(QStringLiteral("2024-01-30 08:00:00"));
    s.total(QStringLiteral("S1"), s.account(1));
    s.total(QStringLiteral("S2"), s.account(2), badTotal);
    s.total(QStringLiteral("S3"), s.account(3));
    s.stage(QStringLiteral("S1"), s.account(1), d1, {{bw, 100}});
    // The middle reading starts from a BW reading of 200, and the case's bad values are laid over
    // it.
    QVariantMap second{{bw, 200}};
    second.insert(badStaged);
    s.stage(QStringLiteral("S2"), s.account(2), d2, second);
    s.stage(QStringLiteral("S3"), s.account(3), d3, {{bw, 300}});

    runStep(s.h, table);

    // Noted so far: the device row of the first reading ("Location", the flag being set), or the
    // total row's noted column when the failure comes while that row is written.
    const QString noted = notesTotals && s.clicks ? QStringLiteral("LastCopiesTwoColour") : QStringLiteral("Location");
    QCOMPARE(s.h.messages.texts, QStringList{s.failure(message, QStringLiteral("S2"), s.account(2), step, noted)});
    // The single message is recorded with false, so it is not shown while totals are marked as
    // updating.
    QCOMPARE(s.h.messages.updatingTotalsWhileShown, QList<bool>{false});
    // The device table is told once, because S1's device row was written before the failure.
    QCOMPARE(s.h.host.calls,
             QStringList({QStringLiteral("UpdatingTotals on"), QStringLiteral("machinesWritten"),
                          QStringLiteral("UpdatingTotals off")}));

    // The first reading stays applied; the failing one and the one after it are not.
    QCOMPARE(s.totalRow(QStringLiteral("S1"), s.account(1)).value(QStringLiteral("CumulativeTotalBW")).toLongLong(),
             100LL);
    QCOMPARE(s.machine(QStringLiteral("S1")).value(QStringLiteral("DateLastCollected")).toDateTime(), d1);
    // Processing stops at S2, so S3's otherwise valid, later reading is never applied either.
    for (int i : {2, 3}) {
        const QString serial = QStringLiteral("S%1").arg(i);
        QVERIFY(s.totalRow(serial, s.account(i)).value(QStringLiteral("DateLastCollected")).isNull());
        QVERIFY(s.machine(serial).value(QStringLiteral("DateLastCollected")).isNull());
    }
    QCOMPARE(s.totalRow(QStringLiteral("S3"), s.account(3)).value(QStringLiteral("CumulativeTotalBW")).toLongLong(),
             0LL);
}

void tst_TotalsUpdate::refusedWriteKeepsEarlierRows_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("refused"); // the table whose row of S2 the database refuses to update
    addRows([](const QByteArray &tag, const QString &engine, const QString &table) {
        // Each table gets two rows: one refusing the update of S2's total row, and one refusing
        // S2's device row.
        QTest::newRow((tag + "/total row").constData()) << engine << table << table;
        QTest::newRow((tag + "/device row").constData()) << engine << table << QStringLiteral("Machines");
    });
}

void tst_TotalsUpdate::refusedWriteKeepsEarlierRows()
{
    QFETCH(QString, engine);
    QFETCH(QString, table);
    QFETCH(QString, refused);
    QUELT_SHARED_DATABASE(tdb, engine);
    Scene s(tdb, table);

    // Only updates whose new row is S2's are refused; S1 and S3 can be written.
    s.refuseUpdates(refused, QStringLiteral("NEW.SerialNumber = 'S2'"));

    const QString bw = QStringLiteral("CurrentReadingBW");
    const QDateTime d1 = at(QStringLiteral("2024-01-10 08:00:00"));
    const QDateTime d2 = at(QStringLiteral("2024-01-20 08:00:00"));
    const QDateTime d3 = at(QStringLiteral("2024-01-30 08:00:00"));
    // Device S_i gets the reading 100 * i at d_i, so the rows are applied S1, S2, S3.
    for (int i : {1, 2, 3}) {
        s.total(QStringLiteral("S%1").arg(i), s.account(i));
        s.stage(QStringLiteral("S%1").arg(i), s.account(i), QList<QDateTime>{d1, d2, d3}[i - 1], {{bw, 100 * i}});
    }

    runStep(s.h, table);

    const bool deviceRefused = refused == QLatin1String("Machines");
    QCOMPARE(s.h.messages.texts.size(), 1);
    const QString text = s.h.messages.texts.first();
    QVERIFY2(text.startsWith(QStringLiteral("Error in dmADOQuelt.%1.\n").arg(operationOf(table))), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("refused by the test")), qPrintable(text));
    // The flag is clear: the noted column is the total row's, which only the per-account step notes.
    const QString noted = s.clicks ? QStringLiteral("LastCopiesTwoColour") : QString();
    // Step4 is the total row write and Step5 the device row write, which comes after it.
    const QString tail
        = QStringLiteral("\nS2 %1 %2 %3")
              .arg(s.account(2), deviceRefused ? QStringLiteral("Step5") : QStringLiteral("Step4"), noted);
    QVERIFY2(text.endsWith(tail), qPrintable(text));

    // Everything before the refused row stays; when the device row is refused, the reading's
    // total row was already written and stays too.
    QCOMPARE(s.totalRow(QStringLiteral("S1"), s.account(1)).value(QStringLiteral("CumulativeTotalBW")).toLongLong(),
             100LL);
    QCOMPARE(s.machine(QStringLiteral("S1")).value(QStringLiteral("DateLastCollected")).toDateTime(), d1);
    // When the device row is refused, S2's total row already holds 200 and keeps it. When the
    // total row is refused, it stays at 0.
    QCOMPARE(s.totalRow(QStringLiteral("S2"), s.account(2)).value(QStringLiteral("CumulativeTotalBW")).toLongLong(),
             deviceRefused ? 200LL : 0LL);
    QVERIFY(s.machine(QStringLiteral("S2")).value(QStringLiteral("DateLastCollected")).isNull());
    QCOMPARE(s.totalRow(QStringLiteral("S3"), s.account(3)).value(QStringLiteral("CumulativeTotalBW")).toLongLong(),
             0LL);
    QVERIFY(s.machine(QStringLiteral("S3")).value(QStringLiteral("DateLastCollected")).isNull());
}

// Two readings of one device (and account code) in one batch, the database refusing only the
// value of the second: the first is stored and the failure names the second.
void tst_TotalsUpdate::refusedSecondFoldKeepsFirst_data()
{
    refusedWriteKeepsEarlierRows_data();
}

// Both readings share one key, so the first is folded and written before the second one's write is
// refused.
void tst_TotalsUpdate::refusedSecondFoldKeepsFirst()
{
    QFETCH(QString, engine);
    QFETCH(QString, table);
    QFETCH(QString, refused);
    QUELT_SHARED_DATABASE(tdb, engine);
    Scene s(tdb, table);
    // The trigger refuses any update whose new date is on or after a cutoff between d1 and d2, so
    // only the write of the second reading fails.
    s.refuseUpdates(refused, QStringLiteral("NEW.DateLastCollected >= '2024-01-15'"));

    const QString bw = QStringLiteral("CurrentReadingBW");
    const QDateTime d1 = at(QStringLiteral("2024-01-10 08:00:00"));
    const QDateTime d2 = at(QStringLiteral("2024-01-20 08:00:00"));
    s.total(QStringLiteral("S1"), s.account(1));
    s.stage(QStringLiteral("S1"), s.account(1), d1, {{bw, 100}});
    s.stage(QStringLiteral("S1"), s.account(1), d2, {{bw, 250}});

    runStep(s.h, table);

    const bool deviceRefused = refused == QLatin1String("Machines");
    QCOMPARE(s.h.messages.texts.size(), 1);
    const QString text = s.h.messages.texts.first();
    QVERIFY2(text.contains(QLatin1String("refused by the test")), qPrintable(text));
    const QString noted = s.clicks ? QStringLiteral("LastCopiesTwoColour") : QString();
    const QString tail
        = QStringLiteral("\nS1 %1 %2 %3")
              .arg(s.account(1), deviceRefused ? QStringLiteral("Step5") : QStringLiteral("Step4"), noted);
    QVERIFY2(text.endsWith(tail), qPrintable(text));

    const QVariantMap total = s.totalRow(QStringLiteral("S1"), s.account(1));
    // If the total row is refused, it keeps the first fold: 100 at d1. If the device row is
    // refused, the total already holds 100 + 150 = 250 at d2.
    QCOMPARE(total.value(QStringLiteral("CumulativeTotalBW")).toLongLong(), deviceRefused ? 250LL : 100LL);
    QCOMPARE(total.value(QStringLiteral("DateLastCollected")).toDateTime(), deviceRefused ? d2 : d1);
    // The device keeps d1 either way. Its second write is refused, or never reached when the total
    // write fails first.
    QCOMPARE(s.machine(QStringLiteral("S1")).value(QStringLiteral("DateLastCollected")).toDateTime(), d1);
}

// PostgreSQL writes the rows through a temporary table. Where the user may make none, the rows
// are written one by one instead, and the step succeeds.
void tst_TotalsUpdate::writtenWithoutTemporaryTables_data()
{
    // Runs only on PostgreSQL, so the rows name just the table.
    QTest::addColumn<QString>("table");
    QTest::newRow("Clicks") << QStringLiteral("Clicks");
    QTest::newRow("MachineClicks") << QStringLiteral("MachineClicks");
}

void tst_TotalsUpdate::writtenWithoutTemporaryTables()
{
    QFETCH(QString, table);
    QUELT_TEST_DATABASE(tdb, QStringLiteral("QPSQL")); // a fresh connection: no temporary table made yet
    Scene s(tdb, table);
    s.rows.exec(
        QStringLiteral("DO $$ BEGIN EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC, CURRENT_USER', "
                       "current_database()); END $$"));
    // Checks on the same connection that temporary tables are now refused before the step runs.
    QSqlQuery probe(tdb.db());
    QVERIFY(!probe.exec(QStringLiteral("CREATE TEMPORARY TABLE probe (x INTEGER)")));

    const QDateTime date = at(QStringLiteral("2024-01-10 08:00:00"));
    // Two devices with readings on the same date, so the step has more than one row to write.
    for (int i : {1, 2}) {
        s.total(QStringLiteral("S%1").arg(i), s.account(i));
        s.stage(QStringLiteral("S%1").arg(i), s.account(i), date, {{QStringLiteral("CurrentReadingBW"), 100 * i}});
    }

    runStep(s.h, table);

    // Success means no message at all and both readings stored, 100 and 200, with their device
    // dates.
    QVERIFY2(s.h.messages.texts.isEmpty(), qPrintable(s.h.messages.texts.join(QLatin1Char('|'))));
    for (int i : {1, 2}) {
        QCOMPARE(s.totalRow(QStringLiteral("S%1").arg(i), s.account(i))
                     .value(QStringLiteral("CumulativeTotalBW"))
                     .toLongLong(),
                 100LL * i);
        QCOMPARE(s.machine(QStringLiteral("S%1").arg(i)).value(QStringLiteral("DateLastCollected")).toDateTime(), date);
    }
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_TotalsUpdate)
#include "tst_totalsupdate.moc"

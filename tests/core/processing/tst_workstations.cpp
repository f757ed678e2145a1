// Two workstations on one database, on SQLite and PostgreSQL: a totals step or Mark As Billed
// meets a second one, running on another connection, between its read and its write. Every
// page counted must end up billed once (with a history row for exactly what was marked) or
// still to bill, whichever operation comes second. Two process runs that register the same new
// key at once both go through. On PostgreSQL a totals step holds its department only, and the
// administrator tool (a process of its own) waits for it.
#include "ProcessingFixture.h"

#include "core/db/DatabaseConnection.h"
#include "core/db/DbError.h"
#include "core/db/DepartmentLock.h"
#include "core/db/Transaction.h"
#include "core/processing/BillingRun.h"
#include "core/processing/ProcessingRun.h"
#include "support/OtherWorkstation.h"
#include "support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace quelt;
using namespace quelt::test;

namespace {

enum class Operation {
    Totals,
    Billing,
    Process
};

void perform(Operation operation, Harness &h)
{
    if (operation == Operation::Totals)
        ProcessingRun(h.services).UpdateTotals();
    else if (operation == Operation::Process)
        ProcessingRun(h.services).Process();
    else
        BillingRun(h.services.db, h.host, h.messages).MarkAsBilled();
}

// The other workstation's part: one operation on its own connection.
OtherWorkstation::Work running(Operation operation, int department, QStringList *messages, int runKey = TestRunKey)
{
    return [operation, department, messages, runKey](QSqlDatabase db) {
        Harness h(db);
        h.host.department = department;
        h.services.runKey = runKey;
        perform(operation, h);
        *messages = h.messages.texts;
    };
}

const QStringList Accounts{QStringLiteral("A1"), QStringLiteral("A2")};

// A department with two accounts on one device S1, each with 1,000 + 100 pages counted and none
// billed, and a staged reading that adds 500 + 50. Charges of 1 make the billed amounts page counts.
int seedDepartment(Rows &rows, const QString &name)
{
    const int department = rows.addDepartment(name);
    rows.addMachine(department, QStringLiteral("S1"),
                    {{QStringLiteral("ClickChargeBW"), QStringLiteral("1")},
                     {QStringLiteral("ClickChargeColour"), QStringLiteral("1")}});
    for (const QString &account : Accounts) {
        const QVariantMap key{{QStringLiteral("DepartmentID"), department},
                              {QStringLiteral("SerialNumber"), QStringLiteral("S1")},
                              {QStringLiteral("AccountCode"), account}};
        QVariantMap total = key;
        total.insert({{QStringLiteral("LastReadingBW"), 1000},
                      {QStringLiteral("CumulativeTotalBW"), 1000},
                      {QStringLiteral("BillingAmountBW"), 1000},
                      {QStringLiteral("LastReadingColour"), 100},
                      {QStringLiteral("CumulativeTotalColour"), 100},
                      {QStringLiteral("BillingAmountColour"), 100},
                      {QStringLiteral("CumulativeTotal"), 1100},
                      {QStringLiteral("DateLastCollected"), at(QStringLiteral("2024-01-01 08:00:00"))}});
        rows.insert(QStringLiteral("Clicks"), total);
        QVariantMap staged = key;
        staged.insert({{QStringLiteral("CurrentReadingBW"), 1500},
                       {QStringLiteral("CurrentReadingColour"), 150},
                       {QStringLiteral("ReadingDate"), at(QStringLiteral("2024-02-01 08:00:00"))}});
        rows.insert(QStringLiteral("InputData"), staged);
    }
    return department;
}

} // namespace

Q_DECLARE_METATYPE(Operation)

class tst_Workstations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase() { releaseSharedDatabases(); }
    void everyPageBilledOnce_data();
    void everyPageBilledOnce();
    void twoRunsRegisterTheSameKey_data();
    void twoRunsRegisterTheSameKey();
    void aFoldLocksItsDepartmentOnly();
    void administratorResetWaitsForTheFold();
    void aLockWaitThatRunsOutIsToldInWords();
};

void tst_Workstations::everyPageBilledOnce_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<Operation>("first"); // reaches its write while ...
    QTest::addColumn<Operation>("second"); // ... this one starts on the other workstation
    QTest::addColumn<int>("billedBW"); // per total row at the end
    QTest::addColumn<int>("collectedBW");

    for (const auto &[tag, engine] : {std::pair("sqlite", "QSQLITE"), std::pair("postgresql", "QPSQL")}) {
        const QByteArray t(tag);
        // The billing comes second and bills the collection's pages too.
        QTest::newRow(t + "/billing during a totals run")
            << engine << Operation::Totals << Operation::Billing << 1500 << 1500;
        // The collection's pages come second and stay to bill.
        QTest::newRow(t + "/totals during a billing")
            << engine << Operation::Billing << Operation::Totals << 1000 << 1500;
        // The second billing finds nothing left.
        QTest::newRow(t + "/two billings at once")
            << engine << Operation::Billing << Operation::Billing << 1000 << 1000;
    }
}

void tst_Workstations::everyPageBilledOnce()
{
    QFETCH(QString, engine);
    QFETCH(Operation, first);
    QFETCH(Operation, second);
    QFETCH(int, billedBW);
    QFETCH(int, collectedBW);
    QUELT_SHARED_DATABASE(tdb, engine);

    Rows rows(tdb.db());
    const int department = seedDepartment(rows, QStringLiteral("D1"));

    Harness h(tdb.db());
    h.host.department = department;
    QStringList otherMessages; // the error boxes it showed, read after join()
    OtherWorkstation other(tdb.connectionName(), running(second, department, &otherMessages));
    bool met = false;
    h.host.onBeforeWriting = [&] {
        if (met)
            return;
        met = true;
        other.start();
        QVERIFY2(other.waitUntilBlockedOrDone(tdb.db()), "the other workstation neither waited nor ended");
    };
    perform(first, h);
    other.join();
    QVERIFY(met);
    QCOMPARE(other.failure, QString());
    QCOMPARE(h.messages.texts, QStringList());
    QCOMPARE(otherMessages, QStringList());

    for (const QString &account : Accounts) {
        const QVariantMap c
            = rows.one(QStringLiteral("SELECT * FROM Clicks WHERE AccountCode = :a"), {{QStringLiteral("a"), account}});
        const QList<QVariantMap> history = rows.select(
            QStringLiteral("SELECT * FROM BillingHistory WHERE AccountCode = :a"), {{QStringLiteral("a"), account}});
        double historyBW = 0, historyColour = 0;
        for (const QVariantMap &b : history) {
            historyBW += b.value(QStringLiteral("AmountBilledForBW")).toString().toDouble();
            historyColour += b.value(QStringLiteral("AmountBilledForColour")).toString().toDouble();
        }
        const auto value = [&](const char *column) { return c.value(QLatin1String(column)).toLongLong(); };
        QCOMPARE(value("CumulativeTotalBW"), collectedBW);
        QCOMPARE(value("CumulativeTotalColour"), collectedBW / 10);
        QCOMPARE(value("TotalBilledForBW"), billedBW);
        QCOMPARE(value("TotalBilledForColour"), billedBW / 10);
        // Counted = billed + still to bill, and the history holds exactly what was marked billed.
        QCOMPARE(value("CumulativeTotalBW"), value("TotalBilledForBW") + value("BillingAmountBW"));
        QCOMPARE(value("CumulativeTotalColour"), value("TotalBilledForColour") + value("BillingAmountColour"));
        QCOMPARE(value("CumulativeTotal"),
                 value("TotalBilledFor") + value("BillingAmountBW") + value("BillingAmountColour"));
        QCOMPARE(history.size(), 1);
        QCOMPARE(historyBW, double(value("TotalBilledForBW")));
        QCOMPARE(historyColour, double(value("TotalBilledForColour")));
    }
}

void tst_Workstations::twoRunsRegisterTheSameKey_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("table"); // the one key that is new: the first run has inserted it and not committed yet
    for (const auto &[tag, engine] : {std::pair("sqlite", "QSQLITE"), std::pair("postgresql", "QPSQL")}) {
        for (const char *table : {"Machines", "AccountCodes", "Clicks", "MachineClicks"})
            QTest::newRow(QByteArray(tag) + "/" + table) << engine << table;
    }
}

void tst_Workstations::twoRunsRegisterTheSameKey()
{
    QFETCH(QString, engine);
    QFETCH(QString, table);
    QUELT_SHARED_DATABASE(tdb, engine);

    // Both runs staged a reading of device N1 and account C1 (per account and per device); every
    // key before the table's is registered already, so the runs meet at that table's insert.
    Rows rows(tdb.db());
    const int department = rows.addDepartment(QStringLiteral("D1"));
    const QStringList order{QStringLiteral("Machines"), QStringLiteral("AccountCodes"), QStringLiteral("Clicks"),
                            QStringLiteral("MachineClicks")};
    const QVariantMap device{{QStringLiteral("DepartmentID"), department},
                             {QStringLiteral("SerialNumber"), QStringLiteral("N1")}};
    QVariantMap account = device;
    account.insert(QStringLiteral("AccountCode"), QStringLiteral("C1"));
    const int known = int(order.indexOf(table));
    if (known > 0)
        rows.addMachine(department, QStringLiteral("N1"));
    if (known > 1)
        rows.insert(
            QStringLiteral("AccountCodes"),
            {{QStringLiteral("DepartmentID"), department}, {QStringLiteral("AccountCode"), QStringLiteral("C1")}});
    if (known > 2)
        rows.insert(QStringLiteral("Clicks"), account);
    const int otherRun = TestRunKey + 1;
    for (int run : {TestRunKey, otherRun}) {
        QVariantMap staged = account;
        staged.insert(QStringLiteral("RunKey"), run);
        rows.insert(QStringLiteral("InputData"), staged);
        QVariantMap stagedDevice = device;
        stagedDevice.insert(QStringLiteral("RunKey"), run);
        rows.insert(QStringLiteral("MachineInputData"), stagedDevice);
    }

    Harness h(tdb.db());
    h.host.department = department;
    QStringList otherMessages;
    OtherWorkstation other(tdb.connectionName(), running(Operation::Process, department, &otherMessages, otherRun));
    bool met = false;
    h.host.onReopen = [&](const QString &reopened) {
        if (met || reopened != table)
            return;
        met = true;
        other.start();
        QVERIFY2(other.waitUntilBlockedOrDone(tdb.db()), "the other workstation neither waited nor ended");
    };
    perform(Operation::Process, h);
    other.join();
    QVERIFY(met);
    QCOMPARE(other.failure, QString());
    QCOMPARE(h.messages.texts, QStringList());
    QCOMPARE(otherMessages, QStringList());
    for (const QString &registered : order)
        QCOMPARE(rows.count(registered), 1LL);
}

// PostgreSQL: a totals step holds its department, not the tables: another workstation bills
// another department while the fold of the first waits to write.
void tst_Workstations::aFoldLocksItsDepartmentOnly()
{
    QUELT_SHARED_DATABASE(tdb, QStringLiteral("QPSQL"));
    Rows rows(tdb.db());
    const int folded = seedDepartment(rows, QStringLiteral("D1"));
    const int billed = seedDepartment(rows, QStringLiteral("D2"));

    Harness h(tdb.db());
    h.host.department = folded;
    QStringList otherMessages;
    OtherWorkstation other(tdb.connectionName(), running(Operation::Billing, billed, &otherMessages));
    bool started = false;
    bool billedFirst = false;
    h.host.onBeforeWriting = [&] {
        if (started)
            return;
        started = true;
        other.start();
        QVERIFY(other.waitUntilBlockedOrDone(tdb.db()));
        billedFirst = other.done();
    };
    ProcessingRun(h.services).UpdateTotals();
    other.join();
    QVERIFY2(billedFirst, "the billing of another department waited for the totals step");
    QCOMPARE(other.failure, QString());
    QCOMPARE(otherMessages, QStringList());
    QCOMPARE(h.messages.texts, QStringList());
    QCOMPARE(rows.count(QStringLiteral("BillingHistory WHERE DepartmentID = %1").arg(billed)), 2LL);
    QCOMPARE(rows.count(QStringLiteral("Clicks WHERE CumulativeTotalBW = 1500 AND DepartmentID = %1").arg(folded)),
             2LL);
}

// Two processes on PostgreSQL: the administrator tool resets the device while a totals step of
// its department is between its read and its write. The reset waits for the step and comes
// second, so it is not undone by the totals that the step read before it.
void tst_Workstations::administratorResetWaitsForTheFold()
{
    QUELT_SHARED_DATABASE(tdb, QStringLiteral("QPSQL"));
    Rows rows(tdb.db());
    const int department = seedDepartment(rows, QStringLiteral("D1"));
    QTemporaryDir toolFolder;
    QVERIFY(!tdb.writeIni(toolFolder.path()).isEmpty());

    Harness h(tdb.db());
    h.host.department = department;
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bool started = false;
    bool toolWaited = false;
    h.host.onBeforeWriting = [&] {
        if (started)
            return;
        started = true;
        tool.start(QStringLiteral(QUELT_RESET_MACHINE), {toolFolder.path()});
        QVERIFY(tool.waitForStarted());
        // Until the tool waits for a lock, or has ended without waiting (the fault).
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && !toolWaited && !tool.waitForFinished(0))
            toolWaited = rows.count(QStringLiteral("pg_locks WHERE locktype = 'advisory' AND NOT granted")) > 0;
    };
    ProcessingRun(h.services).UpdateTotals();
    QVERIFY(tool.state() == QProcess::NotRunning || tool.waitForFinished(60000));
    QVERIFY2(toolWaited, "the reset did not wait for the totals step");
    QCOMPARE(tool.exitCode(), 0);
    QCOMPARE(h.messages.texts, QStringList());
    // The reset came last: every total of the device is zero, none was written back.
    QCOMPARE(rows.count(QStringLiteral("Clicks WHERE DepartmentID = %1").arg(department)), 2LL);
    QCOMPARE(rows.count(QStringLiteral(
                 "Clicks WHERE CumulativeTotal = 0 AND LastReadingBW = 0 AND DateLastCollected IS NULL")),
             2LL);
}

// PostgreSQL: a writer waits for another workstation's lock no longer than the lock time-out,
// and then says so in words.
void tst_Workstations::aLockWaitThatRunsOutIsToldInWords()
{
    QUELT_SHARED_DATABASE(tdb, QStringLiteral("QPSQL"));
    QSqlDatabase db = tdb.db();
    db::DatabaseConnection::configureOpened(db);
    QSqlQuery show(db);
    QVERIFY(show.exec(QStringLiteral("SHOW lock_timeout")) && show.next());
    QCOMPARE(show.value(0).toString(), QStringLiteral("30s"));
    while (show.next()) {}

    Rows rows(db);
    const int department = seedDepartment(rows, QStringLiteral("D1"));
    QStringList otherMessages;
    OtherWorkstation other(tdb.connectionName(), [&](QSqlDatabase otherDb) {
        QSqlQuery shorter(otherDb);
        shorter.exec(QStringLiteral("SET lock_timeout = 100")); // the test's own wait, not 30 s
        running(Operation::Billing, department, &otherMessages)(otherDb);
    });
    {
        db::Transaction holding(db, db::Transaction::Intent::Writes);
        db::DepartmentLock::take(db, department);
        other.start();
        other.join();
    }
    QCOMPARE(other.failure, QString());
    QCOMPARE(otherMessages.size(), 1);
    QVERIFY2(otherMessages.first().contains(db::lockWaitRanOutText()), qPrintable(otherMessages.first()));
    QVERIFY2(!otherMessages.first().contains(QStringLiteral("lock timeout")), qPrintable(otherMessages.first()));
    QCOMPARE(rows.count(QStringLiteral("BillingHistory")), 0LL);
}

QTEST_GUILESS_MAIN(tst_Workstations)
#include "tst_workstations.moc"

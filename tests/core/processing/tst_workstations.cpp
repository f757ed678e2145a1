// Two workstations on one database, on SQLite and PostgreSQL: a totals step or Mark As Billed
// meets a second one, running on another connection, between its read and its write. Every
// page counted must end up billed once (with a history row for exactly what was marked) or
// still to bill, whichever operation comes second. Two process runs that register the same new
// key at once both go through.
#include "ProcessingFixture.h"

#include "core/db/DatabaseConnection.h"
#include "core/processing/BillingRun.h"
#include "core/processing/ProcessingRun.h"
#include "support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <thread>

using namespace quelt;
using namespace quelt::test;

namespace {

enum class Operation { Totals, Billing, Process };

void perform(Operation operation, Harness &h)
{
    if (operation == Operation::Totals)
        ProcessingRun(h.services).UpdateTotals();
    else if (operation == Operation::Process)
        ProcessingRun(h.services).Process();
    else
        BillingRun(h.services.db, h.host, h.messages).MarkAsBilled();
}

// The other workstation: its own connection to the same database, on its own thread (a
// connection belongs to the thread that opened it), running one operation.
class OtherWorkstation
{
public:
    OtherWorkstation(QString mainConnection, int department, Operation operation, int runKey = TestRunKey)
        : m_mainConnection(std::move(mainConnection))
        , m_department(department)
        , m_operation(operation)
        , m_runKey(runKey)
    {
    }
    ~OtherWorkstation() { join(); }

    void start()
    {
        m_thread = std::thread([this] { run(); });
    }

    // Returns once the operation waits for a lock that the main connection holds, or has ended;
    // false when neither happened within 30 s.
    bool waitUntilBlockedOrDone(QSqlDatabase observer)
    {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (m_done || m_busy || waitsOnServerLock(observer))
                return true;
            QThread::yieldCurrentThread();
        }
        return false;
    }

    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    bool busyOnce() const { return m_busy; }
    QStringList messages; // the error boxes it showed, read after join()
    QString failure;

private:
    bool waitsOnServerLock(QSqlDatabase observer) const
    {
        const int pid = m_pid;
        if (pid == 0)
            return false;
        QSqlQuery q(observer);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = :pid AND NOT granted"));
        q.bindValue(QStringLiteral(":pid"), pid);
        return q.exec() && q.next() && q.value(0).toInt() > 0;
    }

    // SQLite calls this while another connection holds the write lock; it retries, as the busy
    // timeout of the programs does, and tells the test that the operation waits.
    static int onBusy(void *self, int)
    {
        static_cast<OtherWorkstation *>(self)->m_busy = true;
        sqlite3_sleep(1);
        return 1;
    }

    void run()
    {
        const QString name = QStringLiteral("other-workstation");
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(m_mainConnection, name);
            if (db.open()) {
                // Watched from its first statement on: any of them may wait for the main connection.
                if (db.driverName() == QLatin1String("QSQLITE")) {
                    sqlite3 *handle = *static_cast<sqlite3 *const *>(db.driver()->handle().constData());
                    sqlite3_busy_handler(handle, &OtherWorkstation::onBusy, this);
                } else {
                    QSqlQuery q(db);
                    if (q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next())
                        m_pid = q.value(0).toInt();
                }
                db::DatabaseConnection::configureOpened(db);
                Harness h(db);
                h.host.department = m_department;
                h.services.runKey = m_runKey;
                perform(m_operation, h);
                messages = h.messages.texts;
            } else {
                failure = QStringLiteral("cannot open the second connection");
            }
        }
        db::DatabaseConnection::close(name);
        m_done = true;
    }

    QString m_mainConnection;
    int m_department;
    Operation m_operation;
    int m_runKey;
    std::thread m_thread;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_busy{false};
    std::atomic<int> m_pid{0};
};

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
};

void tst_Workstations::everyPageBilledOnce_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<Operation>("first");  // reaches its write while ...
    QTest::addColumn<Operation>("second"); // ... this one starts on the other workstation
    QTest::addColumn<int>("billedBW");     // per total row at the end
    QTest::addColumn<int>("collectedBW");

    for (const auto &[tag, engine] : {std::pair("sqlite", "QSQLITE"), std::pair("postgresql", "QPSQL")}) {
        const QByteArray t(tag);
        // The billing comes second and bills the collection's pages too.
        QTest::newRow(t + "/billing during a totals run") << engine << Operation::Totals << Operation::Billing << 1500 << 1500;
        // The collection's pages come second and stay to bill.
        QTest::newRow(t + "/totals during a billing") << engine << Operation::Billing << Operation::Totals << 1000 << 1500;
        // The second billing finds nothing left.
        QTest::newRow(t + "/two billings at once") << engine << Operation::Billing << Operation::Billing << 1000 << 1000;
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

    // Two accounts on one device, each with 1,000 + 100 pages counted and none billed, and a
    // staged reading that adds 500 + 50. Charges of 1 make the billed amounts page counts.
    Rows rows(tdb.db());
    const int department = rows.addDepartment(QStringLiteral("D1"));
    rows.addMachine(department, QStringLiteral("S1"),
                    {{QStringLiteral("ClickChargeBW"), QStringLiteral("1")}, {QStringLiteral("ClickChargeColour"), QStringLiteral("1")}});
    const QStringList accounts{QStringLiteral("A1"), QStringLiteral("A2")};
    for (const QString &account : accounts) {
        const QVariantMap key{{QStringLiteral("DepartmentID"), department}, {QStringLiteral("SerialNumber"), QStringLiteral("S1")},
                              {QStringLiteral("AccountCode"), account}};
        QVariantMap total = key;
        total.insert({{QStringLiteral("LastReadingBW"), 1000}, {QStringLiteral("CumulativeTotalBW"), 1000},
                      {QStringLiteral("BillingAmountBW"), 1000}, {QStringLiteral("LastReadingColour"), 100},
                      {QStringLiteral("CumulativeTotalColour"), 100}, {QStringLiteral("BillingAmountColour"), 100},
                      {QStringLiteral("CumulativeTotal"), 1100}, {QStringLiteral("DateLastCollected"), at(QStringLiteral("2024-01-01 08:00:00"))}});
        rows.insert(QStringLiteral("Clicks"), total);
        QVariantMap staged = key;
        staged.insert({{QStringLiteral("CurrentReadingBW"), 1500}, {QStringLiteral("CurrentReadingColour"), 150},
                       {QStringLiteral("ReadingDate"), at(QStringLiteral("2024-02-01 08:00:00"))}});
        rows.insert(QStringLiteral("InputData"), staged);
    }

    Harness h(tdb.db());
    h.host.department = department;
    OtherWorkstation other(tdb.connectionName(), department, second);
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
    QCOMPARE(other.messages, QStringList());

    for (const QString &account : accounts) {
        const QVariantMap c = rows.one(QStringLiteral("SELECT * FROM Clicks WHERE AccountCode = :a"), {{QStringLiteral("a"), account}});
        const QList<QVariantMap> history =
            rows.select(QStringLiteral("SELECT * FROM BillingHistory WHERE AccountCode = :a"), {{QStringLiteral("a"), account}});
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
        QCOMPARE(value("CumulativeTotal"), value("TotalBilledFor") + value("BillingAmountBW") + value("BillingAmountColour"));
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
    const QVariantMap device{{QStringLiteral("DepartmentID"), department}, {QStringLiteral("SerialNumber"), QStringLiteral("N1")}};
    QVariantMap account = device;
    account.insert(QStringLiteral("AccountCode"), QStringLiteral("C1"));
    const int known = int(order.indexOf(table));
    if (known > 0)
        rows.addMachine(department, QStringLiteral("N1"));
    if (known > 1)
        rows.insert(QStringLiteral("AccountCodes"), {{QStringLiteral("DepartmentID"), department}, {QStringLiteral("AccountCode"), QStringLiteral("C1")}});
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
    OtherWorkstation other(tdb.connectionName(), department, Operation::Process, otherRun);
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
    QCOMPARE(other.messages, QStringList());
    for (const QString &registered : order)
        QCOMPARE(rows.count(registered), 1LL);
}

QTEST_GUILESS_MAIN(tst_Workstations)
#include "tst_workstations.moc"

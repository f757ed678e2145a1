// UpdateTotals against one set-based statement, on SQLite and on PostgreSQL.
//
// A department of 200 devices x 500 account codes has a total row for every pair and one staged
// reading for each (100,000 rows, every meter set). The same database is copied twice: one copy
// folds the readings with a single UPDATE ... FROM statement (the baseline), the other runs the
// program's UpdateTotals (bulk reads, the rule applied in C++, the rows written in one
// transaction). The two results are compared column by column, and the times and their ratio are
// printed, with the step's peak memory; the ratios come last.
//
// PostgreSQL is measured when the test services' variables are set (QUELT_TEST_PG_HOST, _PORT,
// _USER, _PASSWORD, _DATABASE: source the env file that scripts/start-test-services writes);
// the generated rows are copied there from the SQLite seed.
//
// With --qt-store the fold runs a third time on each engine through Qt SQL alone (QtTotalsStore,
// the form SQL Server gets), to show what the engine's own fast path saves.
//
//   bench_processing [--devices N] [--accounts N] [--rounds N] [--qt-store] [--keep FILE]
#include "BenchDatabase.h"
#include "ProcessUsage.h"
#include "core/common/Clock.h"
#include "core/common/MessageSink.h"
#include "core/db/DatabaseConnection.h"
#include "core/db/DbError.h"
#include "core/common/NaiveDateTime.h"
#include "core/db/SchemaInstaller.h"
#include "core/db/SqlDialect.h"
#include "core/db/Transaction.h"
#include "core/log/MemoryLog.h"
#include "core/meter/SerialNumberMatched.h"
#include "core/processing/ProcessingHost.h"
#include "core/processing/ProcessingRun.h"
#include "core/processing/QtTotalsStore.h"
#include "core/processing/TotalsLayout.h"
#include "core/processing/TotalsUpdate.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

using namespace quelt;
using bench::onPostgresServer;
using bench::openDatabase;
using bench::openPostgres;

using quelt::bench::cpuMs;
using quelt::bench::peakMemoryKb;

namespace {

// The run whose staged rows the program folds (each run reads only its own).
constexpr int BenchRunKey = 1;

// Shared by PrintingMessages and the measuring code, so progress lines and the step's messages
// appear in one stream. Each group of lines is flushed at once, so it shows while a long round is
// still running.
QTextStream out(stdout);

// Host for ProcessingRun and TotalsUpdate. It reports department 1, which is the only department
// generate() creates, returns no progress sink and ignores every callback, so no user-interface
// work is timed.
class BenchHost : public ProcessingHost
{
public:
    // 1 is the DepartmentID carried by every Departments, Clicks and InputData row that generate()
    // writes.
    std::optional<int> currentDepartmentId() const override { return 1; }
    ProgressSink *collectionProgress() override { return nullptr; }
    void letEventsRun() override {}
    void setUpdatingTotals(bool) override {}
    void machinesWritten() override {}
    void reopenTable(const QString &) override {}
    void refreshMasters() override {}
    void reopenBillingDetails() override {}
};

// Prints each message the run raises and treats any message at all as a failure. runUpdateTotals
// then sets the wall time to -1, and measure stops with "UpdateTotals failed". Returning mrOk
// answers every question as confirmed, so the run never waits for a reply.
class PrintingMessages : public MessageSink
{
public:
    int message(const QString &text, MsgDlgType, MsgDlgButtons) override
    {
        // Carriage returns inside a message become " | ", so each message stays on one output
        // line.
        out << "message: " << QString(text).replace(QLatin1Char('\r'), QLatin1String(" | ")) << "\n";
        out.flush();
        failed = true;
        return mrOk;
    }
    bool failed = false;
};

// Every caller first ends the block that held its QSqlDatabase, so no handle to the connection is
// still alive when it is removed.
void closeDatabase(const QString &name)
{
    db::DatabaseConnection::close(name);
}

// Starts peakMemoryKb() afresh (Linux: through clear_refs).
void resetPeakMemory()
{
    // If the file cannot be opened for writing, as off Linux, nothing is reset. The peak measured
    // afterwards then still includes earlier rounds.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Builds the seed: department 1, then `devices` machines named SN000000, SN000001 and so on. For
// each machine and each account code 1000, 1001 and so on, it writes one Clicks total row and one
// InputData reading under BenchRunKey. For example, 200 devices × 500 accounts gives 100,000 rows
// in each of the two tables.
void generate(const QString &path, int devices, int accounts)
{
    {
        QSqlDatabase db = openDatabase(path, QStringLiteral("generate"));
        db::SchemaInstaller::install(db);
        const db::SqlDialect dialect = db::SqlDialect::forDatabase(db);
        QSqlQuery q(db);
        // Runs before the transaction below begins, so the department row is committed on its own.
        db::exec(q,
                 QStringLiteral("INSERT INTO Departments (DepartmentID, Name, DefaultChargeBW, DefaultChargeColour) "
                                "VALUES (1, 'Bench', 0.01, 0.05)"));
        // Every machine, total and staged insert goes into this one transaction; without it, each
        // insert would be committed separately.
        db::Transaction transaction(db);
        // A fixed seed makes every run generate the same counters, so timings from different runs
        // fold the same data.
        QRandomGenerator random(42);
        const QDateTime before = naiveDateTime(QDate(2024, 1, 1), QTime(8, 0));
        // The reading is later than the DateLastCollected given to every total row, so every pair
        // passes the date test of both folds.
        const QDateTime reading = naiveDateTime(QDate(2024, 2, 1), QTime(8, 0));
        const TotalsLayout &layout = TotalsLayout::clicks();

        QSqlQuery machine(db);
        db::prepare(
            machine,
            QStringLiteral("INSERT INTO Machines (SerialNumber, DepartmentID, ModelName) VALUES (?, 1, 'BENCH')"));
        // Both column lists grow with the layout's meters, in the same order the values are bound
        // below: first the fixed columns, then for each meter its last and cumulative columns
        // (Clicks) or its staged column (InputData).
        QStringList totalColumns{QStringLiteral("DepartmentID"),     QStringLiteral("SerialNumber"),
                                 QStringLiteral("AccountCode"),      QStringLiteral("DateLastCollected"),
                                 QStringLiteral("TotalBilledForBW"), QStringLiteral("TotalBilledForColour")};
        QStringList stagedColumns{QStringLiteral("DepartmentID"), QStringLiteral("SerialNumber"),
                                  QStringLiteral("AccountCode"),  QStringLiteral("ReadingDate"),
                                  QStringLiteral("DeviceName"),   QStringLiteral("RunKey")};
        for (const Meter &m : layout.meters) {
            totalColumns << QString(m.last) << QString(m.cumulative);
            stagedColumns << QString(m.staged);
        }
        // Positional "?" marks, one per column; bindValue by index then fills them in list order.
        auto placeholders = [](qsizetype n) {
            QStringList p;
            for (qsizetype i = 0; i < n; ++i)
                p << QStringLiteral("?");
            return p.join(QLatin1String(", "));
        };
        QSqlQuery total(db), staged(db);
        db::prepare(total,
                    QStringLiteral("INSERT INTO Clicks (%1) VALUES (%2)")
                        .arg(totalColumns.join(QLatin1String(", ")), placeholders(totalColumns.size())));
        db::prepare(staged,
                    QStringLiteral("INSERT INTO InputData (%1) VALUES (%2)")
                        .arg(stagedColumns.join(QLatin1String(", ")), placeholders(stagedColumns.size())));
        for (int d = 0; d < devices; ++d) {
            // The serial is padded to six digits, so d = 7 gives SN000007.
            const QString serial = QStringLiteral("SN%1").arg(d, 6, 10, QLatin1Char('0'));
            machine.bindValue(0, serial);
            db::exec(machine);
            for (int a = 0; a < accounts; ++a) {
                const QString account = QString::number(1000 + a);
                // p and q2 keep counting through the meter loop, so each meter's values land in
                // the placeholders of the columns appended for that meter.
                int p = 0;
                total.bindValue(p++, 1);
                total.bindValue(p++, serial);
                total.bindValue(p++, account);
                total.bindValue(p++, dialect.dateTimeValue(before));
                total.bindValue(p++, int(random.bounded(1000)));
                total.bindValue(p++, int(random.bounded(100)));
                int q2 = 0;
                staged.bindValue(q2++, 1);
                staged.bindValue(q2++, serial);
                staged.bindValue(q2++, account);
                staged.bindValue(q2++, dialect.dateTimeValue(reading));
                staged.bindValue(q2++, QStringLiteral("Device %1").arg(d));
                staged.bindValue(q2++, BenchRunKey);
                for (size_t m = 0; m < layout.meters.size(); ++m) {
                    const int last = int(random.bounded(50000));
                    // Mostly increases, some meters reset, some unchanged.
                    const quint32 kind = random.bounded(10);
                    const int current = kind == 0 ? int(random.bounded(100))
                        : kind == 1               ? last
                                                  : last + int(random.bounded(5000));
                    total.bindValue(p++, last);
                    total.bindValue(p++, int(random.bounded(1000000)));
                    staged.bindValue(q2++, current);
                }
                db::exec(total);
                db::exec(staged);
            }
        }
        // Leaving the block then destroys the queries and the QSqlDatabase before closeDatabase
        // removes the connection.
        transaction.commit();
    }
    closeDatabase(QStringLiteral("generate"));
}

// The counter rule for all meters of Clicks in one UPDATE ... FROM statement.
QString setBasedUpdate()
{
    const TotalsLayout &layout = TotalsLayout::clicks();
    // A reading lower than the last one counts as a reset, and the whole reading is added;
    // otherwise the difference is added. Example: last 30000 and reading 32000 add 2000; reading
    // 50 adds 50; an equal reading adds 0.
    auto newTotal = [](const Meter &m) {
        return QStringLiteral("(%2 + CASE WHEN I.%1 < Clicks.%3 THEN I.%1 ELSE I.%1 - Clicks.%3 END)")
            .arg(QString(m.staged), QString(m.cumulative), QString(m.last));
    };
    QStringList sets;
    QString bw, colour;
    for (const Meter &m : layout.meters) {
        // Each right-hand side of an UPDATE reads the row's values from before the update. Setting
        // the last column ahead of the cumulative one in this list therefore does not change what
        // newTotal compares against.
        sets << QStringLiteral("%1 = I.%2").arg(QString(m.last), QString(m.staged));
        sets << QStringLiteral("%1 = %2").arg(QString(m.cumulative), newTotal(m));
        // Keeps the expressions of the meters whose cumulative columns are CumulativeTotalBW and
        // CumulativeTotalColour. The layout must have both, or the statement built below is
        // incomplete.
        if (m.cumulative == QLatin1String("CumulativeTotalBW"))
            bw = newTotal(m);
        if (m.cumulative == QLatin1String("CumulativeTotalColour"))
            colour = newTotal(m);
    }
    // These are built from the new-total expressions, not from the cumulative columns, because
    // those columns would still give their old values here.
    sets << QStringLiteral("CumulativeTotal = %1 + %2").arg(colour, bw);
    sets << QStringLiteral("BillingAmountBW = %1 - TotalBilledForBW").arg(bw);
    sets << QStringLiteral("BillingAmountColour = %1 - TotalBilledForColour").arg(colour);
    sets << QStringLiteral("DateLastCollected = I.ReadingDate");
    // The literal RunKey 1 and department 1 match BenchRunKey and the generated department. Only
    // readings with a date that are newer than the last collection, or that belong to
    // never-collected rows, are folded, which mirrors the rule UpdateTotals is compared against.
    return QStringLiteral(
               "UPDATE Clicks SET %1 FROM InputData I "
               "WHERE I.RunKey = 1 AND I.DepartmentID = 1 AND Clicks.DepartmentID = 1 AND I.SerialNumber = Clicks.SerialNumber "
               "AND I.AccountCode = Clicks.AccountCode AND I.ReadingDate IS NOT NULL "
               "AND (Clicks.DateLastCollected IS NULL OR I.ReadingDate > Clicks.DateLastCollected)")
        .arg(sets.join(QLatin1String(", ")));
}

// The databases of the rounds: copies of the generated seed, on one engine.
class Copies
{
public:
    // Each round makes databases by name, opens them under a connection name and drops them. make
    // must produce a database equal to the seed, so every run starts from the same rows.
    virtual ~Copies() = default;
    virtual QString engine() const = 0;
    virtual void make(const QString &name) = 0;
    virtual QSqlDatabase open(const QString &name, const QString &connection) = 0;
    virtual void drop(const QString &name) = 0;
};

class SqliteCopies : public Copies
{
public:
    // dir is held by reference and must outlive this object; main keeps it alive for the whole try
    // block.
    SqliteCopies(QString seed, const QTemporaryDir &dir)
        : m_seed(std::move(seed))
        , m_dir(dir)
    {
    }
    QString engine() const override { return QStringLiteral("SQLite"); }
    // A plain file copy of the seed. QFile::copy does not overwrite an existing file, so a name
    // has to be dropped before it is made again.
    void make(const QString &name) override { QFile::copy(m_seed, path(name)); }
    QSqlDatabase open(const QString &name, const QString &connection) override
    {
        return openDatabase(path(name), connection);
    }
    void drop(const QString &name) override { QFile::remove(path(name)); }

private:
    QString path(const QString &name) const { return m_dir.filePath(name + QStringLiteral(".sqlite")); }
    QString m_seed;
    const QTemporaryDir &m_dir;
};

// Copies every row of a table, many rows per INSERT.
void copyTable(QSqlDatabase from, QSqlDatabase to, const QString &table)
{
    QSqlQuery read(from);
    read.setForwardOnly(true);
    db::exec(read, QStringLiteral("SELECT * FROM ") + table);
    const QSqlRecord record = read.record();
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    // Keeps the placeholders per statement near 8000. A table of 20 columns gets 400 rows per
    // INSERT; one with more than 8000 columns still gets 1.
    const int rowsPerInsert = std::max(1, 8000 / int(columns.size()));
    QList<QVariantList> rows;
    // Builds a statement for exactly the rows gathered, so a shorter last batch gets its own
    // shape. Marks are named by row and column, such as :r2c5, so each value binds to exactly one
    // slot.
    auto flush = [&] {
        if (rows.isEmpty())
            return;
        QStringList tuples;
        for (int r = 0; r < rows.size(); ++r) {
            QStringList marks;
            for (int c = 0; c < columns.size(); ++c)
                marks << QStringLiteral(":r%1c%2").arg(r).arg(c);
            tuples << QLatin1Char('(') + marks.join(QLatin1String(", ")) + QLatin1Char(')');
        }
        QSqlQuery insert(to);
        db::prepare(insert,
                    QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                        .arg(table, columns.join(QLatin1String(", ")), tuples.join(QLatin1String(", "))));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < columns.size(); ++c)
                insert.bindValue(QStringLiteral(":r%1c%2").arg(r).arg(c), rows[r][c]);
        db::exec(insert);
        rows.clear();
    };
    while (read.next()) {
        QVariantList row;
        for (int c = 0; c < columns.size(); ++c)
            row << read.value(c);
        rows << row;
        if (rows.size() == rowsPerInsert)
            flush();
    }
    // Sends the remainder; if the table had no rows, flush returns at once.
    flush();
}

class PostgresCopies : public Copies
{
public:
    // Makes the seed database from the SQLite seed.
    explicit PostgresCopies(const QString &sqliteSeed)
    {
        // Dropping first clears a seed left by an interrupted run, which would otherwise make
        // CREATE DATABASE fail.
        onPostgresServer(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Seed));
        onPostgresServer(QStringLiteral("CREATE DATABASE %1").arg(Seed));
        {
            QSqlDatabase from = openDatabase(sqliteSeed, QStringLiteral("from"));
            QSqlDatabase to = openPostgres(Seed, QStringLiteral("to"));
            db::SchemaInstaller::install(to);
            // All four tables are copied in one transaction, in the order listed, into a schema
            // installed fresh on the target.
            db::Transaction transaction(to);
            for (const char *table : {"Departments", "Machines", "Clicks", "InputData"})
                copyTable(from, to, QLatin1String(table));
            transaction.commit();
            QSqlQuery analyse(to);
            db::exec(analyse, QStringLiteral("ANALYZE"));
        }
        // The inner block has already released both QSqlDatabase handles. Closing "to" leaves no
        // session on the seed, which PostgreSQL requires of a database used as a TEMPLATE in
        // make().
        closeDatabase(QStringLiteral("from"));
        closeDatabase(QStringLiteral("to"));
    }
    ~PostgresCopies() override
    {
        // Errors are swallowed because a destructor must not throw; a seed left behind is dropped
        // by the next constructor.
        try {
            onPostgresServer(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Seed));
        } catch (...) {
        }
    }
    QString engine() const override { return QStringLiteral("PostgreSQL"); }
    void make(const QString &name) override
    {
        onPostgresServer(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(database(name), Seed));
    }
    QSqlDatabase open(const QString &name, const QString &connection) override
    {
        return openPostgres(database(name), connection);
    }
    void drop(const QString &name) override
    {
        onPostgresServer(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database(name)));
    }

private:
    static QString database(const QString &name)
    {
        // Round names contain hyphens, which an unquoted identifier cannot, so "baseline-1"
        // becomes quelt_bench_baseline_1.
        return QStringLiteral("quelt_bench_") + QString(name).replace(QLatin1Char('-'), QLatin1Char('_'));
    }
    static inline const QString Seed = QStringLiteral("quelt_bench_seed");
};

qint64 runBaseline(Copies &copies, const QString &name)
{
    qint64 elapsed = 0;
    {
        // The timer starts after the database is opened, so connection setup is not measured; the
        // time runs through the commit and is in milliseconds.
        QSqlDatabase db = copies.open(name, QStringLiteral("baseline"));
        QElapsedTimer timer;
        timer.start();
        db::Transaction transaction(db);
        QSqlQuery q(db);
        db::exec(q, setBasedUpdate());
        transaction.commit();
        elapsed = timer.elapsed();
    }
    closeDatabase(QStringLiteral("baseline"));
    return elapsed;
}

// Wall-clock time of one UpdateTotals, with this process's processor time (on SQLite all of the
// work; on PostgreSQL the client's share) and the peak memory it added.
struct Timing
{
    qint64 wallMs = -1;
    qint64 cpuMs = -1;
    qint64 peakKb = 0;
};

Timing runUpdateTotals(Copies &copies, const QString &name)
{
    Timing timing;
    {
        QSqlDatabase db = copies.open(name, QStringLiteral("program"));
        BenchHost host;
        PrintingMessages messages;
        MemoryLog log;
        meter::SerialNumberMatched matched;
        matched.set(true);
        // Built with the bench host, a printing sink, an in-memory log, the system clock and
        // BenchRunKey, so it folds the same staged rows as the set-based statement.
        ProcessingRun run(ProcessingServices{db, host, messages, log, SystemClock::instance(), matched, BenchRunKey});
        // The peak is read before the reset and subtracted afterwards, so peakKb is how far the
        // step raised the peak above the level it had before.
        const qint64 before = peakMemoryKb();
        resetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = cpuMs();
        run.UpdateTotals();
        timing.cpuMs = cpuMs() - cpuStart;
        timing.wallMs = timer.elapsed();
        timing.peakKb = peakMemoryKb() - before;
        // The times are kept, but -1 tells measure that the step reported a problem.
        if (messages.failed)
            timing.wallMs = -1;
    }
    closeDatabase(QStringLiteral("program"));
    return timing;
}

// The fold alone through Qt SQL, without the engine's fast path.
Timing runThroughQt(Copies &copies, const QString &name)
{
    // Runs the same fold through QtTotalsStore and TotalsUpdate directly, without ProcessingRun.
    // No message sink is involved and memory is not sampled, so peakKb stays 0.
    Timing timing;
    {
        QSqlDatabase db = copies.open(name, QStringLiteral("qt"));
        BenchHost host;
        QtTotalsStore store(db, TotalsLayout::clicks());
        TotalsUpdate step(TotalsLayout::clicks(), store, host, true, BenchRunKey);
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = cpuMs();
        step.run();
        timing.cpuMs = cpuMs() - cpuStart;
        timing.wallMs = timer.elapsed();
    }
    closeDatabase(QStringLiteral("qt"));
    return timing;
}

// A digest of every Clicks row in key order.
QByteArray digest(Copies &copies, const QString &name)
{
    // Each value is turned into text and ended with the 0x1f separator, and each row with a
    // newline, so ("ab","c") and ("a","bc") hash differently. Ordering by key makes the storage
    // order irrelevant. Two copies match only when every column of every row has the same text.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    {
        QSqlDatabase db = copies.open(name, QStringLiteral("digest"));
        QSqlQuery q(db);
        q.setForwardOnly(true);
        db::exec(q, QStringLiteral("SELECT * FROM Clicks ORDER BY DepartmentID, SerialNumber, AccountCode"));
        const int columns = q.record().count();
        while (q.next()) {
            for (int i = 0; i < columns; ++i)
                hash.addData(q.value(i).toString().toUtf8() + '\x1f');
            hash.addData("\n");
        }
    }
    closeDatabase(QStringLiteral("digest"));
    return hash.result().toHex();
}

struct Result
{
    QString engine;
    qint64 baseline = -1;
    qint64 program = -1;
    qint64 programCpu = -1;
    qint64 peakKb = 0;
    bool same = false;
    Timing throughQt; // best of the rounds, when measured
    bool qtSame = true;

    // The max with 1 avoids dividing by zero when the baseline takes 0 ms: 350 ms against 0 ms
    // prints 350.
    double ratio() const { return double(program) / double(std::max<qint64>(1, baseline)); }
};

// The rounds on one engine, alternating baseline and program on fresh copies; the best time counts.
Result measure(Copies &copies, int rounds, bool qtStore)
{
    Result r;
    r.engine = copies.engine();
    // Every round folds fresh copies of the seed, so no round sees totals already folded by an
    // earlier one. Times keep the round's minimum, and results are compared only in the first
    // round. The copies are dropped at the end, so the same names can be made again.
    for (int round = 1; round <= rounds; ++round) {
        const QString base = QStringLiteral("baseline-%1").arg(round);
        const QString program = QStringLiteral("program-%1").arg(round);
        copies.make(base);
        copies.make(program);
        const qint64 b = runBaseline(copies, base);
        const Timing p = runUpdateTotals(copies, program);
        if (p.wallMs < 0)
            throw std::runtime_error("UpdateTotals failed");
        out << r.engine << " round " << round << ": set-based UPDATE " << b << " ms, UpdateTotals " << p.wallMs
            << " ms (processor " << p.cpuMs << " ms)\n";
        out.flush();
        // -1 means no round yet, so the first round's value is taken as it is; later rounds keep
        // the smaller value.
        r.baseline = r.baseline < 0 ? b : std::min(r.baseline, b);
        r.program = r.program < 0 ? p.wallMs : std::min(r.program, p.wallMs);
        r.programCpu = r.programCpu < 0 ? p.cpuMs : std::min(r.programCpu, p.cpuMs);
        // Memory keeps the largest round rather than the smallest.
        r.peakKb = std::max(r.peakKb, p.peakKb);
        if (round == 1)
            r.same = digest(copies, base) == digest(copies, program);
        if (qtStore) {
            const QString qt = QStringLiteral("qt-%1").arg(round);
            copies.make(qt);
            const Timing t = runThroughQt(copies, qt);
            out << r.engine << " round " << round << ": through Qt SQL alone " << t.wallMs << " ms (processor "
                << t.cpuMs << " ms)\n";
            out.flush();
            // throughQt starts at -1, so the first round fills both fields and later rounds keep
            // the minimum of each.
            if (r.throughQt.wallMs < 0 || t.wallMs < r.throughQt.wallMs)
                r.throughQt.wallMs = t.wallMs;
            if (r.throughQt.cpuMs < 0 || t.cpuMs < r.throughQt.cpuMs)
                r.throughQt.cpuMs = t.cpuMs;
            if (round == 1)
                r.qtSame = digest(copies, base) == digest(copies, qt);
            copies.drop(qt);
        }
        copies.drop(base);
        copies.drop(program);
    }
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("UpdateTotals against a set-based UPDATE on SQLite and PostgreSQL"));
    parser.addHelpOption();
    QCommandLineOption devicesOption(QStringLiteral("devices"), QStringLiteral("Devices (200)."), QStringLiteral("n"),
                                     QStringLiteral("200"));
    QCommandLineOption accountsOption(QStringLiteral("accounts"), QStringLiteral("Account codes per device (500)."),
                                      QStringLiteral("n"), QStringLiteral("500"));
    QCommandLineOption roundsOption(QStringLiteral("rounds"),
                                    QStringLiteral("Rounds; the best time of each counts (3)."), QStringLiteral("n"),
                                    QStringLiteral("3"));
    QCommandLineOption qtStoreOption(QStringLiteral("qt-store"),
                                     QStringLiteral("Also fold through Qt SQL alone, without the engine's fast path."));
    QCommandLineOption keepOption(QStringLiteral("keep"), QStringLiteral("Keep a copy of the generated database."),
                                  QStringLiteral("file"));
    parser.addOptions({devicesOption, accountsOption, roundsOption, qtStoreOption, keepOption});
    parser.process(app);
    // toInt gives 0 for text that is not a number, so max(1, …) turns zero, negative or bad values
    // into 1.
    const int devices = std::max(1, parser.value(devicesOption).toInt());
    const int accounts = std::max(1, parser.value(accountsOption).toInt());
    const int rounds = std::max(1, parser.value(roundsOption).toInt());
    const bool qtStore = parser.isSet(qtStoreOption);

    try {
        QTemporaryDir dir;
        const QString seed = dir.filePath(QStringLiteral("seed.sqlite"));
        out << "Generating " << devices << " devices x " << accounts << " account codes = " << devices * accounts
            << " staged readings and total rows...\n";
        out.flush();
        QElapsedTimer timer;
        timer.start();
        generate(seed, devices, accounts);
        out << "  generated in " << timer.elapsed() << " ms\n";
        if (parser.isSet(keepOption))
            QFile::copy(seed, parser.value(keepOption));

        std::vector<Result> results;
        {
            // The block ends before PostgreSQL starts, so no SQLite copy is open while the other
            // engine is measured.
            SqliteCopies copies(seed, dir);
            results.push_back(measure(copies, rounds, qtStore));
        }
        if (qEnvironmentVariableIsEmpty("QUELT_TEST_PG_PORT")) {
            out << "PostgreSQL: not measured (QUELT_TEST_PG_PORT is not set)\n";
        } else {
            out << "Copying the rows to PostgreSQL...\n";
            out.flush();
            // Its destructor at the end of this block drops the PostgreSQL seed before the summary
            // is printed.
            PostgresCopies copies(seed);
            results.push_back(measure(copies, rounds, qtStore));
        }

#ifndef NDEBUG
        // Only in builds without NDEBUG, so the note appears exactly when assertions are compiled
        // in.
        out << "\nnote: built without optimisation; the C++ side is slower than it ships. For the numbers that\n"
               "count: cmake -DCMAKE_BUILD_TYPE=Release and build bench_processing there.\n";
#endif
        out << "\nstaged readings: " << devices * accounts << ", best of " << rounds << " rounds\n";
        bool same = true;
        for (const Result &r : results) {
            out << r.engine << ": set-based baseline " << r.baseline << " ms, UpdateTotals " << r.program
                << " ms (processor " << r.programCpu << " ms), added peak memory " << r.peakKb / 1024 << " MB ("
                << (r.peakKb * 1024) / std::max(1, devices * accounts)
                << " bytes per staged reading, target at most 600), results identical: " << (r.same ? "yes" : "NO")
                << "\n";
            same = same && r.same;
            if (r.throughQt.wallMs >= 0) {
                out << r.engine << ": through Qt SQL alone " << r.throughQt.wallMs << " ms (processor "
                    << r.throughQt.cpuMs << " ms), results identical: " << (r.qtSame ? "yes" : "NO")
                    << "; the fast path takes "
                    << QString::number(double(r.program) / double(std::max<qint64>(1, r.throughQt.wallMs)), 'f', 2)
                    << "x of its time\n";
                same = same && r.qtSame;
            }
        }
        for (const Result &r : results)
            out << "ratio " << r.engine << ": " << QString::number(r.ratio(), 'f', 2) << "x (target: within 2x)\n";
        // Exits with 1 when any compared digest differs, even if every timing was taken.
        return same ? 0 : 1;
    } catch (const std::exception &e) {
        out << "failed: " << e.what() << "\n";
        return 1;
    }
}

// The export run against a plain write loop, on SQLite.
//
// A department of 200 devices x 500 account codes has a Clicks row for every pair, so ExportClicks
// yields 100,000 rows. An export set chooses twelve columns of every kind (text, counters, money,
// date-times, the month name), filters on the department and orders by the composite ordering.
// The baseline runs the same SELECT and writes every value's own text between quotes with a
// plain QFile loop; the export run reads the set file, checks its names, formats the values and
// writes them in the legacy code page. The best wall-clock and processor times of the rounds and
// their ratios are printed (on a busy machine the processor time is the steadier measure).
//
//   bench_export [--devices N] [--accounts N] [--rounds N]
#include "BenchDatabase.h"
#include "core/common/ProgressSink.h"
#include "core/db/DatabaseConnection.h"
#include "core/db/DbError.h"
#include "core/common/NaiveDateTime.h"
#include "core/db/SchemaInstaller.h"
#include "core/db/SqlDialect.h"
#include "core/db/Transaction.h"
#include "core/exchange/ExportRun.h"
#include "core/exchange/ExportSetFile.h"
#include "core/exchange/ExportStatement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>

using namespace quelt;
using bench::openDatabase;

namespace {

QTextStream out(stdout);

// Wall-clock and processor time since it was made, in milliseconds.
struct Stopwatch
{
    Stopwatch() { wall.start(); }
    double cpuMs() const { return double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC; }
    QElapsedTimer wall;
    std::clock_t cpuStart = std::clock();
};

// Keeps the smallest wall and processor times over the rounds separately, so the two minimums may
// come from different rounds. Starting at the largest double makes the first take always win.
struct Best
{
    void take(const Stopwatch &watch)
    {
        wall = std::min(wall, double(watch.wall.elapsed()));
        cpu = std::min(cpu, watch.cpuMs());
    }
    double wall = std::numeric_limits<double>::max();
    double cpu = std::numeric_limits<double>::max();
};

// The export set the run reads: a line naming the twelve columns, then the source view, the
// department filter and the ordering, each ended by CR LF. The baseline derives its SELECT and
// header from the same lines.
const QByteArray SetFile = "SELECT DepartmentID,SerialNumber,AccountCode,UserName,ModelName,CumulativeTotalBW,"
                           "CumulativeTotalColour,ClickChargeBW,TotalCostBW,BillingCost,BillingAmountDate,"
                           "BillingAmountMonthName\r\n"
                           "FROM ExportClicks\r\nWHERE DepartmentID = 1\r\n"
                           "ORDER BY DepartmentID,SerialNumber,AccountCode ASC\r\n";

// Builds the rows in one transaction: the accounts first, then each device with a Clicks row for
// every account, so 200 devices and 500 accounts give 100,000 rows. The fixed seed 42 gives the
// same values on every run.
void generate(QSqlDatabase db, int devices, int accounts)
{
    db::SchemaInstaller::install(db);
    const db::SqlDialect dialect = db::SqlDialect::forDatabase(db);
    QSqlQuery q(db);
    db::exec(q, QStringLiteral("INSERT INTO Departments (DepartmentID, Name) VALUES (1, 'Bench')"));
    db::Transaction transaction(db);
    QRandomGenerator random(42);
    QSqlQuery machine(db), account(db), click(db);
    db::prepare(
        machine,
        QStringLiteral("INSERT INTO Machines (SerialNumber, DepartmentID, ModelName, ClickChargeBW, ClickChargeColour) "
                       "VALUES (?, 1, 'BENCH-MODEL', ?, 0.05)"));
    db::prepare(account,
                QStringLiteral("INSERT INTO AccountCodes (DepartmentID, AccountCode, UserName) VALUES (1, ?, ?)"));
    db::prepare(click,
                QStringLiteral("INSERT INTO Clicks (DepartmentID, SerialNumber, AccountCode, CumulativeTotalBW, "
                               "CumulativeTotalColour, TotalBilledForBW, BillingAmountBW, BillingAmountDate) "
                               "VALUES (1, ?, ?, ?, ?, ?, ?, ?)"));
    for (int a = 0; a < accounts; ++a) {
        account.bindValue(0, QString::number(1000 + a));
        account.bindValue(1, QStringLiteral("User %1 Lefèvre").arg(a));
        db::exec(account);
    }
    for (int d = 0; d < devices; ++d) {
        const QString serial = QStringLiteral("SN%1").arg(d, 8, 10, QLatin1Char('0'));
        machine.bindValue(0, serial);
        // The click charge is bound as text: 100 + d % 900 runs from 100 to 999, so device 7 gets
        // 0.0107, and device 900 starts again at 0.0100.
        machine.bindValue(1, QStringLiteral("0.0%1").arg(100 + d % 900));
        db::exec(machine);
        for (int a = 0; a < accounts; ++a) {
            const int total = int(random.bounded(1000000));
            // billed lies in 0..total, so the amount bound as total - billed is never negative.
            const int billed = int(random.bounded(total + 1));
            click.bindValue(0, serial);
            click.bindValue(1, QString::number(1000 + a));
            click.bindValue(2, total);
            click.bindValue(3, int(random.bounded(100000)));
            click.bindValue(4, billed);
            click.bindValue(5, total - billed);
            const QDateTime billedAt = naiveDateTime(QDate(2024, 1 + int(random.bounded(12)), 15), QTime(14, 5, 9));
            // Every tenth account (0, 10, 20, ...) gets a null date typed as a string, so the
            // export meets empty date-times. The others take the dialect's form of the fifteenth
            // of a random month of 2024 at 14:05:09.
            click.bindValue(6,
                            a % 10 == 0 ? QVariant(QMetaType::fromType<QString>()) : dialect.dateTimeValue(billedAt));
            db::exec(click);
        }
    }
    transaction.commit();
}

// The same SELECT, every value's own text between quotes, commas between them, CR LF.
qint64 baseline(QSqlDatabase db, const QString &setPath, const QString &outputPath)
{
    const QStringList lines = exchange::ExportSetFile::readLines(setPath);
    const exchange::ExportStatement statement = exchange::ExportStatement::build(
        exchange::ExportSetFile::parse(lines), exchange::sourceColumns(db, exchange::ExportSource::Accounts),
        *db.driver(), QLocale::system());
    QSqlQuery query(db);
    // Forward-only lets the driver drop each row once it is read instead of keeping them all; it
    // is set before the query runs.
    query.setForwardOnly(true);
    db::prepare(query, statement.sql);
    statement.bindFilter(query, db::SqlDialect::forDatabase(db));
    db::exec(query);
    QFile file(outputPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the baseline's output");
    file.write(exchange::ExportSetFile::columnList(lines).toLatin1() + "\r\n");
    const int columns = int(statement.columns.size());
    qint64 rows = 0;
    while (query.next()) {
        QByteArray line;
        for (int i = 0; i < columns; ++i) {
            if (i > 0)
                line += ',';
            // Each value's own text, with no formatting, converted to Latin-1; characters outside
            // Latin-1 become question marks.
            line += '"' + query.value(i).toString().toLatin1() + '"';
        }
        line += "\r\n";
        file.write(line);
        ++rows;
    }
    // The row count lets main check that the export run read the same rows.
    return rows;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("devices"), QStringLiteral("Devices."), QStringLiteral("N"), QStringLiteral("200")});
    parser.addOption({QStringLiteral("accounts"), QStringLiteral("Account codes per device."), QStringLiteral("N"),
                      QStringLiteral("500")});
    parser.addOption(
        {QStringLiteral("rounds"), QStringLiteral("Rounds of each."), QStringLiteral("N"), QStringLiteral("3")});
    parser.process(app);

    try {
        // The folder and everything in it, the database file included, is removed when dir goes
        // out of scope.
        QTemporaryDir dir;
        QSqlDatabase db = openDatabase(dir.filePath(QStringLiteral("bench.db")), QStringLiteral("bench"));
        // Values that are not numbers parse as 0, which yields no devices or no accounts.
        generate(db, parser.value(QStringLiteral("devices")).toInt(), parser.value(QStringLiteral("accounts")).toInt());
        const QString setPath = dir.filePath(QStringLiteral("bench.qes"));
        QFile set(setPath);
        // A short write counts as a failure, so no round reads a partial set file. close flushes
        // the file before the rounds read it.
        if (!set.open(QIODevice::WriteOnly) || set.write(SetFile) != SetFile.size())
            throw std::runtime_error("cannot write the set file");
        set.close();

        Best baselineTime, runTime;
        qint64 rows = 0;
        // Each round times the baseline and then the export run over the same database, each
        // writing its own output file.
        for (int round = 0; round < parser.value(QStringLiteral("rounds")).toInt(); ++round) {
            Stopwatch watch;
            rows = baseline(db, setPath, dir.filePath(QStringLiteral("baseline.csv")));
            baselineTime.take(watch);

            NullProgress progress;
            exchange::ExportRun run(db, progress);
            exchange::ExportOptions options;
            // A fixed English (United States) locale replaces the system one, whatever the
            // machine's settings.
            options.locale = QLocale(QLocale::English, QLocale::UnitedStates);
            Stopwatch runWatch;
            run.run(setPath, dir.filePath(QStringLiteral("export.csv")), options);
            runTime.take(runWatch);
            // Both run the same SELECT, so a different row count stops the bench before any time
            // is printed.
            if (run.rowCount() != rows)
                throw std::runtime_error("the export and the baseline read different rows");
        }
        // Dividing by at least 1 ms avoids a zero divisor: 1300 over 1000 prints 1.30, and a 0.4
        // ms baseline counts as 1 ms.
        const auto ratio = [](double a, double b) { return QString::number(a / std::max(b, 1.0), 'f', 2); };
        out << "rows:        " << rows << "\n"
            << "baseline:    " << baselineTime.wall << " ms wall, " << baselineTime.cpu
            << " ms processor (same SELECT, plain QFile loop)\n"
            << "export run:  " << runTime.wall << " ms wall, " << runTime.cpu << " ms processor\n"
            << "ratio:       " << ratio(runTime.wall, baselineTime.wall) << " wall, "
            << ratio(runTime.cpu, baselineTime.cpu) << " processor (target at most 1.30)\n";
    } catch (const std::exception &e) {
        // Any failure, from the database or a file, prints its text and exits with 1.
        out << "failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// The alias import as the dialog runs it against the same UPDATEs in one transaction.
//
// A department of 20,000 account codes and an alias file naming each of them. The dialog's path
// checks and reads the file (two streaming passes), then stores the names through AliasImport
// with a progress bar that lets window messages run, in batches of at most 500 codes. The
// baseline stores the same names, already in memory, with one prepared UPDATE in one
// transaction: the least the database can be asked to do. Every round gives each code a new name,
// so that every UPDATE changes its row. SQLite always; PostgreSQL when the test services'
// variables are set (QUELT_TEST_PG_HOST, _PORT, _USER, _PASSWORD, _DATABASE). The best wall-clock
// times of the rounds and their ratio are printed.
//
//   bench_aliases [--codes N] [--rounds N]
#include "BenchDatabase.h"
#include "core/db/DatabaseConnection.h"
#include "core/db/DbError.h"
#include "core/db/SchemaInstaller.h"
#include "core/db/Transaction.h"
#include "core/exchange/AliasFile.h"
#include "core/exchange/AliasImport.h"
#include "widgets/ProgressBarSink.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <limits>

using namespace quelt;
using bench::onPostgresServer;
using bench::openPostgres;

namespace {

QTextStream out(stdout);

QString code(int i)
{
    return QString::number(100000 + i);
}

QString name(int round, int i)
{
    return QStringLiteral("User %1 Lefèvre %2").arg(i).arg(round);
}

void generate(QSqlDatabase db, int codes)
{
    db::SchemaInstaller::install(db);
    QSqlQuery q(db);
    db::exec(q, QStringLiteral("INSERT INTO Departments (DepartmentID, Name) VALUES (1, 'Bench')"));
    db::Transaction transaction(db);
    QSqlQuery account(db);
    db::prepare(account,
                QStringLiteral("INSERT INTO AccountCodes (DepartmentID, AccountCode, UserName) VALUES (1, ?, 'old')"));
    for (int i = 0; i < codes; ++i) {
        account.bindValue(0, code(i));
        db::exec(account);
    }
    transaction.commit();
}

void writeAliasFile(const QString &path, int round, int codes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the alias file");
    QByteArray bytes;
    for (int i = 0; i < codes; ++i)
        bytes += (code(i) + QLatin1Char(',') + name(round, i)).toUtf8() + "\r\n";
    file.write(bytes);
}

double baseline(QSqlDatabase db, int round, int codes)
{
    QElapsedTimer watch;
    watch.start();
    db::Transaction transaction(db, db::Transaction::Intent::Writes);
    QSqlQuery update(db);
    db::prepare(update,
                QStringLiteral("UPDATE AccountCodes SET UserName = :UserName "
                               "WHERE DepartmentID = :DepartmentID AND AccountCode = :AccountCode"));
    for (int i = 0; i < codes; ++i) {
        update.bindValue(QStringLiteral(":UserName"), name(round, i));
        update.bindValue(QStringLiteral(":DepartmentID"), 1);
        update.bindValue(QStringLiteral(":AccountCode"), code(i));
        db::exec(update);
    }
    transaction.commit();
    return double(watch.nsecsElapsed()) / 1e6;
}

struct DialogTimes
{
    double total = 0;
    double reading = 0; // of total: both passes over the file
};

DialogTimes dialogPath(QSqlDatabase db, const QString &file, const QStringList &accountCodes)
{
    QProgressBar bar;
    QElapsedTimer watch;
    watch.start();
    ProgressBarSink progress(&bar, ProgressBarSink::LetEventsRun);
    const exchange::AliasList aliases = exchange::AliasFile::read(file, accountCodes);
    const double reading = double(watch.nsecsElapsed()) / 1e6;
    exchange::AliasImport aliasImport(db, progress);
    aliasImport.run(1, accountCodes, aliases, [] { return true; });
    if (aliasImport.written() != accountCodes.size())
        throw std::runtime_error("the import stored fewer names than the file gives");
    return {double(watch.nsecsElapsed()) / 1e6, reading};
}

void measure(const QString &engine, QSqlDatabase db, const QTemporaryDir &dir, int codes, int rounds)
{
    generate(db, codes);
    QStringList accountCodes;
    for (int i = 0; i < codes; ++i)
        accountCodes << code(i);
    const QString file = dir.filePath(QStringLiteral("aliases.csv"));
    double bestBaseline = std::numeric_limits<double>::max();
    DialogTimes bestDialog{std::numeric_limits<double>::max(), 0};
    int round = 0;
    for (int r = 0; r < rounds; ++r) {
        bestBaseline = std::min(bestBaseline, baseline(db, ++round, codes));
        writeAliasFile(file, ++round, codes);
        const DialogTimes times = dialogPath(db, file, accountCodes);
        if (times.total < bestDialog.total)
            bestDialog = times;
    }
    out << engine << ": " << codes << " codes\n"
        << "  baseline:    " << QString::number(bestBaseline, 'f', 0) << " ms (one transaction, one prepared UPDATE)\n"
        << "  dialog path: " << QString::number(bestDialog.total, 'f', 0) << " ms (of it "
        << QString::number(bestDialog.reading, 'f', 0) << " ms reading the file twice; batches of 500, progress)\n"
        << "  ratio:       " << QString::number(bestDialog.total / std::max(bestBaseline, 1.0), 'f', 2)
        << " (target at most 1.50)\n";
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("codes"), QStringLiteral("Account codes."), QStringLiteral("N"), QStringLiteral("20000")});
    parser.addOption(
        {QStringLiteral("rounds"), QStringLiteral("Rounds of each."), QStringLiteral("N"), QStringLiteral("3")});
    parser.process(app);
    const int codes = parser.value(QStringLiteral("codes")).toInt();
    const int rounds = parser.value(QStringLiteral("rounds")).toInt();

    try {
        QTemporaryDir dir;
        {
            QSqlDatabase db = bench::openDatabase(dir.filePath(QStringLiteral("bench.db")), QStringLiteral("sqlite"));
            db::DatabaseConnection::configureOpened(db); // write-ahead logging, as the program's connection
            measure(QStringLiteral("SQLite"), db, dir, codes, rounds);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("sqlite"));

        if (qEnvironmentVariableIsEmpty("QUELT_TEST_PG_PORT")) {
            out << "PostgreSQL: not measured (QUELT_TEST_PG_PORT is not set)\n";
            return 0;
        }
        const QString database = QStringLiteral("quelt_bench_aliases_%1").arg(QCoreApplication::applicationPid());
        onPostgresServer(QStringLiteral("CREATE DATABASE ") + database);
        try {
            {
                QSqlDatabase db = openPostgres(database, QStringLiteral("postgres"));
                measure(QStringLiteral("PostgreSQL"), db, dir, codes, rounds);
            }
            QSqlDatabase::removeDatabase(QStringLiteral("postgres"));
        } catch (...) {
            QSqlDatabase::removeDatabase(QStringLiteral("postgres"));
            onPostgresServer(QStringLiteral("DROP DATABASE ") + database);
            throw;
        }
        onPostgresServer(QStringLiteral("DROP DATABASE ") + database);
    } catch (const std::exception &e) {
        out << "failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// Decoding and staging of meter e-mails into SQLite, against a baseline measured in the same run:
// the same staged rows inserted in one transaction, each with the columns the decoder writes (its
// texts, its date and the counters it assigns), through one prepared statement per table and set
// of columns.
//
//   bench_meter [messages] [accounts per report]      (defaults 10000 and 20)
//
// The messages are generated in memory (a third each of black-and-white, colour and newer
// devices) and decoded from an in-memory folder, so the timing is the decoder's and the
// database's, not the disk's; generating a message is not timed.

#include "MeterFixtures.h"

#include "core/db/DatabaseConnection.h"
#include "core/db/SchemaInstaller.h"
#include "core/db/SqlDialect.h"
#include "core/meter/MemoryStagingWriter.h"
#include "core/meter/MeterDecoder.h"
#include "core/meter/SqlStagingWriter.h"
#include "core/settings/QueltDbSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>
#include <map>
#include <stdexcept>

using namespace quelt;
using namespace quelt::meter;
namespace fx = quelt::test::meter;

namespace {

const QStringList TextColumns
    = {QStringLiteral("DepartmentID"), QStringLiteral("SerialNumber"), QStringLiteral("ReadingDate"),
       QStringLiteral("ModelName"),    QStringLiteral("DeviceName"),   QStringLiteral("MachineCode"),
       QStringLiteral("Location")};

void check(bool ok, const QSqlQuery &q)
{
    if (!ok)
        throw std::runtime_error(q.lastError().text().toStdString());
}

fx::MeterMessage message(int i, int accounts)
{
    return fx::meterMessage(fx::DeviceKind(i % 3), "B" + QByteArray::number(i), accounts, i);
}

// One message decoded: its files put in the folder, its text attachment read, its reports decoded.
struct MessageRun
{
    MemoryReportFolder &folder;
    MeterDecoder &decoder;
    int reports = 0;

    void prepare(const fx::MeterMessage &m, MessageReports &reports_, QStringList &texts)
    {
        folder.files.clear();
        reports_.clearFileNames();
        reports_.clearFlags();
        texts.clear();
        for (const auto &[name, bytes] : m.attachments) {
            folder.files.insert(name, bytes);
            ReportType type;
            if (isTextAttachmentName(name))
                texts.append(name);
            else if (reportTypeOfFileName(name, &type))
                reports_.add(type, name);
        }
    }
    void decode(const MessageReports &r, const QStringList &texts)
    {
        DeviceDetails details;
        for (const QString &t : texts)
            decoder.readTextAttachment(t, details);
        decoder.decodeReports(r, details, [this](const ReportOutcome &o) {
            if (o.kind != ReportOutcome::Kind::Decoded)
                throw std::runtime_error("unexpected outcome: " + o.errorText.toStdString());
            ++reports;
        });
        for (ReportType t : DecodeOrder)
            reports += (t == ReportType::R04 && r[t].found) ? 1 : 0;
    }
};

// The baseline's insert of a row: the texts and the date, and the counters the row assigns, as
// the decoder stages them (the others keep their default 0).
struct BaselineStatement
{
    QSqlQuery query;
    QStringList names; // placeholders, in the order of the values
};

BaselineStatement baselineStatement(QSqlDatabase db, bool machine, const StagedRow &row)
{
    QStringList columns = TextColumns;
    for (int c = 0; c < CounterCount; ++c) {
        if (row.isAssigned(Counter(c)))
            columns.append(QLatin1String(counterColumn(Counter(c))));
    }
    if (!machine)
        columns.append(QStringLiteral("AccountCode"));
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral(":v%1").arg(i));
    BaselineStatement s{QSqlQuery(db), marks};
    check(s.query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(machine ? QStringLiteral("MachineInputData") : QStringLiteral("InputData"),
                                   columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))),
          s.query);
    return s;
}

// One prepared statement per table and set of assigned counters, made when first needed.
class BaselineStatements
{
public:
    explicit BaselineStatements(QSqlDatabase db)
        : m_db(std::move(db))
    {
    }
    BaselineStatement &of(bool machine, const StagedRow &row)
    {
        const auto key = std::make_pair(machine, row.assigned().to_ullong());
        auto it = m_statements.find(key);
        if (it == m_statements.end())
            it = m_statements.emplace(key, baselineStatement(m_db, machine, row)).first;
        return it->second;
    }

private:
    QSqlDatabase m_db;
    std::map<std::pair<bool, unsigned long long>, BaselineStatement> m_statements;
};

// Binds by name, which Qt does faster than by position.
void baselineInsert(BaselineStatement &s, const QVariant &date, const StagedRow &row, bool machine)
{
    QSqlQuery &q = s.query;
    const QStringList &names = s.names;
    int i = 0;
    q.bindValue(names[i++], row.departmentId);
    q.bindValue(names[i++], row.serialNumber);
    q.bindValue(names[i++], date);
    q.bindValue(names[i++], row.modelName);
    q.bindValue(names[i++], row.deviceName);
    q.bindValue(names[i++], row.machineCode);
    q.bindValue(names[i++], row.location);
    for (int c = 0; c < CounterCount; ++c) {
        if (row.isAssigned(Counter(c)))
            q.bindValue(names[i++], row.value(Counter(c)));
    }
    if (!machine)
        q.bindValue(names[i++], row.accountCode);
    check(q.exec(), q);
}

// A new SQLite database with the schema, opened as the programs open theirs.
QSqlDatabase openFreshDatabase(const QString &folder, const QString &name)
{
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".sqlite");
    QFile(file).open(QIODevice::WriteOnly);
    QueltDbSettings settings = QueltDbSettings::defaults(QStringLiteral("bench"));
    settings.driver = QStringLiteral("SQLite");
    settings.databaseName = file;
    QSqlDatabase db = db::DatabaseConnection::open(settings, folder, name);
    db::SchemaInstaller::install(db);
    return db;
}

int count(QSqlDatabase db, const QString &table)
{
    QSqlQuery q(db);
    check(q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table), q);
    q.next();
    return q.value(0).toInt();
}

// The rows the messages stage, found in memory; the baseline inserts them.
void referenceRows(int messages, int accounts, MemoryStagingWriter &memory)
{
    MemoryReportFolder folder;
    SerialNumberMatched matched;
    MeterFetchState state(matched);
    MeterDecoder decoder(state, memory, folder, 1);
    MessageRun runner{folder, decoder};
    MessageReports reports;
    QStringList texts;
    for (int i = 0; i < messages; ++i) {
        runner.prepare(message(i, accounts), reports, texts);
        runner.decode(reports, texts);
    }
}

struct Timing
{
    qint64 ns = 0;
    int reports = 0;
};

// The decoder staging into a fresh database, as a collection run does; only decoding and
// staging are timed.
Timing decoderRun(const QString &folderPath, const QString &name, int messages, int accounts,
                  const MemoryStagingWriter &expected)
{
    Timing t;
    QSqlDatabase db = openFreshDatabase(folderPath, name);
    {
        MemoryReportFolder folder;
        SerialNumberMatched matched;
        MeterFetchState state(matched);
        SqlStagingWriter writer(db, 1);
        MeterDecoder decoder(state, writer, folder, 1);
        MessageRun runner{folder, decoder};
        MessageReports reports;
        QStringList texts;
        QElapsedTimer timer;
        for (int i = 0; i < messages; ++i) {
            runner.prepare(message(i, accounts), reports, texts);
            timer.start();
            runner.decode(reports, texts);
            t.ns += timer.nsecsElapsed();
        }
        timer.start();
        writer.commit();
        t.ns += timer.nsecsElapsed();
        t.reports = runner.reports;
    }
    if (count(db, QStringLiteral("InputData")) != expected.inputData().size()
        || count(db, QStringLiteral("MachineInputData")) != expected.machineInputData().size())
        throw std::runtime_error("the decoder staged other rows than the reference run");
    db = QSqlDatabase();
    db::DatabaseConnection::close(name);
    return t;
}

// The same rows, one prepared statement per table, one transaction, into a fresh database.
qint64 baselineRun(const QString &folderPath, const QString &name, const MemoryStagingWriter &rows,
                   const db::SqlDialect &dialect)
{
    QSqlDatabase db = openFreshDatabase(folderPath, name);
    QElapsedTimer timer;
    timer.start();
    {
        if (!db.transaction())
            throw std::runtime_error(db.lastError().text().toStdString());
        BaselineStatements statements(db);
        QDateTime lastDate;
        QVariant dateValue;
        auto date = [&](const QDateTime &d) {
            if (d != lastDate || dateValue.isNull()) {
                lastDate = d;
                dateValue = dialect.dateTimeValue(d);
            }
            return dateValue;
        };
        for (const auto &s : rows.machineInputData())
            baselineInsert(statements.of(true, s.row), date(s.row.readingDate), s.row, true);
        for (const auto &s : rows.inputData())
            baselineInsert(statements.of(false, s.row), date(s.row.readingDate), s.row, false);
        if (!db.commit())
            throw std::runtime_error(db.lastError().text().toStdString());
    }
    const qint64 ns = timer.nsecsElapsed();
    if (count(db, QStringLiteral("InputData")) != rows.inputData().size())
        throw std::runtime_error("the baseline stored other rows");
    db = QSqlDatabase();
    db::DatabaseConnection::close(name);
    return ns;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int messages = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int accounts = argc > 2 ? std::clamp(atoi(argv[2]), 1, 500) : 20;
    // Both runs end in a commit that waits for the disk, whose speed varies: each is run a few
    // times, alternately, on fresh databases, and the best time of each counts.
    const int rounds = 3;

    try {
        QTemporaryDir dir;
        MemoryStagingWriter rows;
        referenceRows(messages, accounts, rows);
        const db::SqlDialect dialect(DbEngine::Sqlite);

        qint64 decoderNs = std::numeric_limits<qint64>::max();
        qint64 baselineNs = std::numeric_limits<qint64>::max();
        int reportCount = 0;
        for (int round = 0; round < rounds; ++round) {
            baselineNs
                = std::min(baselineNs, baselineRun(dir.path(), QStringLiteral("baseline%1").arg(round), rows, dialect));
            const Timing t = decoderRun(dir.path(), QStringLiteral("decoder%1").arg(round), messages, accounts, rows);
            decoderNs = std::min(decoderNs, t.ns);
            reportCount = t.reports;
        }

        const double decoderS = decoderNs / 1e9;
        const double baselineS = baselineNs / 1e9;
        const int inputRows = int(rows.inputData().size());
        const int machineRows = int(rows.machineInputData().size());
        const int rowCount = inputRows + machineRows;
        std::printf("meter decoding and staging into SQLite: %d messages, %d reports, %d rows "
                    "(%d InputData, %d MachineInputData), best of %d\n",
                    messages, reportCount, rowCount, inputRows, machineRows, rounds);
        std::printf("  decoder + staging : %8.3f s  %10.0f reports/s  %10.0f rows/s\n", decoderS,
                    reportCount / decoderS, rowCount / decoderS);
        std::printf("  baseline inserts  : %8.3f s  %10.0f reports/s  %10.0f rows/s\n", baselineS,
                    reportCount / baselineS, rowCount / baselineS);
        std::printf("  ratio decoder / baseline: %.2f (target at most 1.50)\n", decoderS / baselineS);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_meter: %s\n", e.what());
        return 1;
    }
    return 0;
}

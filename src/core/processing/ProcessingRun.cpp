#include "ProcessingRun.h"

#include "ProcessingHost.h"
#include "TotalsLayout.h"
#include "TotalsStepError.h"
#include "TotalsStore.h"
#include "TotalsUpdate.h"

#include "core/common/BusyGuard.h"
#include "core/common/Clock.h"
#include "core/common/ExceptionText.h"
#include "core/common/FailureText.h"
#include "core/common/MessageSink.h"
#include "core/common/ProgressSink.h"
#include "core/db/DataModuleName.h"
#include "core/db/DbError.h"
#include "core/common/NaiveDateTime.h"
#include "core/db/Schema.h"
#include "core/db/SqlDialect.h"
#include "core/db/StagingTables.h"
#include "core/db/Transaction.h"
#include "core/log/LogFile.h"
#include "core/meter/SerialNumberMatched.h"

#include <QSqlQuery>
#include <QVariantList>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace quelt {

namespace column = db::schema::column;
namespace schema = db::schema;

namespace {

// The statements of Process, named after the data module's query components. The support views
// yield the staged keys that are missing, per run: each statement takes only the rows of this run
// (:RunKey). Another workstation may register the same key between the view's read and the
// insert; the inserts skip keys that exist by then.
struct ProcessStatements
{
    explicit ProcessStatements(const db::SqlDialect &dialect)
    {
        const QStringList machineKey{column::DepartmentID, column::SerialNumber};
        const QString addMachine = QStringLiteral(
            "SELECT T.SerialNumber, T.DepartmentID, T.ModelName, D.DefaultChargeBW, D.DefaultChargeColour "
            "FROM %1 T INNER JOIN Departments D ON D.DepartmentID = T.DepartmentID WHERE T.RunKey = :RunKey");
        const QStringList machineColumns{column::SerialNumber, column::DepartmentID, column::ModelName,
                                         QStringLiteral("ClickChargeBW"), QStringLiteral("ClickChargeColour")};
        aqryAddMachine = dialect.insertSkippingExisting(schema::Machines, machineColumns,
                                                        addMachine.arg(QStringLiteral("TestMachines")), machineKey);
        qryMachineAddMachine = dialect.insertSkippingExisting(
            schema::Machines, machineColumns, addMachine.arg(QStringLiteral("MachineTestMachines")), machineKey);
        aqryAddAccount = dialect.insertSkippingExisting(
            schema::AccountCodes, {column::AccountCode, column::DepartmentID},
            QStringLiteral("SELECT T.AccountCode, T.DepartmentID FROM TestAccountCodes T WHERE T.RunKey = :RunKey"),
            {column::DepartmentID, column::AccountCode});
        aqryAddClick = dialect.insertSkippingExisting(
            schema::Clicks, {column::SerialNumber, column::DepartmentID, column::AccountCode},
            QStringLiteral(
                "SELECT T.SerialNumber, T.DepartmentID, T.AccountCode FROM TestClicks T WHERE T.RunKey = :RunKey"),
            {column::DepartmentID, column::SerialNumber, column::AccountCode});
        qryMachineAddClick = dialect.insertSkippingExisting(
            schema::MachineClicks, {column::SerialNumber, column::DepartmentID},
            QStringLiteral("SELECT T.SerialNumber, T.DepartmentID FROM MachineTestClicks T WHERE T.RunKey = :RunKey"),
            machineKey);
    }

    QString aqryAddMachine;
    QString qryMachineAddMachine;
    QString aqryAddAccount;
    QString aqryAddClick;
    QString qryMachineAddClick;
    // This run's staged readings whose serial number no department has registered (a reading
    // without serial number has none). NOT IN over the registered serial numbers lets every engine
    // look them up once instead of searching Machines for each staged row.
    const QString aqryParseInputData
        = QStringLiteral("DELETE FROM InputData WHERE RunKey = :RunKey "
                         "AND (SerialNumber IS NULL OR SerialNumber NOT IN (SELECT SerialNumber FROM Machines))");
    const QString qryParseMachineInputData
        = QStringLiteral("DELETE FROM MachineInputData WHERE RunKey = :RunKey "
                         "AND (SerialNumber IS NULL OR SerialNumber NOT IN (SELECT SerialNumber FROM Machines))");
};

// ReadingDate among StagingTables::standAloneColumns().
constexpr int ReadingDateColumn = 5;

// Runs the work of an operation in one transaction and commits what it did before a failure;
// returns the failure's message. The work runs each statement that may fail underSavepoint, so
// that the failing statement alone is undone and the transaction can still be committed
// (PostgreSQL refuses everything after a failed statement otherwise).
std::optional<QString> commitWhatWasDone(QSqlDatabase db, const std::function<void()> &work)
{
    std::optional<QString> failure;
    try {
        db::Transaction transaction(db);
        try {
            work();
        } catch (const std::exception &e) {
            failure = exceptionText(e);
        }
        transaction.commit();
    } catch (const std::exception &e) {
        if (!failure)
            failure = exceptionText(e);
    }
    return failure;
}

void underSavepoint(QSqlDatabase db, const std::function<void()> &work)
{
    db::Savepoint savepoint(db);
    work();
    savepoint.release();
}

// Clears the data module's UpdatingTotals flag on every way out of a totals step.
class UpdatingTotalsScope
{
public:
    explicit UpdatingTotalsScope(ProcessingHost &host)
        : m_host(host)
    {
        m_host.setUpdatingTotals(true);
    }
    ~UpdatingTotalsScope() { m_host.setUpdatingTotals(false); }
    UpdatingTotalsScope(const UpdatingTotalsScope &) = delete;
    UpdatingTotalsScope &operator=(const UpdatingTotalsScope &) = delete;

private:
    ProcessingHost &m_host;
};

} // namespace

ProcessingRun::ProcessingRun(ProcessingServices services)
    : m_services(std::move(services))
{
}

void ProcessingRun::log(const QString &text)
{
    m_services.log.logMessage(text + LogFile::timestamp(m_services.clock.now()));
}

void ProcessingRun::stepProgress(int &counter)
{
    // The last step passes the end of the range: the bar shows full.
    if (ProgressSink *progress = m_services.host.collectionProgress()) {
        progress->setRange(0, 4);
        progress->setPosition(std::min(counter, 4));
    }
    ++counter;
}

void ProcessingRun::ProcessReadings()
{
    // The calling command normally holds the guard already; otherwise hold it here, so that no
    // second data-changing command starts while the totals steps let window messages through.
    std::optional<BusyGuard> guard;
    if (!BusyGuard::busy())
        guard.emplace();

    using Step = void (ProcessingRun::*)();
    const std::pair<const char *, Step> steps[] = {
        {"Process", &ProcessingRun::Process},
        {"UpdateTotals", &ProcessingRun::UpdateTotals},
        {"UpdateMachineTotals", &ProcessingRun::UpdateMachineTotals},
        {"RefreshMasters", &ProcessingRun::RefreshMasters},
    };
    // Each step reports its own failure and returns, so every step runs and every line is written.
    for (const auto &[name, step] : steps) {
        log(QStringLiteral("Starting %1 ").arg(QLatin1String(name)));
        (this->*step)();
        log(QStringLiteral("Ending %1 ").arg(QLatin1String(name)));
    }
}

void ProcessingRun::Process()
{
    QSqlDatabase db = m_services.db;
    ProcessingHost &host = m_services.host;
    const ProcessStatements statements(db::SqlDialect::forDatabase(db));
    const std::optional<QString> failure = commitWhatWasDone(db, [&] {
        auto execute = [&](const QString &sql, const QString &reopen = QString()) {
            underSavepoint(db, [&] {
                QSqlQuery query(db);
                db::prepare(query, sql);
                query.bindValue(schema::bindName(column::RunKey), m_services.runKey);
                db::exec(query);
            });
            if (!reopen.isEmpty())
                host.reopenTable(reopen);
        };
        int counter = 0;
        stepProgress(counter);
        // Devices first, so that the delete below drops only readings of devices that could not
        // be registered.
        execute(statements.aqryAddMachine, QStringLiteral("Machines"));
        execute(statements.qryMachineAddMachine, QStringLiteral("Machines"));
        stepProgress(counter);
        execute(statements.aqryParseInputData);
        stepProgress(counter);
        execute(statements.qryParseMachineInputData);
        stepProgress(counter);
        execute(statements.aqryAddAccount, QStringLiteral("AccountCodes"));
        stepProgress(counter);
        execute(statements.aqryAddClick, QStringLiteral("Clicks"));
        execute(statements.qryMachineAddClick, QStringLiteral("MachineClicks"));
        stepProgress(counter);
    });
    if (failure)
        m_services.messages.error(failureText(db::DataModuleName, QStringLiteral("Process"), *failure));
}

void ProcessingRun::updateTotals(bool machineTotals)
{
    const TotalsLayout &layout = machineTotals ? TotalsLayout::machineClicks() : TotalsLayout::clicks();
    std::optional<TotalsStepError> failure;
    {
        UpdatingTotalsScope updating(m_services.host);
        const std::unique_ptr<TotalsStore> store = TotalsStore::open(m_services.db, layout);
        TotalsUpdate step(layout, *store, m_services.host, m_services.serialNumberMatched.value(), m_services.runKey);
        try {
            step.run();
        } catch (const TotalsStepError &e) {
            failure = e;
        }
        try {
            if (step.devicesWritten())
                m_services.host.machinesWritten();
        } catch (const std::exception &e) {
            if (!failure)
                failure.emplace(exceptionText(e), QString(), QString(), QString(), QString());
        }
    }
    // The flag is clear again before the box shows.
    if (failure)
        m_services.messages.error(failureText(db::DataModuleName, layout.operation, failure->detail()));
}

void ProcessingRun::UpdateTotals()
{
    updateTotals(false);
}

void ProcessingRun::UpdateMachineTotals()
{
    updateTotals(true);
}

void ProcessingRun::RefreshMasters()
{
    try {
        m_services.host.refreshMasters();
    } catch (const std::exception &e) {
        m_services.messages.error(failureText(db::DataModuleName, QStringLiteral("RefreshMasters"), exceptionText(e)));
    }
}

void ProcessingRun::CopyToInputData()
{
    const QStringList &StandAloneColumns = StagingTables::standAloneColumns();
    QSqlDatabase db = m_services.db;
    const std::optional<int> department = m_services.host.currentDepartmentId();
    if (!department)
        return;
    std::optional<QString> failure;
    std::vector<QVariantList> rows;
    try {
        // Every row first: one result at a time on the connection.
        const db::SqlDialect dialect = db::SqlDialect::forDatabase(db);
        QSqlQuery query(db);
        query.setForwardOnly(true);
        db::prepare(query,
                    QStringLiteral("SELECT %1 FROM StandAloneData WHERE DepartmentID = :DepartmentID "
                                   "AND RunKey = :RunKey ORDER BY StandAloneDataID")
                        .arg(StandAloneColumns.join(QLatin1String(", "))));
        query.bindValue(schema::bindName(column::DepartmentID), *department);
        query.bindValue(schema::bindName(column::RunKey), m_services.runKey);
        db::exec(query);
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < StandAloneColumns.size(); ++i)
                row << query.value(i);
            row[ReadingDateColumn] = dialect.dateTimeValue(readDateTime(row[ReadingDateColumn]));
            rows.push_back(std::move(row));
        }
    } catch (const std::exception &e) {
        failure = exceptionText(e);
    }
    if (!failure && !rows.empty()) {
        failure = commitWhatWasDone(db, [&] {
            QSqlQuery insert(db);
            QStringList placeholders;
            for (int i = 0; i <= StandAloneColumns.size(); ++i)
                placeholders << QStringLiteral("?");
            db::prepare(insert,
                        QStringLiteral("INSERT INTO InputData (%1, RunKey) VALUES (%2)")
                            .arg(StandAloneColumns.join(QLatin1String(", ")), placeholders.join(QLatin1String(", "))));
            for (const QVariantList &row : rows) {
                // A row that fails is dropped alone; the rows before it stay.
                underSavepoint(db, [&] {
                    for (int i = 0; i < row.size(); ++i)
                        insert.bindValue(i, row[i]);
                    insert.bindValue(int(row.size()), m_services.runKey);
                    db::exec(insert);
                });
            }
        });
    }
    if (failure)
        m_services.messages.error(failureText(db::DataModuleName, QStringLiteral("CopyToInputData"), *failure));
}

} // namespace quelt

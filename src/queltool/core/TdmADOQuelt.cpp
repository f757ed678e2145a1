/*
 * Owns the administrator tool's named database connection and four TableComponent lists: the
 * departments, plus machines, account codes and groups read for the current department.
 * ConnectDatabase opens the connection and rereads the departments, which rereads the three detail
 * lists too; a later change of the current department reloads them through departmentChanged. Each
 * maintenance method builds a map of bound values from the current rows and hands its statements
 * to runOperation. runOperation locks the department, runs an optional precheck and the statements
 * in one write transaction, commits, and rereads the changed lists. It reports any failure to the
 * MessageSink rather than throwing.
 */
#include "TdmADOQuelt.h"

#include "MaintenanceStatements.h"
#include "ToolTexts.h"
#include "core/common/ExceptionText.h"
#include "core/common/FailureText.h"
#include "core/common/MessageSink.h"
#include "core/db/DatabaseConnection.h"
#include "core/db/DataModuleName.h"
#include "core/db/DbError.h"
#include "core/db/DepartmentLock.h"
#include "core/db/Schema.h"
#include "core/db/StatementParameters.h"
#include "core/db/Transaction.h"
#include "core/settings/AppPath.h"
#include "core/settings/QueltDbSettings.h"
#include "core/texts/TextCatalogue.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include <stdexcept>

namespace quelt::tool {

namespace column = db::schema::column;

namespace schema = db::schema;

namespace {

// A rename refused before anything changed: the new serial number is already used.
class SerialNumberInUse : public std::runtime_error
{
public:
    // Thrown by the rename's precheck and caught by its own type in runOperation, so the user sees
    // the serial-number text instead of the generic failure text.
    SerialNumberInUse()
        : std::runtime_error("serial number in use")
    {
    }
};

// A key value of the current row, or a typed NULL when there is none (then no row matches).
QVariant keyValue(const QVariant &value, QMetaType type)
{
    return value.isNull() ? QVariant(type) : value;
}

// Binds the values (keyed ":Name") of the parameters the statement uses.
void bindValues(QSqlQuery &query, const QString &sql, const QVariantMap &values)
{
    // Only parameters the statement names are bound; extra entries in `values` are skipped, and a
    // named parameter with no entry in `values` is left unbound.
    for (const QString &name : db::parameterNames(sql)) {
        const QString placeholder = QLatin1Char(':') + name;
        if (values.contains(placeholder))
            query.bindValue(placeholder, values.value(placeholder));
    }
}

} // namespace

TdmADOQuelt::TdmADOQuelt(MessageSink &messages, ConnectionFailurePresenter connectionFailure, QObject *parent)
    : QObject(parent)
    , m_messages(messages)
    , m_connectionFailure(std::move(connectionFailure))
    , m_departments(schema::Departments,
                    {column::Name, column::DepartmentID, column::TemporaryDirectory, column::ArchiveDirectory},
                    column::DepartmentID, false)
    , m_machines(schema::Machines, {column::SerialNumber, column::ModelName, column::DepartmentID},
                 column::SerialNumber, true)
    , m_accountCodes(schema::AccountCodes, {column::AccountCode, column::UserName, column::DepartmentID},
                     column::AccountCode, true)
    , m_groups(schema::Groups, {column::Name, column::GroupID, column::DepartmentID}, column::GroupID, true)
{
    setObjectName(db::DataModuleName);
    // Every change of the current department, whether by selection or by a reread, reaches
    // departmentChanged; rereads started by reopen are filtered there through m_reopening.
    connect(&m_departments, &TableComponent::currentRowChanged, this, &TdmADOQuelt::departmentChanged);
}

TdmADOQuelt::~TdmADOQuelt()
{
    // Destruction closes all four lists and the named connection.
    disconnectDatabase();
}

QSqlDatabase TdmADOQuelt::QueltConnection() const
{
    // Passing false looks the connection up by name without trying to open it.
    return QSqlDatabase::database(QLatin1String(ConnectionName), false);
}

bool TdmADOQuelt::isConnected() const
{
    return m_connected;
}

QString TdmADOQuelt::connectionFailureText(const QString &databaseName, const QString &serverName)
{
    return QStringLiteral("Error connecting to database ") + databaseName + QStringLiteral(" on server ") + serverName
        + QStringLiteral("\nPlease check the QueltDB.ini file\nQuelt will now close");
}

bool TdmADOQuelt::ConnectDatabase()
{
    const QString folder = AppPath::get();
    // The settings are read outside the try, so a failure to read them is not turned into the
    // connection failure message.
    const QueltDbSettings settings = QueltDbSettings::readFromFolder(folder, AppPath::computerName());
    disconnectDatabase();
    try {
        db::DatabaseConnection::open(settings, folder, QLatin1String(ConnectionName));
        // Connected counts from here; if reading the lists then throws, the catch below undoes it.
        m_connected = true;
        reopen(m_departments);
        return true;
    } catch (const std::exception &e) {
        qWarning("%s", e.what()); // the cause, for whoever reads the tool's output
        // A failure after the connection opened, such as a list that cannot be read, also lands
        // here, so the connection is closed again and every list is left empty.
        disconnectDatabase();
        // The presenter may be empty; the signal is emitted either way.
        if (m_connectionFailure)
            m_connectionFailure(connectionFailureText(settings.databaseName, settings.serverName));
        Q_EMIT connectionFailed();
        return false;
    }
}

bool TdmADOQuelt::ReconnectDatabase()
{
    disconnectDatabase();
    return ConnectDatabase();
}

void TdmADOQuelt::disconnectDatabase()
{
    // Cleared first: closing the departments emits currentRowChanged, and departmentChanged then
    // returns at once instead of rereading details on a connection that is about to close.
    m_connected = false;
    for (TableComponent *table : {&m_departments, &m_machines, &m_accountCodes, &m_groups})
        table->close();
    db::DatabaseConnection::close(QLatin1String(ConnectionName));
}

QVariant TdmADOQuelt::currentDepartmentId() const
{
    // Null when no department is current (the list is empty or closed), and a null id makes the
    // detail lists read no rows.
    return m_departments.currentValue(column::DepartmentID);
}

void TdmADOQuelt::reopen(TableComponent &table)
{
    const QSqlDatabase db = QueltConnection();
    if (&table == &m_departments) {
        // Reading the departments makes the first one current; the three lists that follow the
        // department are read here rather than by departmentChanged, so a failure reaches the caller.
        m_reopening = true;
        // The guard clears the flag even when a read throws.
        const auto done = qScopeGuard([this] { m_reopening = false; });
        m_departments.open(db);
        for (TableComponent *detail : {&m_machines, &m_accountCodes, &m_groups})
            detail->open(db, currentDepartmentId());
        return;
    }
    table.open(db, currentDepartmentId());
}

void TdmADOQuelt::departmentChanged()
{
    // During reopen of the departments the details are read by reopen itself; while disconnected
    // there is nothing to read.
    if (!m_connected || m_reopening)
        return;
    try {
        for (TableComponent *detail : {&m_machines, &m_accountCodes, &m_groups})
            detail->open(QueltConnection(), currentDepartmentId());
    } catch (const std::exception &e) {
        // A signal handler has no caller to throw to, so the error is shown here; the list whose
        // read failed keeps its old rows, and the lists after it in the loop are not reread.
        m_messages.error(exceptionText(e));
    }
}

void TdmADOQuelt::runOperation(const char *name, const QList<Statement> &statements, const QVariantMap &values,
                               const QList<TableComponent *> &reopenTables, const Precheck &precheck)
{
    try {
        QSqlDatabase db = QueltConnection();
        db::Transaction transaction(db, db::Transaction::Intent::Writes);
        // Every operation changes one department's rows: a totals step or a billing of that
        // department on a workstation finishes first, or waits for this one.
        const QVariant department = values.value(schema::bindName(column::DepartmentID));
        // With no current department the value is a typed null, and no lock is taken.
        if (!department.isNull())
            db::DepartmentLock::take(db, department.toInt());
        // The precheck runs after the lock and before any statement, so a refusal throws before
        // anything has been executed.
        if (precheck)
            precheck(db);
        for (const Statement &statement : statements) {
            const QString sql = statement.text();
            QSqlQuery query(db);
            db::prepare(query, sql);
            bindValues(query, sql, values);
            db::exec(query);
        }
        // Lists are reread only after the commit, so a reread that fails is reported with the
        // generic text even though the change is already stored.
        transaction.commit();
        for (TableComponent *table : reopenTables)
            reopen(*table);
    } catch (const SerialNumberInUse &) {
        m_messages.error(tx(ToolTexts::SerialNumberInUse));
    } catch (const std::exception &e) {
        // The operation's name in the text tells which maintenance step failed.
        m_messages.error(failureText(db::DataModuleName, QLatin1String(name), exceptionText(e)));
    }
}

QVariantMap TdmADOQuelt::departmentValues() const
{
    // Every operation's values start from this map, so runOperation always finds the department
    // key it locks on.
    return {{schema::bindName(column::DepartmentID), keyValue(currentDepartmentId(), QMetaType::fromType<int>())}};
}

QVariantMap TdmADOQuelt::accountValues() const
{
    QVariantMap values = departmentValues();
    values.insert(schema::bindName(column::AccountCode),
                  keyValue(m_accountCodes.currentValue(column::AccountCode), QMetaType::fromType<QString>()));
    return values;
}

QVariantMap TdmADOQuelt::machineValues() const
{
    QVariantMap values = departmentValues();
    values.insert(schema::bindName(column::SerialNumber),
                  keyValue(m_machines.currentValue(column::SerialNumber), QMetaType::fromType<QString>()));
    return values;
}

void TdmADOQuelt::DeleteAccount()
{
    runOperation("DeleteAccount", MaintenanceStatements::deleteAccount(), accountValues(), {&m_accountCodes});
}

void TdmADOQuelt::DeleteAllAccounts()
{
    runOperation("DeleteAllAccounts", MaintenanceStatements::deleteAllAccounts(), departmentValues(),
                 {&m_accountCodes});
}

void TdmADOQuelt::DeleteDepartment()
{
    // Reading the departments again reads the lists that follow them as well.
    runOperation("DeleteDepartment", MaintenanceStatements::deleteDepartment(), departmentValues(), {&m_departments});
}

void TdmADOQuelt::DeleteMachine()
{
    runOperation("DeleteMachine", MaintenanceStatements::deleteMachine(), machineValues(), {&m_machines});
}

void TdmADOQuelt::DeleteAllMachines()
{
    runOperation("DeleteAllMachines", MaintenanceStatements::deleteAllMachines(), departmentValues(), {&m_machines});
}

void TdmADOQuelt::RenameSerialNumber(const QString &oldSerialNumber, const QString &newSerialNumber)
{
    QVariantMap values = departmentValues();
    // The rename statements use these two names; bindValues binds only the names each statement
    // uses.
    values.insert(QStringLiteral(":OldSerialNumber"), oldSerialNumber);
    values.insert(QStringLiteral(":NewSerialNumber"), newSerialNumber);
    // Refused, with nothing changed, when another device of the department (or totals left under
    // that number) already has the new number; checked inside the rename's own transaction.
    const auto refuseNumberInUse = [&values, &oldSerialNumber](QSqlDatabase db) {
        const QString sql = MaintenanceStatements::serialNumberInUse().text();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        db::prepare(query, sql);
        bindValues(query, sql, values);
        db::exec(query);
        bool inUse = false;
        while (query.next())
            inUse = inUse || query.value(0).toString() != oldSerialNumber;
        if (inUse)
            throw SerialNumberInUse();
    };
    runOperation("RenameSerialNumber", MaintenanceStatements::renameSerialNumber(), values, {&m_machines},
                 refuseNumberInUse);
}

void TdmADOQuelt::ResetAccount()
{
    runOperation("ResetAccount", MaintenanceStatements::resetAccount(), accountValues(), {&m_accountCodes});
}

void TdmADOQuelt::ResetMachine()
{
    runOperation("ResetMachine", MaintenanceStatements::resetMachine(), machineValues(), {&m_machines});
}

void TdmADOQuelt::DeleteGroup()
{
    QVariantMap values = departmentValues();
    values.insert(schema::bindName(column::GroupID),
                  keyValue(m_groups.currentValue(column::GroupID), QMetaType::fromType<int>()));
    // The group id is bound as a typed integer null when no group is current.
    runOperation("DeleteGroup", MaintenanceStatements::deleteGroup(), values, {&m_groups});
}

void TdmADOQuelt::DeleteAllGroups()
{
    runOperation("DeleteAllGroups", MaintenanceStatements::deleteAllGroups(), departmentValues(), {&m_groups});
}

} // namespace quelt::tool

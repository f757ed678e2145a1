#pragma once

#include "TableComponent.h"

#include <QObject>
#include <QSqlDatabase>
#include <QVariantMap>

#include <functional>

namespace quelt {
class MessageSink;
}

namespace quelt::tool {

struct Statement;

// The administrator tool's data module (instance dmADOQuelt): its one database connection, the
// four tables its main window lists, and the maintenance operations. Each operation runs in one
// transaction of its own, reopens the lists it changed and reports its own failure.
class TdmADOQuelt : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *ConnectionName = "queltool";

    // Shows the connection failure text in the platform's own message box.
    using ConnectionFailurePresenter = std::function<void(const QString &text)>;

    TdmADOQuelt(MessageSink &messages, ConnectionFailurePresenter connectionFailure, QObject *parent = nullptr);
    ~TdmADOQuelt() override;

    // Connects as QueltDB.ini beside the tool says and opens the four tables; the first department
    // becomes current. On failure shows the connection failure text, emits connectionFailed()
    // (the main window closes on it, which ends the tool) and returns false.
    bool ConnectDatabase();
    // Disconnects and connects again; afterwards the first department is current.
    bool ReconnectDatabase();
    bool isConnected() const;

    void DeleteAccount();
    void DeleteAllAccounts();
    void DeleteDepartment();
    void DeleteMachine();
    void DeleteAllMachines();
    void RenameSerialNumber(const QString &oldSerialNumber, const QString &newSerialNumber);
    void ResetAccount();
    void ResetMachine();
    void DeleteGroup();
    void DeleteAllGroups();

    TableComponent &MSTblDepartments() { return m_departments; }
    TableComponent &mstblMachines() { return m_machines; }
    TableComponent &mstblAccountCodes() { return m_accountCodes; }
    TableComponent &mstblGroups() { return m_groups; }

    QSqlDatabase QueltConnection() const;

    // The connection failure text for the database and server named by the settings.
    static QString connectionFailureText(const QString &databaseName, const QString &serverName);

Q_SIGNALS:
    void connectionFailed();

private:
    // Runs inside the operation's transaction before its statements; throws to refuse.
    using Precheck = std::function<void(QSqlDatabase db)>;
    // Runs the statements in one transaction with the values, commits and reopens the tables.
    void runOperation(const char *name, const QList<Statement> &statements, const QVariantMap &values,
                      const QList<TableComponent *> &reopen, const Precheck &precheck = {});
    QVariantMap departmentValues() const;
    QVariantMap accountValues() const;
    QVariantMap machineValues() const;
    void reopen(TableComponent &table);
    void departmentChanged();
    void disconnectDatabase();
    QVariant currentDepartmentId() const;

    MessageSink &m_messages;
    ConnectionFailurePresenter m_connectionFailure;
    TableComponent m_departments;
    TableComponent m_machines;
    TableComponent m_accountCodes;
    TableComponent m_groups;
    bool m_connected = false;
    bool m_reopening = false;
};

} // namespace quelt::tool

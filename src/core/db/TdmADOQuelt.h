#pragma once

#include "DataSet.h"
#include "ReportQuery.h"
#include "SqlDialect.h"

#include "core/settings/QueltDbSettings.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>

#include <functional>

namespace quelt::db {

class DataModuleObserver;

// The main program's data module (instance dmADOQuelt): the one database connection and every
// data set of the program. Windows show its data sets (DataSet is a Qt model) and core operations
// (processing, collection, editors) read them and write through it.
//
// The current row of atblDepartments is the current department of the whole program: every
// department-scoped data set and query follows it. Move it with setCurrentDepartment(); the signal
// departmentChanged() tells the rest of the program.
class TdmADOQuelt : public QObject
{
    Q_OBJECT

public:
    // Opens a connection for the settings: DatabaseConnection::open by default; tests may reach
    // the database another way (QODBC to PostgreSQL). Throws DbError on failure.
    using Connector = std::function<QSqlDatabase(const QueltDbSettings &settings, const QString &programFolder,
                                                 const QString &connectionName)>;

    explicit TdmADOQuelt(QObject *parent = nullptr, const QString &connectionName = QStringLiteral("QueltConnection"));
    ~TdmADOQuelt() override;

    // --- Module initialization and settings
    // Whether the ODBC data source "QueltMSSQL" is registered; the program sets ExportClicksIsView
    // from it once, before any window exists.
    static bool odbcDataSourceRegistered();
    bool exportClicksIsView() const { return m_exportClicksIsView; }
    void setExportClicksIsView(bool isView) { m_exportClicksIsView = isView; }
    void setConnector(Connector connector);
    void setObserver(DataModuleObserver *observer) { m_observer = observer; }
    DataModuleObserver *observer() const { return m_observer; }
    // The folder QueltDB.ini and the default department's folders are taken from (AppPath by default).
    void setProgramFolder(const QString &folder);
    QString programFolder() const;
    // The computer name of the default server name (AppPath::computerName() by default).
    void setComputerName(const QString &name) { m_computerName = name; }
    // The settings of the last connection attempt.
    const QueltDbSettings &settings() const { return m_settings; }

    // --- Connection
    // Reads QueltDB.ini, connects, opens the data sets of the start in their order, drops and
    // re-creates ExportClicks as needed. On failure: the observer's connectionFailed() with the
    // texts 338-341, and false.
    bool ConnectDatabase();
    // Disconnects, connects anew (settings read again) and returns to the department that was
    // current (the first row when it is gone). False when the connection failed.
    bool ReconnectDatabase();
    // Closes every data set and the connection.
    void DisconnectDatabase();
    bool isConnected() const;
    // The connection (QueltConnection); invalid while disconnected.
    QSqlDatabase database() const;
    SqlDialect dialect() const;
    // The text of the last connection failure.
    QString connectionFailureText() const { return m_failureText; }

    // --- Departments
    // Inserts the default department (texts 4, 42, 43, server "0.0.0.0", the new-department
    // defaults) and makes it current. Throws DbError.
    void AddDefaultDepartment();
    // AddDefaultDepartment() only when connected and Departments holds no row; returns whether it added one.
    bool addDefaultDepartmentIfEmpty();
    // DepartmentID of the current department, or -1 when there is none.
    int currentDepartmentId() const;
    QSqlRecord currentDepartment() const;
    // Makes the department with that DepartmentID current; false (nothing moves) when there is none.
    bool setCurrentDepartment(int departmentId);

    // --- The data-set rules. Core code and editors call these around storing a row.
    // A new Departments row with the new-department defaults (atblDepartmentsNewRecord).
    QSqlRecord newDepartmentRecord() const;
    // A new Machines row of the current department with its default charges (atblMachinesNewRecord).
    QSqlRecord newMachineRecord() const;
    // A negative or NULL click charge becomes 0 (atblMachinesBeforePost).
    static void atblMachinesBeforePost(QSqlRecord &machine);
    // After a device row was stored: re-reads atblMachines (keeping its row) unless UpdatingTotals.
    void atblMachinesAfterPost();
    // After an account code was stored: always re-reads atblAccountCodes.
    void atblAccountCodesAfterPost();
    // Store a row and apply the rules above. A record without DepartmentID (new department) is
    // inserted and gets its generated key; isNew chooses INSERT or UPDATE for the keyed tables, and
    // an UPDATE finds the row by originalKey (or the record's own key). Throw DbError.
    void postDepartment(QSqlRecord &department);
    void postMachine(QSqlRecord &machine, bool isNew, const QVariantMap &originalKey = {});
    void postAccountCode(QSqlRecord &accountCode, bool isNew, const QVariantMap &originalKey = {});

    // The calculated fields.
    static QString accountCodeAndName(const QVariant &accountCode, const QVariant &userName);
    static QString serialNumberAndDeviceName(const QVariant &serialNumber, const QVariant &deviceName);

    // --- Hooks of the process run
    // True while UpdateTotals or UpdateMachineTotals runs: a stored device row does not re-read atblMachines.
    bool UpdatingTotals() const { return m_updatingTotals; }
    void setUpdatingTotals(bool updating) { m_updatingTotals = updating; }
    // One step of the process run's progress: with the collection dialog's progress bar (from the
    // observer) sets the range 0..4 and the position min(counter, 4), then adds 1 to the counter;
    // without it does nothing.
    void StepProgress(int &stepCounter);
    // Passes a line to the log (the observer's logMessage).
    void LogMessage(const QString &line);
    // Closes and reopens the master and detail queries and the device totals the main window
    // shows (RefreshMasters uses it); they stand on their first rows.
    void reopenMasterQueries();

    // --- Data sets (components), named as the program names them
    DataSet *atblDepartments;
    DataSet *atblMachines;
    DataSet *atblAccountCodes;
    DataSet *atblAccountCodesFast;
    DataSet *atblClicks;
    DataSet *atblMachineClicks;
    DataSet *atblInputData;
    DataSet *atblMachineInputData;
    DataSet *atblStandAloneData;
    DataSet *atblBillingHistory;
    DataSet *atblGroups;
    DataSet *aqryMachinesMaster;
    DataSet *aqryAccountsDetail;
    DataSet *aqryMachineTotals;
    DataSet *aqryAccountsMaster;
    DataSet *aqryMachinesDetail;
    DataSet *aqryAccountTotals;
    DataSet *qryMachineClicksMachineMaster;
    DataSet *aqryBillingHistory;
    DataSet *qryGroupMembers;
    DataSet *aqryAllMachines;
    DataSet *aqryTransform;
    // The report queries: no master, so their parameters are only those each run binds.
    ReportQuery aqryRptMultiAccountCode;
    ReportQuery aqryRptMultiMachine;
    ReportQuery aqryRptMultiGroup;
    ReportQuery qryRptDevicetotals;
    // The user reports' data set "UserGroupClicks": per-account totals of a department with the
    // groups of their account codes, one row per group. No master: the caller sets DepartmentID.
    DataSet *qryReportUserGroupClicks;

    // Every data set, and those open after ConnectDatabase in the order they are opened.
    QList<DataSet *> dataSets() const { return m_all; }
    QList<DataSet *> dataSetsOpenedAtStart() const { return m_openAtStart; }
    DataSet *dataSet(const QString &name) const;

Q_SIGNALS:
    // The current department changed (also after connecting, and to -1 when disconnected).
    void departmentChanged(int departmentId);
    void connected();
    void disconnected();

private:
    DataSet *make(const QString &name, const QString &sql, DataSet *master, const QStringList &keys = {});
    void buildDataSets();
    void prepareExportClicks();
    QString failureText() const;

    QString m_connectionName;
    Connector m_connector;
    DataModuleObserver *m_observer = nullptr;
    QString m_programFolder;
    QString m_computerName;
    QueltDbSettings m_settings;
    QString m_failureText;
    bool m_exportClicksIsView = false;
    bool m_updatingTotals = false;
    bool m_connected = false;
    int m_reportedDepartment = -2;
    QList<DataSet *> m_all;
    QList<DataSet *> m_openAtStart;
};

} // namespace quelt::db

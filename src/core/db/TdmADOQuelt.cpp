/*
 * A data module that owns every named DataSet of the application. The sets are built once, with no
 * SQL and no database. Most follow atblDepartments as master, while the detail and totals queries
 * follow the machine or account master queries. ConnectDatabase obtains a connection through a
 * replaceable connector, hands it to every set, assigns statements for that connection's dialect,
 * opens a fixed start set and prepares ExportClicks. The post helpers write single rows through
 * RecordWriter and then refresh the open sets. An optional observer receives connection failures,
 * progress steps and log lines.
 */
#include "TdmADOQuelt.h"

#include "DataModuleName.h"
#include "DataModuleObserver.h"
#include "DatabaseConnection.h"
#include "DbError.h"
#include "ExportClicksView.h"
#include "core/common/Money.h"
#include "RecordWriter.h"
#include "ReportQueryLines.h"
#include "Schema.h"
#include "Transaction.h"

#include "core/common/ProgressSink.h"
#include "core/settings/AppPath.h"
#include "core/settings/OdbcDataSources.h"
#include "core/texts/TextCatalogue.h"

#include <QSqlField>
#include <QSqlQuery>

namespace quelt::db {

namespace column = schema::column;

namespace {

// The total and meter columns that both detail queries of the main window show, with the
// column that names the other side (SerialNumber or AccountCode) in the middle.
QString detailColumns(const QString &otherSide)
{
    // The one %1 is placed between BillingAmountDate and CumulativeTotalColour, so both detail
    // queries return the same column order apart from that column.
    return QStringLiteral(
               "C.CumulativeTotal, C.TotalBilledFor, C.CumulativeTotalBW, C.BillingAmountBW, C.TotalBilledForBW, "
               "C.BillingAmountDate, C.%1, C.CumulativeTotalColour, C.BillingAmountColour, C.TotalBilledForColour, "
               "C.CumulativePrintsBW, C.CumulativePrintsColour, C.CumulativeCopiesBW, C.CumulativeCopiesColour, "
               "C.CumulativeCopiesSingleColour, C.CumulativeCopiesTwoColour, C.LastPrintsBW, C.LastPrintsColour, "
               "C.LastCopiesBW, C.CumulativeLine1Fax, C.CumulativeLine2Fax, C.CumulativeIFaxSend, C.CumulativeIPFaxSend, "
               "C.CumulativeScanSingleColour, C.CumulativeScanTwoColour, C.CumulativeScanColour, C.CumulativeScanBW, "
               "C.LastCopiesColour, C.LastCopiesSingleColour")
        .arg(otherSide);
}

// The text without its trailing blanks, as the server's RTRIM gives it.
QString rightTrimmed(QString text)
{
    // Only spaces are removed; tabs and leading blanks stay.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// CT and TBF of one device or account code, summed in 64 bits.
QString totalsColumns()
{
    // Each column is cast to BIGINT before summing, so large counters do not overflow a 32-bit
    // sum. Under SQL rules, if either sum is NULL the total is NULL.
    return QStringLiteral(
        "SUM(CAST(C.CumulativeTotalBW AS BIGINT)) + SUM(CAST(C.CumulativeTotalColour AS BIGINT)) AS CT, "
        "SUM(CAST(C.TotalBilledForBW AS BIGINT)) + SUM(CAST(C.TotalBilledForColour AS BIGINT)) AS TBF");
}

// Returns a record with every schema column of the table, in schema order, all null, so setValue
// by name works for each of them.
QSqlRecord emptyRecord(const QString &table)
{
    QSqlRecord record;
    for (const schema::Column &column : schema::table(table).columns)
        record.append(QSqlField(column.name));
    return record;
}

} // namespace

// The constructor only prepares: no connection is opened until ConnectDatabase.
TdmADOQuelt::TdmADOQuelt(QObject *parent, const QString &connectionName)
    : QObject(parent)
    , m_connectionName(connectionName)
{
    setObjectName(db::DataModuleName);
    // setConnector can replace this before ConnectDatabase; the connector may return a closed
    // database, which ConnectDatabase treats as a failure.
    m_connector = [](const QueltDbSettings &settings, const QString &folder, const QString &name) {
        return DatabaseConnection::open(settings, folder, name);
    };
    // Read once here; ConnectDatabase uses it on every attempt to choose the settings.
    m_computerName = AppPath::computerName();
    buildDataSets();
}

TdmADOQuelt::~TdmADOQuelt()
{
    DisconnectDatabase();
}

bool TdmADOQuelt::odbcDataSourceRegistered()
{
    return OdbcDataSources::isRegistered(QStringLiteral("QueltMSSQL"));
}

void TdmADOQuelt::setConnector(Connector connector)
{
    m_connector = std::move(connector);
}

void TdmADOQuelt::setProgramFolder(const QString &folder)
{
    // A non-empty folder always ends with '/', so programFolder() + "Archive" forms a path:
    // "C:/Quelt" becomes "C:/Quelt/". An empty value stays empty, so programFolder falls back to
    // AppPath::get().
    m_programFolder = folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString TdmADOQuelt::programFolder() const
{
    return m_programFolder.isEmpty() ? AppPath::get() : m_programFolder;
}

// Each set is parented to this object, so Qt deletes it with the module. m_all keeps creation
// order, and DisconnectDatabase relies on that order to close followers before masters.
DataSet *TdmADOQuelt::make(const QString &name, const QString &sql, DataSet *master, const QStringList &keys)
{
    auto *ds = new DataSet(name, this);
    ds->setSql(sql);
    ds->setMaster(master);
    ds->setKeyFields(keys);
    m_all.append(ds);
    return ds;
}

// Every master is made before the sets that follow it; reordering these calls would break the
// reverse-order close.
void TdmADOQuelt::buildDataSets()
{
    // The statements are set when the connection's dialect is known (ConnectDatabase).
    atblDepartments = make(QStringLiteral("atblDepartments"), {}, nullptr, {column::DepartmentID});
    atblMachines
        = make(QStringLiteral("atblMachines"), {}, atblDepartments, {column::DepartmentID, column::SerialNumber});
    atblAccountCodes
        = make(QStringLiteral("atblAccountCodes"), {}, atblDepartments, {column::DepartmentID, column::AccountCode});
    atblAccountCodesFast = make(QStringLiteral("atblAccountCodesFast"), {}, atblDepartments,
                                {column::DepartmentID, column::AccountCode});
    atblClicks = make(QStringLiteral("atblClicks"), {}, atblDepartments,
                      {column::DepartmentID, column::SerialNumber, column::AccountCode});
    atblMachineClicks
        = make(QStringLiteral("atblMachineClicks"), {}, atblDepartments, {column::DepartmentID, column::SerialNumber});
    atblInputData = make(QStringLiteral("atblInputData"), {}, atblDepartments, {QStringLiteral("InputDataID")});
    atblMachineInputData
        = make(QStringLiteral("atblMachineInputData"), {}, atblDepartments, {QStringLiteral("InputDataID")});
    atblStandAloneData
        = make(QStringLiteral("atblStandAloneData"), {}, atblDepartments, {QStringLiteral("StandAloneDataID")});
    atblBillingHistory = make(QStringLiteral("atblBillingHistory"), {}, atblDepartments);
    atblGroups = make(QStringLiteral("atblGroups"), {}, atblDepartments, {column::GroupID});
    aqryMachinesMaster = make(QStringLiteral("aqryMachinesMaster"), {}, atblDepartments, {column::SerialNumber});
    aqryAccountsDetail = make(QStringLiteral("aqryAccountsDetail"), {}, aqryMachinesMaster);
    aqryMachineTotals = make(QStringLiteral("aqryMachineTotals"), {}, aqryMachinesMaster);
    aqryAccountsMaster = make(QStringLiteral("aqryAccountsMaster"), {}, atblDepartments, {column::AccountCode});
    aqryMachinesDetail = make(QStringLiteral("aqryMachinesDetail"), {}, aqryAccountsMaster);
    aqryAccountTotals = make(QStringLiteral("aqryAccountTotals"), {}, aqryAccountsMaster);
    qryMachineClicksMachineMaster = make(QStringLiteral("qryMachineClicksMachineMaster"), {}, aqryMachinesMaster);
    aqryBillingHistory = make(QStringLiteral("aqryBillingHistory"), {}, aqryAccountsMaster);
    qryGroupMembers = make(QStringLiteral("qryGroupMembers"), {}, atblDepartments, {QStringLiteral("GroupMemberID")});
    aqryAllMachines = make(QStringLiteral("aqryAllMachines"), {}, atblDepartments, {column::SerialNumber});
    // The export's query: reads ExportClicks at first; the export sets its own statement.
    aqryTransform = make(QStringLiteral("aqryTransform"), QStringLiteral("SELECT * FROM ExportClicks"), nullptr);
    aqryRptMultiAccountCode
        = ReportQuery(make(QStringLiteral("aqryRptMultiAccountCode"), {}, nullptr), ReportQueryLines::accountCode());
    aqryRptMultiMachine
        = ReportQuery(make(QStringLiteral("aqryRptMultiMachine"), {}, nullptr), ReportQueryLines::machine());
    aqryRptMultiGroup = ReportQuery(make(QStringLiteral("aqryRptMultiGroup"), {}, nullptr), ReportQueryLines::group());
    qryRptDevicetotals
        = ReportQuery(make(QStringLiteral("qryRptDevicetotals"), {}, nullptr), ReportQueryLines::deviceTotals());
    // This statement, like the report queries, is fixed here and is not replaced by
    // assignStatements; it takes one parameter, :DepartmentID.
    qryReportUserGroupClicks = make(
        QStringLiteral("qryReportUserGroupClicks"),
        QStringList{
            QStringLiteral(
                "SELECT Clicks.DepartmentID, AccountCodes.AccountCode, AccountCodes.UserName, Clicks.CumulativeTotalBW, Clicks.CumulativeTotalColour,"),
            QStringLiteral(
                "Clicks.CumulativeTotal, Clicks.CumulativePrintsBW, Clicks.CumulativePrintsColour, Clicks.CumulativeCopiesBW, Clicks.CumulativeCopiesColour,"),
            QStringLiteral(
                "Clicks.CumulativeCopiesTwoColour, Clicks.CumulativeCopiesSingleColour, Clicks.CumulativeFilingPrintsBW, Clicks.CumulativeFilingPrintsColour,"),
            QStringLiteral(
                "Clicks.CumulativeFilingPrintsTwoColour, Clicks.CumulativeFilingPrintsSingleColour, Clicks.CumulativeOtherPrintsBW,"),
            QStringLiteral("Clicks.CumulativeOtherPrintsColour, Groups.Name, Departments.Name AS DepartmentName"),
            QStringLiteral("FROM Departments INNER JOIN"),
            QStringLiteral("Clicks ON Departments.DepartmentID = Clicks.DepartmentID INNER JOIN"),
            QStringLiteral(
                "AccountCodes ON Clicks.DepartmentID = AccountCodes.DepartmentID AND Clicks.AccountCode = AccountCodes.AccountCode AND"),
            QStringLiteral("Departments.DepartmentID = AccountCodes.DepartmentID INNER JOIN"),
            QStringLiteral("GroupMembers ON Clicks.AccountCode = GroupMembers.AccountCode INNER JOIN"),
            QStringLiteral(
                "Groups ON GroupMembers.GroupID = Groups.GroupID AND Departments.DepartmentID = Groups.DepartmentID"),
            QStringLiteral("WHERE (Departments.DepartmentID = :DepartmentID)")}
            .join(QLatin1Char('\n')),
        nullptr);

    // Large tables that no window shows read their rows when first used, not at every re-scoping.
    for (DataSet *ds : {atblAccountCodesFast, atblClicks, atblInputData, atblMachineInputData, atblStandAloneData,
                        atblBillingHistory, aqryTransform})
        ds->setReadOnDemand(true);

    // Computed from each row rather than read from the server.
    atblAccountCodes->addCalculatedField(QStringLiteral("AccountCodeAndName"), [](const QSqlRecord &r) {
        return QVariant(accountCodeAndName(r.value(column::AccountCode), r.value(column::UserName)));
    });
    // The fast twin carries the field, which nothing fills.
    atblAccountCodesFast->addCalculatedField(QStringLiteral("AccountCodeAndName"), nullptr);
    atblMachines->addCalculatedField(QStringLiteral("SerialNumberANdDeviceName"), [](const QSqlRecord &r) {
        return QVariant(serialNumberAndDeviceName(r.value(column::SerialNumber), r.value(column::DeviceName)));
    });

    // The list labels are built here rather than in SQL: a NULL model or user name then leaves
    // its part empty instead of blanking the label, and no engine has to join texts of different
    // collations.
    const auto label = [](const char *open, const char *key, const char *close, const char *name, bool trimKey) {
        // The lambda captures the char pointers by value; they point at string literals, so they
        // stay valid. With trimKey, only trailing spaces are removed from the key.
        return [=](const QSqlRecord &r) {
            const QString keyText = r.value(QLatin1String(key)).toString();
            return QVariant(QLatin1String(open) + (trimKey ? rightTrimmed(keyText) : keyText) + QLatin1String(close)
                            + r.value(QLatin1String(name)).toString());
        };
    };
    // Example: SerialNumber "AB12" and ModelName "X" give "[ AB12 ] X".
    const auto machineLabel = label("[ ", "SerialNumber", " ] ", "ModelName", false);
    for (DataSet *ds : {aqryMachinesMaster, aqryMachinesDetail, aqryAllMachines})
        ds->addCalculatedField(QStringLiteral("Machine"), machineLabel);
    aqryAccountsMaster->addCalculatedField(QStringLiteral("Name"), label("[ ", "AccountCode", " ] ", "UserName", true));
    // Without spaces inside the brackets: an AccountCode of "007  " and UserName "Ann" give
    // "[007]Ann".
    aqryAccountsDetail->addCalculatedField(QStringLiteral("Name"), label("[", "AccountCode", "]", "UserName", true));

    // Opened in this order on connecting. atblClicks and atblInputData are opened even though they
    // read their rows on demand. The sets not listed, such as the report queries,
    // atblStandAloneData and aqryAllMachines, stay closed after connecting.
    m_openAtStart = {atblDepartments,    atblMachines,         atblAccountCodes,
                     atblClicks,         atblMachineClicks,    qryMachineClicksMachineMaster,
                     aqryMachinesMaster, aqryAccountsDetail,   aqryMachineTotals,
                     aqryAccountsMaster, aqryMachinesDetail,   aqryAccountTotals,
                     atblInputData,      atblMachineInputData, aqryBillingHistory,
                     atblGroups,         qryGroupMembers};

    // The current row can move without the department changing, for example on a refresh.
    // Comparing with the last reported id means departmentChanged is emitted only on a real
    // change, with -1 when there is no row.
    connect(atblDepartments, &DataSet::currentRowChanged, this, [this] {
        const int id = currentDepartmentId();
        if (id != m_reportedDepartment) {
            m_reportedDepartment = id;
            Q_EMIT departmentChanged(id);
        }
    });
}

// A linear, case-sensitive search by name; an unknown name gives nullptr.
DataSet *TdmADOQuelt::dataSet(const QString &name) const
{
    for (DataSet *ds : m_all) {
        if (ds->name() == name)
            return ds;
    }
    return nullptr;
}

namespace {

// Called on every connect after the sets have their database, because the StandAlone flag literal
// depends on the connection's dialect.
void assignStatements(TdmADOQuelt &dm, const SqlDialect &d)
{
    const QString byDepartment = QStringLiteral(" WHERE DepartmentID = :DepartmentID");
    // Example: table("Machines", "SerialNumber") gives "SELECT * FROM Machines WHERE DepartmentID
    // = :DepartmentID ORDER BY SerialNumber".
    const auto table = [&](const QString &name, const QString &order) {
        return QStringLiteral("SELECT * FROM %1%2 ORDER BY %3").arg(name, byDepartment, order);
    };

    dm.atblDepartments->setSql(QStringLiteral("SELECT * FROM Departments ORDER BY DepartmentID"));
    dm.atblMachines->setSql(table(schema::Machines, column::SerialNumber));
    dm.atblAccountCodes->setSql(table(schema::AccountCodes, column::AccountCode));
    dm.atblAccountCodesFast->setSql(table(schema::AccountCodes, column::AccountCode));
    dm.atblClicks->setSql(table(schema::Clicks, QStringLiteral("SerialNumber, AccountCode")));
    dm.atblMachineClicks->setSql(table(schema::MachineClicks, column::SerialNumber));
    dm.atblInputData->setSql(table(QStringLiteral("InputData"), QStringLiteral("DepartmentID, InputDataID")));
    dm.atblMachineInputData->setSql(
        table(QStringLiteral("MachineInputData"), QStringLiteral("DepartmentID, InputDataID")));
    // The rows of one staging run (manual entry sets :RunKey); other runs' rows are theirs.
    dm.atblStandAloneData->setSql(QStringLiteral("SELECT * FROM StandAloneData WHERE DepartmentID = :DepartmentID "
                                                 "AND RunKey = :RunKey ORDER BY StandAloneDataID"));
    // Gives :RunKey a bound value before any run sets its own key.
    dm.atblStandAloneData->setParameter(column::RunKey, 0);
    dm.atblBillingHistory->setSql(table(QStringLiteral("BillingHistory"), QStringLiteral("AccountCode, BillingDate")));
    dm.atblGroups->setSql(table(schema::Groups, column::GroupID));

    dm.aqryMachinesMaster->setSql(
        QStringLiteral("SELECT M.DateLastCollected, M.SerialNumber, M.DepartmentID, M.ModelName FROM Machines M "
                       "WHERE M.DepartmentID = :DepartmentID ORDER BY M.SerialNumber"));
    // The sets with :SerialNumber follow aqryMachinesMaster, and those with :AccountCode follow
    // aqryAccountsMaster, as built in buildDataSets.
    dm.aqryAccountsDetail->setSql(
        QStringLiteral("SELECT %1, A.AccountCode, A.UserName FROM Clicks C "
                       "INNER JOIN AccountCodes A ON A.AccountCode = C.AccountCode AND A.DepartmentID = C.DepartmentID "
                       "WHERE C.DepartmentID = :DepartmentID AND C.SerialNumber = :SerialNumber "
                       "ORDER BY A.UserName, A.AccountCode")
            .arg(detailColumns(column::SerialNumber)));
    // Grouping by the one filtered serial number gives at most one row, and no row when the device
    // has no Clicks.
    dm.aqryMachineTotals->setSql(
        QStringLiteral(
            "SELECT C.SerialNumber, %1 FROM Clicks C "
            "INNER JOIN AccountCodes A ON A.AccountCode = C.AccountCode AND A.DepartmentID = C.DepartmentID "
            "WHERE C.DepartmentID = :DepartmentID AND C.SerialNumber = :SerialNumber GROUP BY C.SerialNumber")
            .arg(totalsColumns()));
    dm.aqryAccountsMaster->setSql(
        QStringLiteral("SELECT A.AccountCode, A.DepartmentID, A.UserName FROM AccountCodes A "
                       "WHERE A.DepartmentID = :DepartmentID ORDER BY A.AccountCode, A.UserName"));
    dm.aqryMachinesDetail->setSql(
        QStringLiteral("SELECT %1, M.SerialNumber, M.ModelName FROM Clicks C "
                       "INNER JOIN Machines M ON M.SerialNumber = C.SerialNumber AND M.DepartmentID = C.DepartmentID "
                       "WHERE C.DepartmentID = :DepartmentID AND C.AccountCode = :AccountCode ORDER BY C.SerialNumber")
            .arg(detailColumns(column::AccountCode)));
    dm.aqryAccountTotals->setSql(
        QStringLiteral("SELECT C.AccountCode, %1 FROM Clicks C "
                       "WHERE C.DepartmentID = :DepartmentID AND C.AccountCode = :AccountCode GROUP BY C.AccountCode")
            .arg(totalsColumns()));
    dm.qryMachineClicksMachineMaster->setSql(QStringLiteral(
        "SELECT * FROM MachineClicks WHERE DepartmentID = :DepartmentID AND SerialNumber = :SerialNumber"));
    dm.aqryBillingHistory->setSql(
        QStringLiteral("SELECT * FROM BillingHistory WHERE DepartmentID = :DepartmentID AND AccountCode = :AccountCode "
                       "ORDER BY BillingDate"));
    dm.qryGroupMembers->setSql(
        QStringLiteral("SELECT GM.GroupID, GM.AccountCode, GM.GroupMemberID, GM.AccountCodeDepartment, G.DepartmentID "
                       "FROM GroupMembers GM INNER JOIN Groups G ON G.GroupID = GM.GroupID "
                       "WHERE G.DepartmentID = :DepartmentID ORDER BY GM.GroupMemberID"));
    // Despite the set's name, only devices flagged stand-alone are listed, compared against the
    // dialect's literal for true.
    dm.aqryAllMachines->setSql(
        QStringLiteral("SELECT M.SerialNumber, M.ModelName FROM Machines M "
                       "WHERE M.DepartmentID = :DepartmentID AND M.StandAlone = %1 ORDER BY M.SerialNumber")
            .arg(d.flag(true)));
}

} // namespace

// Built from m_settings, so it names the database and server of the last attempt; it joins four tx
// texts with those names.
QString TdmADOQuelt::failureText() const
{
    return tx(338) + m_settings.databaseName + tx(339) + m_settings.serverName + QLatin1Char('\n') + tx(340)
        + QLatin1Char('\n') + tx(341);
}

// The settings are read before disconnecting, so failureText names the attempt that failed.
// m_connected is set before the sets open because database(), used by prepareExportClicks, returns
// an invalid handle while it is false. Only exceptions derived from std::exception are caught. On
// a failure everything is closed again, the observer is told and false is returned.
bool TdmADOQuelt::ConnectDatabase()
{
    m_settings = QueltDbSettings::readFromFolder(programFolder(), m_computerName);
    DisconnectDatabase();
    m_failureText.clear();
    try {
        QSqlDatabase db = m_connector(m_settings, programFolder(), m_connectionName);
        if (!db.isOpen())
            throw DbError(QStringLiteral("The connection is not open"), db.lastError());
        m_connected = true;
        // std::as_const keeps the range-for from detaching the QList.
        for (DataSet *ds : std::as_const(m_all))
            ds->setDatabase(db);
        assignStatements(*this, SqlDialect::forDatabase(db));
        for (DataSet *ds : std::as_const(m_openAtStart))
            ds->open();
        prepareExportClicks();
    } catch (const std::exception &e) {
        m_failureText = failureText();
        qWarning("dmADOQuelt: cannot connect: %s", e.what());
        DisconnectDatabase();
        if (m_observer)
            m_observer->connectionFailed(m_failureText);
        return false;
    }
    Q_EMIT connected();
    return true;
}

// The drop's result is ignored. A probe then reads ExportClicks; only if the probe fails is the
// table created with the dialect's statement. When the drop succeeds, the probe fails and
// ExportClicks is created anew; when the drop fails and the object still reads, it is kept.
void TdmADOQuelt::prepareExportClicks()
{
    QSqlDatabase db = database();
    // Drop as a view when the ODBC data source is registered, otherwise as a table; either may fail.
    const QString drop
        = m_exportClicksIsView ? QStringLiteral("DROP VIEW ExportClicks") : QStringLiteral("DROP TABLE ExportClicks");
    Savepoint::tolerate(db, [&] {
        QSqlQuery query(db);
        return query.exec(drop);
    });
    const bool readable = Savepoint::tolerate(db, [&] {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        const bool ok = query.exec(QStringLiteral("SELECT * FROM ExportClicks"));
        query.finish();
        return ok;
    });
    if (!readable) {
        QSqlQuery create(db);
        exec(create, createExportClicksStatement(dialect()));
    }
}

// The signal is emitted only when a connection existed, so the call that ConnectDatabase makes
// first, and repeated calls, stay silent.
void TdmADOQuelt::DisconnectDatabase()
{
    const bool wasConnected = m_connected;
    // Followers first, so that closing a master does not make them read again.
    for (auto it = m_all.crbegin(); it != m_all.crend(); ++it)
        (*it)->close();
    // Each set drops its handle, so none keeps the named connection alive when DatabaseConnection
    // closes it.
    for (DataSet *ds : std::as_const(m_all))
        ds->setDatabase(QSqlDatabase());
    m_connected = false;
    DatabaseConnection::close(m_connectionName);
    if (wasConnected)
        Q_EMIT disconnected();
}

// The department is captured before disconnecting, because closing the sets clears the current
// row.
bool TdmADOQuelt::ReconnectDatabase()
{
    const int department = currentDepartmentId();
    DisconnectDatabase();
    if (!ConnectDatabase())
        return false;
    // -1 means no department was current, and the first row is left as is.
    if (department >= 0)
        setCurrentDepartment(department); // a department deleted meanwhile leaves the first one current
    return true;
}

bool TdmADOQuelt::isConnected() const
{
    // All three are checked because the named connection can be removed or closed outside this
    // object while m_connected is still true.
    return m_connected && QSqlDatabase::contains(m_connectionName) && database().isOpen();
}

QSqlDatabase TdmADOQuelt::database() const
{
    // The contains check comes first so that no unknown name is looked up. Passing false to
    // QSqlDatabase::database returns the handle without trying to open it.
    if (!m_connected || !QSqlDatabase::contains(m_connectionName))
        return QSqlDatabase();
    return QSqlDatabase::database(m_connectionName, false);
}

SqlDialect TdmADOQuelt::dialect() const
{
    return SqlDialect::forDatabase(database());
}

// Gives -1 when no row is current or the ID is null; callers treat any negative value as no
// department.
int TdmADOQuelt::currentDepartmentId() const
{
    if (atblDepartments->currentRow() < 0)
        return -1;
    const QVariant id = atblDepartments->value(column::DepartmentID);
    return id.isNull() ? -1 : id.toInt();
}

QSqlRecord TdmADOQuelt::currentDepartment() const
{
    return atblDepartments->currentRecord();
}

bool TdmADOQuelt::setCurrentDepartment(int departmentId)
{
    return atblDepartments->locate({{column::DepartmentID, departmentId}});
}

// 110 and 143 are the standard POP3 and IMAP ports. The directories are placed under
// programFolder().
QSqlRecord TdmADOQuelt::newDepartmentRecord() const
{
    QSqlRecord r = emptyRecord(schema::Departments);
    const QString folder = programFolder();
    r.setValue(QStringLiteral("DefaultChargeBW"), Money::parse(QStringLiteral("0.01"))->toString());
    r.setValue(QStringLiteral("DefaultChargeColour"), Money::parse(QStringLiteral("0.01"))->toString());
    r.setValue(column::ArchiveDirectory, folder + QStringLiteral("Archive"));
    r.setValue(QStringLiteral("AutoArchive"), true);
    r.setValue(column::TemporaryDirectory, folder + QStringLiteral("Temporary"));
    r.setValue(QStringLiteral("AutoPurge"), true);
    r.setValue(QStringLiteral("MailType"), 0);
    r.setValue(QStringLiteral("PopPort"), 110);
    r.setValue(QStringLiteral("ImapPort"), 143);
    r.setValue(QStringLiteral("UseSSL"), false);
    r.setValue(QStringLiteral("UseSPA"), false);
    r.setValue(QStringLiteral("IMAPFolder"), QStringLiteral("InBox"));
    r.setValue(QStringLiteral("DeleteOnRead"), false);
    return r;
}

// The department and its default charges are filled only when a department is current; otherwise
// every field stays null.
QSqlRecord TdmADOQuelt::newMachineRecord() const
{
    QSqlRecord r = emptyRecord(schema::Machines);
    if (currentDepartmentId() >= 0) {
        r.setValue(column::DepartmentID, currentDepartmentId());
        r.setValue(QStringLiteral("ClickChargeBW"), atblDepartments->value(QStringLiteral("DefaultChargeBW")));
        r.setValue(QStringLiteral("ClickChargeColour"), atblDepartments->value(QStringLiteral("DefaultChargeColour")));
    }
    return r;
}

void TdmADOQuelt::atblMachinesBeforePost(QSqlRecord &machine)
{
    // Fields missing from the record are skipped, so partial records can be posted.
    for (const QString &field : {QStringLiteral("ClickChargeBW"), QStringLiteral("ClickChargeColour")}) {
        if (machine.indexOf(field) < 0)
            continue;
        // What is stored is what was compared: the amount to four decimals, or 0.
        const std::optional<Money> charge = Money::fromVariant(machine.value(field));
        // An unparsable value such as "abc" and a negative amount are both stored as Money().
        machine.setValue(field, (!charge || *charge < Money() ? Money() : *charge).toString());
    }
}

void TdmADOQuelt::atblMachinesAfterPost()
{
    // The refresh is skipped while m_updatingTotals is set, and when the set is closed.
    if (!m_updatingTotals && atblMachines->isOpen())
        atblMachines->refresh();
}

void TdmADOQuelt::atblAccountCodesAfterPost()
{
    if (atblAccountCodes->isOpen())
        atblAccountCodes->refresh();
}

void TdmADOQuelt::postDepartment(QSqlRecord &department)
{
    QSqlDatabase db = database();
    // A null ID marks a new department. The ID the insert returns is written back, so the caller's
    // record holds the new key.
    const bool isNew = department.value(column::DepartmentID).isNull();
    if (isNew) {
        const qint64 id = RecordWriter::insert(db, schema::Departments, department);
        department.setValue(column::DepartmentID, id);
    } else if (RecordWriter::update(db, schema::Departments, department) != 1) {
        throw DbError(
            QStringLiteral("The department %1 no longer exists").arg(department.value(column::DepartmentID).toString()),
            DbError::Refusal::MissingRow);
    }
    if (atblDepartments->isOpen()) {
        atblDepartments->refresh();
        // A new department becomes current once the refreshed set contains it.
        if (isNew)
            setCurrentDepartment(department.value(column::DepartmentID).toInt());
    }
}

void TdmADOQuelt::postMachine(QSqlRecord &machine, bool isNew, const QVariantMap &originalKey)
{
    // Charges are normalised before the write. On a throw, atblMachinesAfterPost does not run.
    atblMachinesBeforePost(machine);
    if (isNew)
        RecordWriter::insert(database(), schema::Machines, machine);
    else if (RecordWriter::update(database(), schema::Machines, machine, originalKey) != 1)
        throw DbError(
            QStringLiteral("The device %1 no longer exists").arg(machine.value(column::SerialNumber).toString()),
            DbError::Refusal::MissingRow);
    atblMachinesAfterPost();
}

void TdmADOQuelt::postAccountCode(QSqlRecord &accountCode, bool isNew, const QVariantMap &originalKey)
{
    if (isNew)
        RecordWriter::insert(database(), schema::AccountCodes, accountCode);
    else if (RecordWriter::update(database(), schema::AccountCodes, accountCode, originalKey) != 1)
        throw DbError(QStringLiteral("The account code %1 no longer exists")
                          .arg(accountCode.value(column::AccountCode).toString()),
                      DbError::Refusal::MissingRow);
    atblAccountCodesAfterPost();
}

void TdmADOQuelt::AddDefaultDepartment()
{
    QSqlRecord department = newDepartmentRecord();
    // Translations may be longer than the columns: cut them, so that the first start cannot fail.
    const auto fitted = [](const QString &column, const QString &text) {
        for (const schema::Column &c : schema::table(schema::Departments).columns) {
            if (c.name == column)
                return text.left(c.width);
        }
        return text;
    };
    department.setValue(column::Name, fitted(column::Name, tx(4)));
    department.setValue(QStringLiteral("MailBoxID"), fitted(QStringLiteral("MailBoxID"), tx(42)));
    department.setValue(QStringLiteral("Password"), fitted(QStringLiteral("Password"), tx(43)));
    department.setValue(QStringLiteral("MailServer"), QStringLiteral("0.0.0.0"));
    postDepartment(department);
}

bool TdmADOQuelt::addDefaultDepartmentIfEmpty()
{
    // Adds a department only when connected and the count is 0. A query that yields no row counts
    // as not empty.
    if (!isConnected())
        return false;
    QSqlQuery query(database());
    exec(query, QStringLiteral("SELECT COUNT(*) FROM Departments"));
    const bool empty = query.next() && query.value(0).toInt() == 0;
    query.finish();
    if (!empty)
        return false;
    AddDefaultDepartment();
    return true;
}

// The calculated display fields hold at most 100 characters.
constexpr int CalculatedFieldWidth = 100;

QString TdmADOQuelt::accountCodeAndName(const QVariant &accountCode, const QVariant &userName)
{
    // Both ends of the code are trimmed, and the result is cut to 100 characters: " 42 " and "Ann"
    // give "[42 ] Ann".
    return (QLatin1Char('[') + accountCode.toString().trimmed() + QLatin1String(" ] ") + userName.toString())
        .left(CalculatedFieldWidth);
}

QString TdmADOQuelt::serialNumberAndDeviceName(const QVariant &serialNumber, const QVariant &deviceName)
{
    // Unlike the account label, the serial number is not trimmed.
    return (QLatin1Char('[') + serialNumber.toString() + QLatin1String(" ] ") + deviceName.toString())
        .left(CalculatedFieldWidth);
}

void TdmADOQuelt::StepProgress(int &stepCounter)
{
    // Without an observer or progress sink, nothing happens and the counter does not advance.
    ProgressSink *progress = m_observer ? m_observer->processProgress() : nullptr;
    if (!progress)
        return;
    // The range is fixed at 0 to 4, and the position is clamped: a counter of 6 shows 4 and
    // becomes 7.
    progress->setRange(0, 4);
    progress->setPosition(qBound(0, stepCounter, 4));
    ++stepCounter;
}

void TdmADOQuelt::LogMessage(const QString &line)
{
    if (m_observer)
        m_observer->logMessage(line);
}

void TdmADOQuelt::reopenMasterQueries()
{
    // Only sets that are already open are re-read; closed ones stay closed.
    for (DataSet *ds : {atblMachineClicks, aqryMachinesMaster, aqryAccountsMaster}) {
        if (ds->isOpen())
            ds->open();
    }
}

} // namespace quelt::db

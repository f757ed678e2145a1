#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The database's tables and columns as the programs know them: one list, in table order, that the
// code takes column names from (never typed by hand in several places). db/*.sql create the same.
namespace quelt::db::schema {

enum class ColumnKind {
    Generated, // integer key the server assigns
    Integer, // plain integer (keys, ports, types)
    Counter, // 32-bit count, reading or total; defaults to 0
    Text, // Unicode text of at most `width` characters
    Money, // exact amount, DECIMAL(19,4)
    DateTime, // naive date-time, NULL allowed
    Flag, // Boolean
};

struct Column
{
    QString name;
    ColumnKind kind;
    int width = 0; // characters, for Text
    bool key = false; // part of the table's natural or generated key
};

struct Table
{
    QString name;
    QList<Column> columns;
};

// The column names the code writes as keys, record fields and bind names.
namespace column {
inline const QString DepartmentID = QStringLiteral("DepartmentID");
inline const QString SerialNumber = QStringLiteral("SerialNumber");
inline const QString AccountCode = QStringLiteral("AccountCode");
inline const QString GroupID = QStringLiteral("GroupID");
inline const QString Name = QStringLiteral("Name");
inline const QString UserName = QStringLiteral("UserName");
inline const QString ModelName = QStringLiteral("ModelName");
inline const QString DeviceName = QStringLiteral("DeviceName");
inline const QString TemporaryDirectory = QStringLiteral("TemporaryDirectory");
inline const QString ArchiveDirectory = QStringLiteral("ArchiveDirectory");
inline const QString RunKey = QStringLiteral("RunKey");
inline const QString GroupMemberID = QStringLiteral("GroupMemberID");
inline const QString AccountCodeDepartment = QStringLiteral("AccountCodeDepartment");
inline const QString StandAlone = QStringLiteral("StandAlone");
inline const QString StandAloneDataID = QStringLiteral("StandAloneDataID");
inline const QString Location = QStringLiteral("Location");
inline const QString MachineCode = QStringLiteral("MachineCode");
inline const QString DateLastCollected = QStringLiteral("DateLastCollected");
inline const QString TotalCopies = QStringLiteral("TotalCopies");
inline const QString TotalPrints = QStringLiteral("TotalPrints");
inline const QString TotalScans = QStringLiteral("TotalScans");
inline const QString TotalFaxes = QStringLiteral("TotalFaxes");
inline const QString CurrentReadingBW = QStringLiteral("CurrentReadingBW");
inline const QString CurrentReadingColour = QStringLiteral("CurrentReadingColour");
inline const QString ReadingDate = QStringLiteral("ReadingDate");
} // namespace column

// The bind name of a statement parameter that takes a column's value (":DepartmentID").
inline QString bindName(const QString &column)
{
    return QLatin1Char(':') + column;
}

// Table names.
inline const QString Departments = QStringLiteral("Departments");
inline const QString Machines = QStringLiteral("Machines");
inline const QString AccountCodes = QStringLiteral("AccountCodes");
inline const QString Clicks = QStringLiteral("Clicks");
inline const QString MachineClicks = QStringLiteral("MachineClicks");
inline const QString InputData = QStringLiteral("InputData");
inline const QString MachineInputData = QStringLiteral("MachineInputData");
inline const QString StandAloneData = QStringLiteral("StandAloneData");
inline const QString StagingRuns = QStringLiteral("StagingRuns");
inline const QString BillingHistory = QStringLiteral("BillingHistory");
inline const QString Groups = QStringLiteral("Groups");
inline const QString GroupMembers = QStringLiteral("GroupMembers");

// The twelve tables, in the order the schema scripts create them.
const QList<Table> &tables();
// One table; throws std::out_of_range for a name that is no table (names compare without case).
const Table &table(const QString &name);
// The column names of a table in table order.
QStringList columnNames(const QString &table);
// The counter columns of a table (every column of kind Counter), in table order.
QStringList counterColumns(const QString &table);
// The key columns of a table.
QStringList keyColumns(const QString &table);
// Whether a table has a column of that name (without case); sets *canonical to its spelling.
bool hasColumn(const QString &table, const QString &column, QString *canonical = nullptr);

// The meters of the totals tables. Each meter X has the columns "Last" + X and "Cumulative" + X.
// Per account (Clicks, InputData): group A (14) and group B (20).
const QStringList &accountMetersA();
const QStringList &accountMetersB();
// Per device (MachineClicks, MachineInputData): group A' (8) and group B' (16).
const QStringList &deviceMetersA();
const QStringList &deviceMetersB();

// The views.
inline const QString ExportClicks = QStringLiteral("ExportClicks");
inline const QString ExportMachineClicks = QStringLiteral("ExportMachineClicks");
const QStringList &views();
// Columns that ExportClicks adds after every column of Clicks.
const QStringList &exportClicksExtraColumns();

// The kind of a column of that name in any table or view (names compare without case); nothing
// for a name that is no column (a display query's own column).
std::optional<ColumnKind> kindOfColumn(const QString &column);

// Every table, view and column name the programs use, plus the display queries' own column names:
// the list from which names folded to lower case are mapped back to their spelling.
const QStringList &allKnownNames();

} // namespace quelt::db::schema

/*
 * Holds the program's fixed catalogue of tables, with each column's kind, text width and key flag,
 * and lists of names derived from it. buildTables() assembles every table once, on the first call
 * to tables(), from small helpers for text, typed and counter columns. The two totals tables share
 * their first 14 columns and take their counters from the meter lists, once with the prefix
 * "Cumulative" and once with "Last". Every lookup scans that list, matching table and column names
 * without regard to case and throwing std::out_of_range for an unknown table; the kind map and the
 * known-name list are likewise built once from it.
 */
#include "Schema.h"

#include <QHash>

#include <stdexcept>

namespace quelt::db::schema {

namespace {

using K = ColumnKind;

// width is the text length; key puts the column among the row's key columns that keyColumns
// returns.
Column text(const QString &name, int width, bool key = false)
{
    return Column{name, K::Text, width, key};
}
// Columns other than text carry width 0.
Column col(const QString &name, ColumnKind kind, bool key = false)
{
    return Column{name, kind, 0, key};
}
// Each meter becomes a Counter column named prefix plus meter, for example "Cumulative" and
// "PrintsBW" give "CumulativePrintsBW"; counters are never key columns.
void addCounters(QList<Column> &columns, const QString &prefix, const QStringList &meters)
{
    for (const QString &m : meters)
        columns.append(Column{prefix + m, K::Counter, 0, false});
}
// Space-separated names without prefix, for example "TotalCopies TotalPrints" gives two counters.
void addCounters(QList<Column> &columns, const char *names)
{
    addCounters(columns, QString(), QString::fromLatin1(names).split(QLatin1Char(' ')));
}

// Columns 1 to 14 of both totals tables.
QList<Column> totalsHead()
{
    // Both totals tables are keyed by DepartmentID and SerialNumber; Clicks adds AccountCode as a
    // third key column.
    return {col(column::DepartmentID, K::Integer, true),
            text(column::SerialNumber, 16, true),
            col("LastReadingBW", K::Counter),
            col("LastReadingColour", K::Counter),
            col("DateLastCollected", K::DateTime),
            col("CumulativeTotalBW", K::Counter),
            col("TotalBilledForBW", K::Counter),
            col("BillingAmountBW", K::Counter),
            col("CumulativeTotalColour", K::Counter),
            col("TotalBilledForColour", K::Counter),
            col("BillingAmountColour", K::Counter),
            col("BillingAmountDate", K::DateTime),
            col("CumulativeTotal", K::Counter),
            col("TotalBilledFor", K::Counter)};
}

// The order here is the order every lookup scans; when a column name appears in several tables,
// the last one decides its kind in kindOfColumn.
QList<Table> buildTables()
{
    QList<Table> t;
    // DepartmentID is Generated here and plain Integer in the other tables; RecordWriter leaves
    // Generated columns out of what it writes.
    t.append(
        Table{Departments,
              {col(column::DepartmentID, K::Generated, true), text(column::Name, 50), text("MailBoxID", 50),
               text("Password", 20), text("MailServer", 100), col("DefaultChargeBW", K::Money),
               col("DefaultChargeColour", K::Money), col("DeleteOnRead", K::Flag), text(column::ArchiveDirectory, 80),
               col("AutoArchive", K::Flag), text(column::TemporaryDirectory, 80), col("AutoPurge", K::Flag),
               col("PopPort", K::Integer), col("ImapPort", K::Integer), col("UseSSL", K::Flag),
               col("MailType", K::Integer), col("UseSPA", K::Flag), text("IMAPFolder", 100)}});
    t.append(Table{Machines,
                   {text(column::SerialNumber, 16, true), col(column::DepartmentID, K::Integer, true),
                    text(column::ModelName, 16), col("ClickChargeBW", K::Money), col("ClickChargeColour", K::Money),
                    col("DateLastCollected", K::DateTime), col("StandAlone", K::Flag), text(column::DeviceName, 50),
                    text("MachineCode", 50), text("Location", 100)}});
    t.append(Table{AccountCodes,
                   {col(column::DepartmentID, K::Integer, true), text(column::UserName, 50),
                    text(column::AccountCode, 255, true)}});

    // Clicks: 14 head columns, the 14 meters of list A twice (Cumulative, Last), the 20 of list B
    // twice, then AccountCode: 14 + 28 + 40 + 1 = 83 columns.
    QList<Column> clicks = totalsHead();
    addCounters(clicks, QStringLiteral("Cumulative"), accountMetersA());
    addCounters(clicks, QStringLiteral("Last"), accountMetersA());
    addCounters(clicks, QStringLiteral("Cumulative"), accountMetersB());
    addCounters(clicks, QStringLiteral("Last"), accountMetersB());
    clicks.append(text(column::AccountCode, 255, true));
    t.append(Table{Clicks, clicks});

    // MachineClicks: 14 head columns, the 8 of deviceMetersA twice, the 16 of deviceMetersB twice
    // and 4 totals: 14 + 16 + 32 + 4 = 66 columns, with no AccountCode, so only DepartmentID and
    // SerialNumber are its key.
    QList<Column> machineClicks = totalsHead();
    addCounters(machineClicks, QStringLiteral("Cumulative"), deviceMetersA());
    addCounters(machineClicks, QStringLiteral("Last"), deviceMetersA());
    addCounters(machineClicks, QStringLiteral("Cumulative"), deviceMetersB());
    addCounters(machineClicks, QStringLiteral("Last"), deviceMetersB());
    addCounters(machineClicks, "TotalCopies TotalPrints TotalScans TotalFaxes");
    t.append(Table{MachineClicks, machineClicks});

    // The only key here is the generated InputDataID; RunKey below is a plain integer.
    QList<Column> input = {col("InputDataID", K::Generated, true),
                           col(column::DepartmentID, K::Integer),
                           text(column::SerialNumber, 16),
                           col("ReadingDate", K::DateTime),
                           text(column::ModelName, 16),
                           text(column::DeviceName, 50),
                           text("MachineCode", 50),
                           text("Location", 100)};
    addCounters(input,
                "PrintsBW PrintsColour CopiesBW CopiesColour CopiesSingleColour CurrentReadingBW "
                "CurrentReadingColour ScanBW ScanColour IFaxBW IFaxColour SendFaxBW SendFaxColour ReceiveFaxBW "
                "ReceiveFaxColour FilingPrintsBW FilingPrintsColour FilingPrintsTwoColour FilingPrintsSingleColour "
                "OtherPrintsBW OtherPrintsColour Line1Fax Line2Fax IFaxSend IPFaxSend TotalPagesBw "
                "TotalPagesTwoColour TotalPagesColour CoverageBlack CoverageCyan CoverageMagenta CoverageYellow "
                "ScanTwoColour ScanSingleColour CopiesTwoColour TotalPagesSingleColour");
    input.append(text(column::AccountCode, 255));
    input.append(col(column::RunKey, K::Integer));
    t.append(Table{InputData, input});

    QList<Column> machineInput = {col("InputDataID", K::Generated, true), col(column::DepartmentID, K::Integer),
                                  text(column::SerialNumber, 16)};
    addCounters(machineInput, "CurrentReadingBW CurrentReadingColour");
    // columnNames follows this order, so here the two readings come before ReadingDate, unlike in
    // InputData.
    machineInput.append({col("ReadingDate", K::DateTime), text(column::ModelName, 16), text(column::DeviceName, 50),
                         text("MachineCode", 50), text("Location", 100)});
    addCounters(machineInput,
                "PrintsBW PrintsColour CopiesBW CopiesColour CopiesSingleColour CopiesTwoColour ScanBW "
                "ScanColour FilingPrintsBW FilingPrintsColour FilingPrintsTwoColour FilingPrintsSingleColour "
                "OtherPrintsBW OtherPrintsColour ScanTwoColour ScanSingleColour FaxPrint IFaxPrint FaxSent IFaxSent");
    machineInput.append(col(column::RunKey, K::Integer));
    t.append(Table{MachineInputData, machineInput});

    QList<Column> standAlone = {col("StandAloneDataID", K::Generated, true),
                                col(column::DepartmentID, K::Integer),
                                text(column::SerialNumber, 16),
                                col("ReadingDate", K::DateTime),
                                text(column::ModelName, 16),
                                text(column::DeviceName, 50),
                                text("MachineCode", 12),
                                text("Location", 100)};
    addCounters(standAlone, "CurrentReadingBW CurrentReadingColour");
    standAlone.append(text(column::AccountCode, 255));
    standAlone.append(col(column::RunKey, K::Integer));
    t.append(Table{StandAloneData, standAlone});
    // RunKey is generated here and a plain integer in the input tables.
    t.append(Table{StagingRuns,
                   {col(column::RunKey, K::Generated, true), col(column::DepartmentID, K::Integer),
                    col("LeaseExpires", K::Integer)}});

    // No column is a key, so RecordWriter's update, remove and read throw for this table.
    t.append(
        Table{BillingHistory,
              {text(column::AccountCode, 255), col(column::DepartmentID, K::Integer), text(column::SerialNumber, 16),
               col("AmountBilledForBW", K::Money), col("AmountBilledForColour", K::Money),
               col("BillingDate", K::DateTime), col("AmountBilledForTotal", K::Money)}});
    t.append(Table{
        Groups,
        {col(column::GroupID, K::Generated, true), text(column::Name, 50), col(column::DepartmentID, K::Integer)}});
    t.append(Table{GroupMembers,
                   {col("GroupMemberID", K::Generated, true), col(column::GroupID, K::Integer),
                    text(column::AccountCode, 255), col("AccountCodeDepartment", K::Integer)}});
    return t;
}

} // namespace

const QStringList &accountMetersA()
{
    // Split once, on the first call; the reference stays valid for the rest of the run.
    static const QStringList meters
        = QStringLiteral(
              "PrintsBW PrintsColour CopiesBW CopiesColour CopiesTwoColour CopiesSingleColour ScanBW ScanColour "
              "IFaxBW IFaxColour SendFaxBW SendFaxColour ReceiveFaxBW ReceiveFaxColour")
              .split(QLatin1Char(' '));
    return meters;
}

const QStringList &accountMetersB()
{
    static const QStringList meters
        = QStringLiteral(
              "FilingPrintsBW FilingPrintsColour FilingPrintsTwoColour FilingPrintsSingleColour OtherPrintsBW "
              "OtherPrintsColour ScanTwoColour ScanSingleColour Line1Fax Line2Fax IFaxSend IPFaxSend TotalPagesBw "
              "TotalPagesTwoColour TotalPagesSingleColour TotalPagesColour CoverageBlack CoverageCyan CoverageMagenta "
              "CoverageYellow")
              .split(QLatin1Char(' '));
    return meters;
}

const QStringList &deviceMetersA()
{
    // The first eight meters of list A, PrintsBW to ScanColour.
    static const QStringList meters = accountMetersA().mid(0, 8);
    return meters;
}

const QStringList &deviceMetersB()
{
    static const QStringList meters
        = QStringLiteral(
              "FilingPrintsBW FilingPrintsColour FilingPrintsTwoColour FilingPrintsSingleColour OtherPrintsBW "
              "OtherPrintsColour ScanTwoColour ScanSingleColour FaxPrint IFaxPrint FaxSent IFaxSent TotalPagesBw "
              "TotalPagesTwoColour TotalPagesSingleColour TotalPagesColour")
              .split(QLatin1Char(' '));
    return meters;
}

const QList<Table> &tables()
{
    // Built on the first call; every other function here reads this list.
    static const QList<Table> all = buildTables();
    return all;
}

const Table &table(const QString &name)
{
    for (const Table &t : tables()) {
        // "clicks" finds Clicks; the returned name is the schema's spelling, which RecordWriter
        // puts into its SQL.
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    }
    throw std::out_of_range("no table " + name.toStdString());
}

QStringList columnNames(const QString &tableName)
{
    QStringList names;
    // In declaration order, as buildTables lists them.
    for (const Column &c : table(tableName).columns)
        names.append(c.name);
    return names;
}

QStringList counterColumns(const QString &tableName)
{
    QStringList names;
    for (const Column &c : table(tableName).columns) {
        if (c.kind == ColumnKind::Counter)
            names.append(c.name);
    }
    return names;
}

QStringList keyColumns(const QString &tableName)
{
    QStringList names;
    for (const Column &c : table(tableName).columns) {
        // In declaration order: Clicks gives DepartmentID, SerialNumber, AccountCode, which
        // keyCondition numbers :k0 to :k2.
        if (c.key)
            names.append(c.name);
    }
    return names;
}

bool hasColumn(const QString &tableName, const QString &column, QString *canonical)
{
    for (const Column &c : table(tableName).columns) {
        // The first column that matches wins; canonical may be null when only the answer is
        // wanted.
        if (c.name.compare(column, Qt::CaseInsensitive) == 0) {
            if (canonical)
                *canonical = c.name;
            return true;
        }
    }
    return false;
}

const QStringList &views()
{
    // Seven view names, kept apart from the tables.
    static const QStringList names = {ExportClicks,
                                      ExportMachineClicks,
                                      QStringLiteral("TestMachines"),
                                      QStringLiteral("TestAccountCodes"),
                                      QStringLiteral("TestClicks"),
                                      QStringLiteral("MachineTestMachines"),
                                      QStringLiteral("MachineTestClicks")};
    return names;
}

const QStringList &exportClicksExtraColumns()
{
    // Seventeen names, split once on the first call.
    static const QStringList names
        = QStringLiteral(
              "UserName BillingAmountMonth BillingAmountMonthName BillingAmountYear ClickChargeBW ClickChargeColour "
              "DeviceName ModelName TotalCostBW BillingTotalCostBW BilledTotalCostBW TotalCostColour "
              "BillingTotalCostColour BilledTotalCostColour TotalCost BillingCost BilledCost")
              .split(QLatin1Char(' '));
    return names;
}

std::optional<ColumnKind> kindOfColumn(const QString &column)
{
    // Maps each lowercased name to its kind; Generated is reported as Integer, so DepartmentID
    // gets one kind whichever table is seen last, since insert replaces an earlier entry.
    static const QHash<QString, ColumnKind> kinds = [] {
        QHash<QString, ColumnKind> map;
        for (const Table &t : tables()) {
            for (const Column &c : t.columns)
                map.insert(c.name.toLower(), c.kind == ColumnKind::Generated ? ColumnKind::Integer : c.kind);
        }
        // These names belong to no table, so they are added by hand.
        map.insert(QStringLiteral("billingamountmonth"), ColumnKind::Integer);
        map.insert(QStringLiteral("billingamountyear"), ColumnKind::Integer);
        map.insert(QStringLiteral("billingamountmonthname"), ColumnKind::DateTime);
        for (const QString &cost : exportClicksExtraColumns()) {
            // "Cost" is matched with case, so the nine cost names become Money while UserName,
            // ClickChargeBW and the others keep the kinds from their tables.
            if (cost.contains(QLatin1String("Cost")))
                map.insert(cost.toLower(), ColumnKind::Money);
        }
        return map;
    }();
    // Lowercased here too, so "CUMULATIVEPRINTSBW" finds Counter; an unknown name gives nullopt.
    const auto it = kinds.constFind(column.toLower());
    if (it == kinds.constEnd())
        return std::nullopt;
    return *it;
}

const QStringList &allKnownNames()
{
    static const QStringList names = [] {
        // Table names with their columns, then views, the export columns and the display names.
        QStringList all;
        for (const Table &t : tables()) {
            all.append(t.name);
            for (const Column &c : t.columns)
                all.append(c.name);
        }
        all += views();
        all += exportClicksExtraColumns();
        // Columns of the display queries and the calculated fields.
        all += QStringLiteral("Machine Name CT TBF AccountCodeAndName SerialNumberANdDeviceName")
                   .split(QLatin1Char(' '));
        // Drops repeats such as DepartmentID, keeping each name's first place; names that differ
        // only in case are both kept.
        all.removeDuplicates();
        return all;
    }();
    return names;
}

} // namespace quelt::db::schema

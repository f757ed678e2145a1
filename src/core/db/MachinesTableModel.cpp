/*
 * Adapts a department's Machines rows for a grid editor. The stand-alone flag becomes a check box,
 * charges are shown and accepted as money text, and DateLastCollected is read as a date-time. Raw
 * values are read through DepartmentTableModel::data, so this class's conversions never apply
 * twice. Before storing, the flag is turned into a bool and the row passes through
 * TdmADOQuelt::atblMachinesBeforePost. Deletions are refused while a device has pages counted but
 * not billed.
 */
#include "MachinesTableModel.h"

#include "DbError.h"
#include "core/common/Money.h"
#include "core/common/NaiveDateTime.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "TdmADOQuelt.h"

#include "core/texts/TextCatalogue.h"

#include <QSqlQuery>

namespace quelt::db {

namespace {

const QString StandAlone = QStringLiteral("StandAlone");

} // namespace

MachinesTableModel::MachinesTableModel(QSqlDatabase db, QObject *parent)
    : DepartmentTableModel(schema::Machines,
                           {QStringLiteral("StandAlone"), QStringLiteral("ClickChargeBW"),
                            QStringLiteral("ClickChargeColour"), QStringLiteral("Location")},
                           db, parent)
{
}

bool MachinesTableModel::isChargeColumn(int column) const
{
    // Field names are compared without regard to case, so a column reported in another case is
    // still recognised.
    const QString name = record().fieldName(column);
    return name.compare(QLatin1String("ClickChargeBW"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("ClickChargeColour"), Qt::CaseInsensitive) == 0;
}

bool MachinesTableModel::isStandAloneColumn(int column) const
{
    return record().fieldName(column).compare(StandAlone, Qt::CaseInsensitive) == 0;
}

bool MachinesTableModel::standAlone(int row) const
{
    // Reads the base model's raw value, not this class's data(), whose EditRole branch itself
    // calls standAlone().
    const QVariant value = DepartmentTableModel::data(index(row, record().indexOf(StandAlone)), Qt::EditRole);
    if (value.isNull())
        return false;
    // A text counts as ticked when it is "1" (spaces around it allowed) or "true" in any case. So
    // " 1 " and "TRUE" tick, while "yes" and "0" do not; other types go by toBool().
    if (value.typeId() == QMetaType::QString)
        return value.toString().trimmed() == QLatin1String("1")
            || value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return value.toBool();
}

QVariant MachinesTableModel::data(const QModelIndex &index, int role) const
{
    if (isStandAloneColumn(index.column())) {
        // Display is empty so the cell shows only its check box; other roles fall through to the
        // code below.
        if (role == Qt::CheckStateRole)
            return standAlone(index.row()) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return QVariant();
        if (role == Qt::EditRole)
            return standAlone(index.row());
    }
    if (role == Qt::DisplayRole
        && record().fieldName(index.column()).compare(QLatin1String("DateLastCollected"), Qt::CaseInsensitive) == 0) {
        // A date-time, whatever form the engine hands it back in.
        const QVariant value = DepartmentTableModel::data(index, role);
        // A NULL is passed on unchanged, so the cell stays empty.
        return value.isNull() ? value : QVariant(readDateTime(value));
    }
    if (isChargeColumn(index.column()) && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        // Both roles give the short money text, so an editor starts from what the cell displays. A
        // value Money::fromVariant cannot read shows as empty.
        const QVariant value = DepartmentTableModel::data(index, Qt::EditRole);
        const auto money = Money::fromVariant(value);
        return money ? QVariant(money->toShortString()) : QVariant();
    }
    return DepartmentTableModel::data(index, role);
}

bool MachinesTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (isStandAloneColumn(index.column()) && (role == Qt::CheckStateRole || role == Qt::EditRole)) {
        // A check state counts as ticked only when it equals Qt::Checked. Either role stores a
        // bool through EditRole.
        const bool ticked = role == Qt::CheckStateRole ? value.toInt() == Qt::Checked : value.toBool();
        return DepartmentTableModel::setData(index, ticked, Qt::EditRole);
    }
    if (isChargeColumn(index.column()) && role == Qt::EditRole) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return DepartmentTableModel::setData(index, QVariant(QMetaType::fromType<QString>()), role);
        const auto money = Money::parse(text);
        if (!money)
            return false; // not an amount: the cell keeps its value
        // Stores Money's own text form of the amount, not the text as typed.
        return DepartmentTableModel::setData(index, money->toString(), role);
    }
    return DepartmentTableModel::setData(index, value, role);
}

Qt::ItemFlags MachinesTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = DepartmentTableModel::flags(index);
    // The flag is a check box; edited as a value it is a choice of false and true.
    if (isStandAloneColumn(index.column()))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool MachinesTableModel::hasUnbilledPages(QSqlDatabase db, const QVariantMap &key)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    prepare(query,
            QStringLiteral("SELECT COUNT(*) FROM Clicks WHERE DepartmentID = :d AND SerialNumber = :s "
                           "AND CumulativeTotal > TotalBilledFor"));
    const SqlDialect dialect = SqlDialect::forDatabase(db);
    dialect.bind(query, QStringLiteral(":d"), key.value(QStringLiteral("DepartmentID")));
    dialect.bind(query, QStringLiteral(":s"), key.value(QStringLiteral("SerialNumber")));
    exec(query);
    // A query that returns no row counts as no unbilled pages. finish() releases the result before
    // the connection is used again.
    const bool unbilled = query.next() && query.value(0).toLongLong() > 0;
    query.finish();
    return unbilled;
}

void MachinesTableModel::checkDeletions(QSqlDatabase db, const QList<QVariantMap> &keys) const
{
    for (const QVariantMap &key : keys) {
        // Stops at the first device with unbilled pages and names it by serial number after text
        // 486.
        if (hasUnbilledPages(db, key))
            throw DbError(tx(486) + QLatin1Char('\n') + key.value(QStringLiteral("SerialNumber")).toString());
    }
}

QSqlRecord MachinesTableModel::valuesToStore(int row) const
{
    QSqlRecord values = DepartmentTableModel::valuesToStore(row);
    // The raw value is replaced by the flag as the check box shows it, so NULL or a text such as
    // "true" is stored as a bool. The before-post step runs last, on the finished values.
    values.setValue(StandAlone, standAlone(row));
    TdmADOQuelt::atblMachinesBeforePost(values);
    return values;
}

} // namespace quelt::db

/*
 * Shows the billing history rows of a db::DataSet as a table of BillingHistoryTable's columns,
 * with one unsaved new row that can follow the stored ones. Edits and deletions of stored rows go
 * to BillingHistoryTable, keyed by the row's values as read; the data set is then read again and a
 * row made current again by its values. The new row lives in m_newRow until posted, and m_busy
 * marks the spans in which the data set is being re-read or the row removed, so that the row is
 * not stored twice. Any failure reaches m_onFailure, and the data set is read again.
 */
#include "BillingHistoryModel.h"

#include "BillingHistoryTable.h"
#include "DataSet.h"
#include "core/common/Money.h"
#include "core/common/NaiveDateTime.h"
#include "Schema.h"

#include <QLocale>
#include <QSqlField>
#include <QSqlRecord>

#include <utility>

namespace quelt {

namespace column = db::schema::column;

BillingHistoryModel::BillingHistoryModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_fields(BillingHistoryTable::columns())
    , m_newRow([this](QSqlRecord &record) {
        // Posting the new row inserts the values given to it, on the database of whatever data set
        // is set at that moment.
        BillingHistoryTable(m_dataSet->database()).insert(db::PendingRow::givenValues(record));
    })
{
}

QStringList BillingHistoryModel::editableFields()
{
    // The columns that flags() makes editable; the others only show.
    return {column::SerialNumber, QStringLiteral("AmountBilledForBW"), QStringLiteral("AmountBilledForColour"),
            QStringLiteral("AmountBilledForTotal"), QStringLiteral("BillingDate")};
}

void BillingHistoryModel::setDataSet(db::DataSet *dataSet)
{
    beginResetModel();
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    // A new row typed under the previous data set is dropped unstored here, unlike in the reset
    // handler below.
    m_hasNewRow = false;
    m_newRow.cancel();
    if (m_dataSet) {
        // The data set reads its rows again (another account code was chosen, the lists were
        // reopened): a new row typed under the rows read before is stored first, as leaving it
        // would, and goes with those rows.
        connect(m_dataSet, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            // dropIfUntouched clears a row never typed into; m_busy is set when the re-read comes
            // from postNewRow, which has stored the row already.
            if (m_hasNewRow && !m_busy && !m_newRow.dropIfUntouched())
                storeNewRow();
            // Held until modelReset, so that postNewRow called meanwhile returns false.
            m_busy = true;
            beginResetModel();
        });
        connect(m_dataSet, &QAbstractItemModel::modelReset, this, [this] {
            // The rows read again hold any row just stored, so the new row leaves the grid as part
            // of the reset, without a removal of its own.
            m_hasNewRow = false;
            m_newRow.cancel();
            endResetModel();
            m_busy = false;
        });
    }
    endResetModel();
}

int BillingHistoryModel::newRow() const
{
    // The new row always sits after the stored rows: with 5 stored rows it is row 5.
    return m_hasNewRow && m_dataSet ? m_dataSet->count() : -1;
}

int BillingHistoryModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataSet)
        return 0;
    return m_dataSet->count() + (m_hasNewRow ? 1 : 0);
}

int BillingHistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

// Only the shown fields, as read; they serve as the key for update and remove and to find the row
// again after a re-read.
QVariantMap BillingHistoryModel::storedRow(int row) const
{
    QVariantMap values;
    const QSqlRecord record = m_dataSet->recordAt(row);
    for (const QString &field : m_fields)
        values.insert(field, record.value(field));
    return values;
}

QVariant BillingHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_dataSet || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QString &field = m_fields[index.column()];
    QVariant value;
    // The new row's values come from m_newRow, not the data set; a row past both gives a null
    // value.
    if (index.row() == newRow())
        value = m_newRow.value(field);
    else if (index.row() < m_dataSet->count())
        value = m_dataSet->recordAt(index.row()).value(field);
    // Only the display text is formatted; EditRole gives the value as stored, for editing.
    if (role == Qt::DisplayRole && !value.isNull() && db::schema::kindOfColumn(field) == db::schema::ColumnKind::Money)
        return amountText(value);
    return value;
}

QString BillingHistoryModel::amountText(const QVariant &value)
{
    const std::optional<Money> money = Money::fromVariant(value);
    if (!money)
        return value.toString();
    // "12.3400" shows as 12.34; the places that hold more than cents stay.
    QString text = money->toString();
    // Cuts zeros while more than two decimals remain: "12.3400" becomes "12.34", "12.3450" becomes
    // "12.345", "-1.5000" becomes "-1.50".
    while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
        text.chop(1);
    // As many decimals as the cut text keeps, in the user's locale.
    return QLocale().toString(text.toDouble(), 'f', int(text.size() - text.indexOf(QLatin1Char('.')) - 1));
}

QVariant BillingHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_fields.size())
        return m_fields[section];
    return {};
}

Qt::ItemFlags BillingHistoryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editableFields().contains(m_fields[index.column()]))
        f |= Qt::ItemIsEditable;
    return f;
}

bool BillingHistoryModel::run(const std::function<void()> &change)
{
    try {
        change();
        return true;
    } catch (const std::exception &e) {
        // The change may have failed after setting m_busy and before the re-read that would clear
        // it.
        m_busy = false;
        if (m_onFailure)
            m_onFailure(e);
        if (m_dataSet && m_dataSet->isOpen()) {
            try {
                // Reading again shows what the database holds after the failed change.
                m_dataSet->refresh();
            } catch (const std::exception &) {
                // The failure above is what the user needs to see.
            }
        }
        return false;
    }
}

bool BillingHistoryModel::sameValue(const QString &field, const QVariant &a, const QVariant &b)
{
    // Two nulls are equal; a null never equals a value.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // An unknown column compares as text. By kind, "12.34" typed equals 12.3400 read, so an edit
    // that changes nothing writes nothing.
    switch (db::schema::kindOfColumn(field).value_or(db::schema::ColumnKind::Text)) {
    case db::schema::ColumnKind::Money:
        return Money::fromVariant(a) == Money::fromVariant(b);
    case db::schema::ColumnKind::DateTime:
        return readDateTime(a) == readDateTime(b);
    case db::schema::ColumnKind::Integer:
        return a.toLongLong() == b.toLongLong();
    default:
        return a.toString() == b.toString();
    }
}

void BillingHistoryModel::returnTo(const QVariantMap &values)
{
    m_dataSet->refresh();
    const int rows = m_dataSet->count();
    // The first re-read row holding every given value becomes current; when none does, the current
    // row stays as the refresh left it.
    for (int row = 0; row < rows; ++row) {
        const QVariantMap stored = storedRow(row);
        bool same = true;
        for (auto it = values.begin(); same && it != values.end(); ++it)
            same = sameValue(it.key(), stored.value(it.key()), it.value());
        if (same) {
            m_dataSet->setCurrentRow(row);
            return;
        }
    }
}

bool BillingHistoryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_dataSet || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString &field = m_fields[index.column()];
    if (index.row() == newRow()) {
        if (!m_newRow.setValue(field, value))
            return false; // stored already, on its way out of the grid
        Q_EMIT dataChanged(index, index);
        return true;
    }
    const QVariantMap original = storedRow(index.row());
    // An unchanged value writes nothing and still reports success.
    if (sameValue(field, original.value(field), value))
        return true;
    return run([&] {
        // The row is found by its original values, and only the edited field is written.
        BillingHistoryTable(m_dataSet->database()).update(original, {{field, value}});
        QVariantMap changed = original;
        changed.insert(field, value);
        // The re-read row may sit elsewhere; returnTo finds it by its new values.
        returnTo(changed);
    });
}

bool BillingHistoryModel::insertNewRow()
{
    // A call while a new row exists reports true and adds none.
    if (!m_dataSet || m_hasNewRow)
        return m_hasNewRow;
    db::DataSet *master = m_dataSet->master();
    // A new row needs a current row in the master to take its account code and department from.
    if (!master || master->currentRow() < 0)
        return false;
    const int row = m_dataSet->count();
    QSqlRecord values;
    for (const QString &field : m_fields)
        values.append(QSqlField(field));
    values.setValue(column::AccountCode, master->value(column::AccountCode));
    values.setValue(column::DepartmentID, master->value(column::DepartmentID));
    beginInsertRows({}, row, row);
    m_hasNewRow = true;
    m_newRow.insert(values);
    endInsertRows();
    return true;
}

void BillingHistoryModel::cancelNewRow()
{
    if (!m_hasNewRow)
        return;
    m_newRow.cancel();
    removeNewRow();
}

void BillingHistoryModel::removeNewRow()
{
    const int row = newRow();
    // m_busy during the removal keeps postNewRow and the reset handler from acting on the row
    // going away; the earlier value comes back after.
    const bool wasBusy = std::exchange(m_busy, true);
    beginRemoveRows({}, row, row);
    m_hasNewRow = false;
    endRemoveRows();
    m_busy = wasBusy;
}

bool BillingHistoryModel::storeNewRow()
{
    try {
        m_newRow.post();
        return true;
    } catch (const std::exception &e) {
        // m_busy is left as the caller set it.
        if (m_onFailure)
            m_onFailure(e);
        return false;
    }
}

bool BillingHistoryModel::postNewRow(int stayOnRow)
{
    if (!m_hasNewRow)
        return true;
    // During a re-read the reset handler deals with the row; posting now could store it twice.
    if (m_busy)
        return false;
    if (m_newRow.dropIfUntouched()) {
        removeNewRow(); // a row the user never typed into is dropped, not stored
        return true;
    }
    const QVariantMap values = db::PendingRow::givenValues(m_newRow.record());
    // Stays on the given stored row when that index is valid, otherwise on the row just stored,
    // found by its own values.
    const QVariantMap stay = stayOnRow >= 0 && stayOnRow < m_dataSet->count() ? storedRow(stayOnRow) : values;
    // Busy until the rows are read again: that re-read must not store the row a second time.
    m_busy = true;
    if (!storeNewRow()) {
        m_busy = false;
        return false; // the row stays for correction
    }
    // The row is stored by now; a failure of the re-read is reported by run, which also clears
    // m_busy.
    return run([&] { returnTo(stay); });
}

bool BillingHistoryModel::deleteRow(int row)
{
    if (!m_dataSet || row < 0 || row >= rowCount())
        return false;
    // The unsaved row is dropped, not deleted from the table.
    if (row == newRow()) {
        cancelNewRow();
        return true;
    }
    const QVariantMap original = storedRow(row);
    return run([&] {
        BillingHistoryTable(m_dataSet->database()).remove(original);
        m_dataSet->refresh();
        // The cursor keeps its index, or moves to the last row: deleting row 4 of 5 leaves row 3
        // current.
        if (m_dataSet->count() > 0)
            m_dataSet->setCurrentRow(qMin(row, m_dataSet->count() - 1));
    });
}

} // namespace quelt

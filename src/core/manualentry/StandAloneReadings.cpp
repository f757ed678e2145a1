/*
 * Holds manual entry's readings grid in memory as a Qt table model. It keeps the stored rows in
 * m_stored plus at most one pending row, which is edited through a db::PendingRow whose callbacks
 * lead back to verdict() and store(). m_pending is that row's grid index: it equals storedCount()
 * for a new row at the end and is lower for a stored row being changed. setData(), appendRow() and
 * deleteRow() post the pending row before they touch another row. post() has PendingRow judge the
 * row with complete() and, when it is ready, keep it through store(). At OK, write() completes
 * each stored row again from the current header and inserts it.
 */
#include "StandAloneReadings.h"

#include "ManualEntryTexts.h"

#include "core/common/MessageSink.h"
#include "core/common/TypedKey.h"
#include "core/db/RecordWriter.h"
#include "core/db/Schema.h"
#include "core/texts/TextCatalogue.h"

#include <QSqlField>

#include <climits>

namespace quelt::manualentry {

namespace {

namespace column = db::schema::column;
using db::schema::column::StandAloneDataID;

// NULL or whitespace only. For example, "  " counts as blank.
bool isBlank(const QVariant &value)
{
    return value.isNull() || value.toString().trimmed().isEmpty();
}

} // namespace

StandAloneReadings::StandAloneReadings(MessageSink &messages, QObject *parent)
    : QAbstractTableModel(parent)
    , m_messages(messages)
    , m_row([this](const QSqlRecord &record) { return verdict(record); }, [this](QSqlRecord &record) { store(record); })
{
}

const QStringList &StandAloneReadings::fields()
{
    // The order matches the Column enum, so a grid column index picks its field name.
    static const QStringList names = {column::AccountCode, column::CurrentReadingBW, column::CurrentReadingColour};
    return names;
}

void StandAloneReadings::setHeader(const StandAloneHeader &header, int departmentId, int runKey)
{
    m_header = header;
    m_departmentId = departmentId;
    m_runKey = runKey;
}

StandAloneReadings::Completion StandAloneReadings::complete(QVariantMap &row, const StandAloneHeader &header)
{
    // Either reading missing drops the row silently, before the device and account code are
    // checked. For example, BW 100 with a blank colour reading is discarded even when an account
    // code was typed.
    if (row.value(column::CurrentReadingBW).isNull() || row.value(column::CurrentReadingColour).isNull())
        return Completion::Discard;
    if (header.serialNumber.isEmpty())
        return Completion::NoDevice;
    if (isBlank(row.value(column::AccountCode)))
        return Completion::NoAccountCode;
    // The header's values overwrite any fields of the same name in the row.
    row.insert(column::SerialNumber, header.serialNumber);
    row.insert(column::ModelName, header.modelName);
    row.insert(column::ReadingDate, header.readingDateTime());
    row.insert(column::Location, header.location);
    row.insert(column::DeviceName, header.deviceName);
    row.insert(column::MachineCode, header.machineCode);
    return Completion::Ready;
}

std::optional<QVariant> StandAloneReadings::readingValue(const QVariant &typed)
{
    // A blank reading becomes a NULL int. setData() stores it, and complete() later discards the
    // row.
    if (isBlank(typed))
        return QVariant(QMetaType(QMetaType::Int));
    bool ok = false;
    // Base-10 toInt fails on overflow, and negatives are refused below, so the range is 0 to
    // 2147483647. For example, "-5" gives nothing and "007" gives 7.
    const int value = typed.toString().trimmed().toInt(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return QVariant(value);
}

bool StandAloneReadings::acceptsTyped(int column, const QString &typed) const
{
    if (column == AccountCode || readingValue(typed))
        return true;
    m_messages.error(tx(ManualEntryTexts::ReadingOutOfRange));
    return false;
}

QSqlRecord StandAloneReadings::emptyRecord()
{
    QSqlRecord record;
    for (const QString &name : fields())
        record.append(QSqlField(name));
    return record;
}

int StandAloneReadings::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // A new pending row adds one grid row, and a kept row being changed adds none. For example,
    // with 3 stored rows a new pending row at 3 gives 4 rows. With no pending row, m_pending is -1
    // and there are 3 rows.
    return storedCount() + (m_pending >= storedCount() ? 1 : 0);
}

int StandAloneReadings::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StandAloneReadings::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QString &name = fields().at(index.column());
    // The pending row shows the values being typed, not its stored ones.
    if (index.row() == m_pending)
        return m_row.value(name);
    if (index.row() < storedCount())
        return m_stored.at(index.row()).value(name);
    return {};
}

QVariant StandAloneReadings::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const int titles[ColumnCount] = {65, 295, 296};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return tx(titles[section]);
    return {};
}

Qt::ItemFlags StandAloneReadings::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool StandAloneReadings::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount())
        return false;
    const QString &name = fields().at(index.column());
    QVariant stored = value;
    // A reading that does not convert is refused here without a message; acceptsTyped() is what
    // shows one.
    if (index.column() != AccountCode) {
        const std::optional<QVariant> reading = readingValue(value);
        if (!reading)
            return false;
        stored = *reading;
    } else if (typedKey(value.toString()).isEmpty()) {
        stored = QVariant(QMetaType(QMetaType::QString));
    } else {
        stored = typedKey(value.toString());
    }
    // A cell left as it was (an editor closed without a change) changes nothing, not even the
    // pending row's state.
    const QVariant current = index.data(Qt::EditRole);
    // Both NULL, or the same text, counts as unchanged. For example, "5" typed over a stored int 5
    // changes nothing.
    if (current.isNull() ? stored.isNull() : !stored.isNull() && current.toString() == stored.toString())
        return true;
    if (hasPendingRow() && index.row() != m_pending) {
        const PostResult result = post();
        // A refusal has shown its message, and the typing into the other row is rejected.
        if (result != PostResult::Stored && result != PostResult::Discarded)
            return false;
        // A discarded new pending row has left the grid, so an index at or beyond storedCount() no
        // longer names a row.
        if (index.row() >= storedCount())
            return false; // the row typed into was the pending one, dropped or moved by the store
    }
    if (!hasPendingRow()) {
        if (index.row() >= storedCount())
            return false; // a new row that was dropped and is on its way out of the grid
        m_pending = index.row();
        // Starting to change a stored row: PendingRow edits a copy of its stored record.
        m_row.edit(m_stored.at(index.row()));
    }
    m_row.setValue(name, stored);
    Q_EMIT dataChanged(index, index);
    return true;
}

bool StandAloneReadings::appendRow()
{
    const PostResult result = post();
    if (result != PostResult::Stored && result != PostResult::Discarded)
        return false;
    const int row = storedCount();
    // m_pending is set between begin and end so that rowCount() is one higher when the insert
    // completes.
    beginInsertRows({}, row, row);
    m_pending = row;
    m_row.insert(emptyRecord());
    endInsertRows();
    return true;
}

StandAloneReadings::PostResult StandAloneReadings::post()
{
    if (!hasPendingRow())
        return PostResult::Stored;
    const int row = m_pending;
    switch (m_row.post()) {
    case db::PendingRow::Verdict::Drop:
        // A dropped new row leaves the grid, and a changed stored row shows its stored values
        // again, since store() was not called.
        forgetPendingRow();
        return PostResult::Discarded;
    case db::PendingRow::Verdict::Keep:
        return PostResult::Refused;
    case db::PendingRow::Verdict::Store:
        break;
    }
    // Cleared only after store() has run, because store() uses m_pending to replace a changed
    // stored row.
    m_pending = -1;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    return PostResult::Stored;
}

db::PendingRow::Verdict StandAloneReadings::verdict(const QSqlRecord &record) const
{
    // Completed on a local copy, so the header fields never enter the stored record; write() adds
    // them again.
    QVariantMap row = db::PendingRow::givenValues(record);
    switch (complete(row, m_header)) {
    case Completion::Discard:
        return db::PendingRow::Verdict::Drop;
    case Completion::NoDevice:
        m_messages.error(tx(ManualEntryTexts::ChooseMachineFirst));
        return db::PendingRow::Verdict::Keep;
    case Completion::NoAccountCode:
        m_messages.error(tx(ManualEntryTexts::AccountCodeMissing));
        return db::PendingRow::Verdict::Keep;
    case Completion::Ready:
        break;
    }
    return db::PendingRow::Verdict::Store;
}

void StandAloneReadings::store(const QSqlRecord &pending)
{
    if (m_row.isNew())
        m_stored.append(pending);
    else
        m_stored[m_pending] = pending;
}

void StandAloneReadings::write(QSqlDatabase db) const
{
    for (const QSqlRecord &kept : m_stored) {
        QVariantMap row = db::PendingRow::givenValues(kept);
        // The completion's result is not checked here: every stored row passed verdict() when it
        // was kept.
        complete(row, m_header);
        QSqlRecord record;
        for (const QString &name : db::schema::columnNames(db::schema::StandAloneData)) {
            const bool ours = name == column::DepartmentID || name == column::RunKey;
            // The ID column is never written. DepartmentID and RunKey always take this model's
            // values, and other columns are written only when the completed row has them.
            if (name == StandAloneDataID || (!row.contains(name) && !ours))
                continue;
            QSqlField column(name);
            column.setValue(name == column::DepartmentID ? QVariant(m_departmentId)
                                : name == column::RunKey ? QVariant(m_runKey)
                                                         : row.value(name));
            record.append(column);
        }
        // The first insert that throws stops the loop, and the exception passes to the caller.
        db::RecordWriter::insert(db, db::schema::StandAloneData, record);
    }
}

void StandAloneReadings::cancel()
{
    if (!hasPendingRow())
        return;
    m_row.cancel();
    forgetPendingRow();
}

void StandAloneReadings::forgetPendingRow()
{
    const int row = m_pending;
    // The pending row is new, so it leaves the grid. m_pending is reset inside the removal so that
    // rowCount() is already lower when the removal ends.
    if (row >= storedCount()) {
        beginRemoveRows({}, row, row);
        m_pending = -1;
        endRemoveRows();
        return;
    }
    m_pending = -1;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

bool StandAloneReadings::dropUntouchedNewRow()
{
    // Only a pending row that PendingRow agrees to drop is forgotten.
    if (!hasPendingRow() || !m_row.dropIfUntouched())
        return false;
    forgetPendingRow();
    return true;
}

bool StandAloneReadings::deleteRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    const int pending = pendingRow();
    // The pending new row is not in m_stored, so cancelling it is the whole deletion.
    if (row == pending && m_row.isNew()) {
        cancel();
        return true;
    }
    if (row == pending) {
        // The row being changed loses its edit, then its stored record is removed below.
        cancel();
    } else if (pending >= 0) {
        // A pending new row sits after every stored row, so storing or discarding it leaves the
        // index of the row to delete unchanged.
        if (post() == PostResult::Refused)
            return false;
    }
    beginRemoveRows({}, row, row);
    m_stored.removeAt(row);
    endRemoveRows();
    return true;
}

} // namespace quelt::manualentry

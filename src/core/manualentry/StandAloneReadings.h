#pragma once

#include "StandAloneHeader.h"

#include "core/db/PendingRow.h"

#include <QAbstractTableModel>
#include <QSqlRecord>
#include <QVariantMap>

namespace quelt {
class MessageSink;
namespace db {
class DataSet;
}
} // namespace quelt

namespace quelt::manualentry {

// The readings typed into manual entry's grid: the current department's StandAloneData rows (the
// data module's atblStandAloneData) and at most one pending row, either a new one at the end or a
// stored one being changed. The user types the account code and the two readings; the pending row
// is completed from the header and stored by post(), which the grid calls when the user moves to
// another row and the dialog when it closes with OK.
//
// Rules of a row about to be stored:
//   - a row without either reading is discarded without a message;
//   - with no device chosen, text 203 and the row stays pending;
//   - with readings but no account code, a message and the row stays pending (the process run would
//     otherwise register an account with an empty key);
//   - otherwise it takes the device, its model, the reading date and the device details of the
//     header and the current department, and is written at once (under a savepoint when a
//     transaction is open, so that a failure leaves the transaction usable).
// A failed write shows the failure's own message and leaves the row pending.
class StandAloneReadings : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { AccountCode, CurrentReadingBW, CurrentReadingColour, ColumnCount };
    enum class PostResult { Stored, Discarded, Refused, Failed };
    enum class Completion { Ready, Discard, NoDevice, NoAccountCode };

    StandAloneReadings(db::DataSet &rows, MessageSink &messages, QObject *parent = nullptr);

    // The header, department and run key (StagingRun) every stored row takes.
    void setHeader(const StandAloneHeader &header, int departmentId, int runKey);
    const StandAloneHeader &header() const { return m_header; }

    // Fills a row about to be stored from the header, or says why it cannot be stored.
    static Completion complete(QVariantMap &row, const StandAloneHeader &header);
    // A reading as typed: empty text is NULL, a signed 32-bit whole number its value; nothing for
    // anything else.
    static std::optional<QVariant> readingValue(const QVariant &typed);

    bool hasPendingRow() const { return m_row.isPending(); }
    int pendingRow() const { return hasPendingRow() ? m_pending : -1; }
    bool pendingRowIsNew() const { return m_row.isNew(); }
    // Whether anything was typed into the pending row.
    bool pendingRowTouched() const { return m_row.isTouched(); }

    // Stores the pending row, then starts a new row at the end; false when the pending row could
    // not be stored (it stays).
    bool appendRow();
    // Stores the pending row (nothing to do counts as stored).
    PostResult post();
    // Drops the pending row: a new row goes, a changed one shows its stored values again.
    void cancel();
    // Drops the pending row when it is new and nothing was typed into it; true when it did.
    bool dropUntouchedNewRow();
    // Deletes a row (the pending new row is only dropped); false when that failed (shown).
    bool deleteRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Typing into a row other than the pending one stores the pending row first; a reading that is
    // no whole number is refused.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    static const QStringList &fields();

private:
    int storedCount() const;
    // The pending row's fields (StandAloneDataID included), empty or as row `row` holds them.
    static QSqlRecord emptyRecord();
    QSqlRecord storedRecord(int row) const;
    db::PendingRow::Verdict verdict(const QSqlRecord &record) const;
    void store(const QSqlRecord &record);
    // The grid loses the pending row that the PendingRow has dropped.
    void forgetPendingRow();
    void reread();
    void showFailure(const std::exception &e);

    db::DataSet &m_rows;
    MessageSink &m_messages;
    StandAloneHeader m_header;
    int m_departmentId = -1;
    int m_runKey = 0;
    int m_pending = -1; // the grid row of the pending row, until the grid has let go of it
    db::PendingRow m_row;
};

} // namespace quelt::manualentry

#pragma once

#include "StandAloneHeader.h"

#include "core/db/PendingRow.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QVariantMap>

namespace quelt {
class MessageSink;
} // namespace quelt

namespace quelt::manualentry {

// The readings typed into manual entry's grid, kept in memory until the dialog closes with OK
// (write() then inserts them as StandAloneData rows, inside the OK's one short transaction): the
// rows kept so far and at most one pending row, either a new one at the end or a kept one being
// changed. The user types the account code and the two readings; post() checks the pending row and
// keeps it, which the grid calls when the user moves to another row and the dialog at OK.
//
// Rules of a row about to be stored:
//   - a row without either reading is discarded without a message;
//   - with no device chosen, text 203 and the row stays pending;
//   - with readings but no account code, a message and the row stays pending (the process run would
//     otherwise register an account with an empty key);
//   - otherwise it is kept; at write() it takes the device, its model, the reading date and the
//     device details of the header and the current department.
class StandAloneReadings : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        AccountCode,
        CurrentReadingBW,
        CurrentReadingColour,
        ColumnCount
    };
    enum class PostResult {
        Stored,
        Discarded,
        Refused
    };
    enum class Completion {
        Ready,
        Discard,
        NoDevice,
        NoAccountCode
    };

    explicit StandAloneReadings(MessageSink &messages, QObject *parent = nullptr);

    // The header, department and run key (StagingRun) every stored row takes.
    void setHeader(const StandAloneHeader &header, int departmentId, int runKey);
    const StandAloneHeader &header() const { return m_header; }

    // Fills a row about to be stored from the header, or says why it cannot be stored.
    static Completion complete(QVariantMap &row, const StandAloneHeader &header);
    // A reading as typed: empty text is NULL, a whole number from 0 to 2147483647 its value;
    // nothing for anything else.
    static std::optional<QVariant> readingValue(const QVariant &typed);
    // Whether a cell of that column takes the text; a reading it does not take gets an error box
    // (text 480).
    bool acceptsTyped(int column, const QString &typed) const;

    bool hasPendingRow() const { return m_row.isPending(); }
    int pendingRow() const { return hasPendingRow() ? m_pending : -1; }
    bool pendingRowIsNew() const { return m_row.isNew(); }
    // Whether anything was typed into the pending row.
    bool pendingRowTouched() const { return m_row.isTouched(); }

    // Stores the pending row, then starts a new row at the end; false when the pending row could
    // not be stored (it stays).
    bool appendRow();
    // Keeps the pending row (nothing to do counts as stored).
    PostResult post();
    // Inserts every kept row, completed from the header, into StandAloneData. Throws DbError.
    void write(QSqlDatabase db) const;
    // Drops the pending row: a new row goes, a changed one shows its stored values again.
    void cancel();
    // Drops the pending row when it is new and nothing was typed into it; true when it did.
    bool dropUntouchedNewRow();
    // Deletes a row (the pending new row is only dropped); false when the pending row could not be
    // kept first.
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
    int storedCount() const { return int(m_stored.size()); }
    // The pending row's fields, empty.
    static QSqlRecord emptyRecord();
    db::PendingRow::Verdict verdict(const QSqlRecord &record) const;
    void store(const QSqlRecord &record);
    // The grid loses the pending row that the PendingRow has dropped.
    void forgetPendingRow();

    QList<QSqlRecord> m_stored;
    MessageSink &m_messages;
    StandAloneHeader m_header;
    int m_departmentId = -1;
    int m_runKey = 0;
    int m_pending = -1; // the grid row of the pending row, until the grid has let go of it
    db::PendingRow m_row;
};

} // namespace quelt::manualentry

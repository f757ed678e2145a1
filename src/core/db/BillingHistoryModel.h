#pragma once

#include "DataSet.h"
#include "PendingRow.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QVariantMap>

#include <functional>

namespace quelt {

// The editable billing history of the selected account code: the rows of the data set
// aqryBillingHistory, plus at most one new row that is being typed in.
//
// A changed cell of a stored row is written at once (one row, found by all its values); a new row
// is kept pending until it is posted (the grid posts it when the user leaves it, and the model
// itself before the data set reads its rows again) or cancelled; one that no cell was typed into is
// dropped instead of stored. A new row takes the account code and department of the account code
// it is typed under. After each change the data set is read again and stands on the changed row. A change that fails is reported through the failure handler and leaves the
// rows as the table holds them.
class BillingHistoryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using FailureHandler = std::function<void(const std::exception &)>;

    explicit BillingHistoryModel(QObject *parent = nullptr);

    void setDataSet(db::DataSet *dataSet);
    db::DataSet *dataSet() const { return m_dataSet; }
    void setFailureHandler(FailureHandler handler) { m_onFailure = std::move(handler); }

    // An amount as the grid shows it: at least two decimal places, more only where the amount has them.
    static QString amountText(const QVariant &value);
    // The fields the user may type into.
    static QStringList editableFields();

    bool hasNewRow() const { return m_hasNewRow; }
    int newRow() const;
    // Starts a new row at the end; false when no account code is selected.
    bool insertNewRow();
    // Stores the new row and stands on it, or on the stored row given (the row the user moved to);
    // false when that failed (the row stays for correction). A new row that no cell was typed
    // into is dropped instead.
    bool postNewRow(int stayOnRow = -1);
    // True while the model changes rows itself (storing, dropping or reading them again): moving the
    // grid's current row then is no request to store anything.
    bool isBusy() const { return m_busy; }
    void cancelNewRow();
    // Deletes a stored row (or cancels the new row); false when that failed.
    bool deleteRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    QVariantMap storedRow(int row) const;
    bool run(const std::function<void()> &change);
    // False when storing failed (shown).
    bool storeNewRow();
    // The grid loses the new row once it is no longer pending.
    void removeNewRow();
    void returnTo(const QVariantMap &values);
    static bool sameValue(const QString &field, const QVariant &a, const QVariant &b);

    QPointer<db::DataSet> m_dataSet;
    QStringList m_fields;
    bool m_hasNewRow = false; // shown until the rows are read again, also once stored
    bool m_busy = false;
    db::PendingRow m_newRow;
    FailureHandler m_onFailure;
};

} // namespace quelt

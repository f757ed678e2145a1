#pragma once

#include "DbGrid.h"

namespace quelt {

class BillingHistoryModel;
struct QueltServices;

// The editable grid of the billing history: cells are edited in place; Insert (or Down on the
// last row) starts a new row, which is stored when the user leaves it and dropped with Esc;
// Ctrl+Delete deletes the current row after the platform's confirmation. Failures are shown as
// texts 146 and 147 with the failure's own message between them.
class BillingHistoryGrid : public DbGrid
{
    Q_OBJECT

public:
    explicit BillingHistoryGrid(QueltServices &services, QWidget *parent = nullptr);

    BillingHistoryModel *billingModel() const { return m_model; }
    void setBillingDataSet(db::DataSet *dataSet);

    // The commands behind the keys.
    void insertRow();
    void deleteCurrentRow();
    // Stores a new row that is being typed in; false when that failed.
    bool postNewRow(int stayOnRow = -1);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void focusMoved(QWidget *now);
    void showFailure(const std::exception &failure);

    QueltServices &m_services;
    BillingHistoryModel *m_model;
};

} // namespace quelt

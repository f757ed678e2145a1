#pragma once

#include <QFrame>

class QAbstractItemModel;
class QLabel;

namespace quelt {

class DbEdit;

// The totals under a list: "Cumulative Total" and "Total Billed For" with the columns CT and TBF
// of a one-row totals query.
class TotalsPanel : public QFrame
{
    Q_OBJECT

public:
    // side names the labels and edits: "Machines" gives lblMachinesCumulativeTotal, dbeMachinesCT...
    TotalsPanel(const QString &objectName, const QString &side, QWidget *parent);

    void setModel(QAbstractItemModel *model);
    void localise();

    QLabel *lblCumulativeTotal = nullptr;
    QLabel *lblTotalBilledFor = nullptr;
    DbEdit *dbeCT = nullptr;
    DbEdit *dbeTBF = nullptr;
};

} // namespace quelt

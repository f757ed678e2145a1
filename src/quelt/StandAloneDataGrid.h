#pragma once

#include <QTableView>

#include <functional>

namespace quelt {

namespace manualentry {
class StandAloneReadings;
}

// Manual entry's readings grid (dbgStandAloneData): account code, black-and-white and colour
// reading of each row, edited in place and moved between with Tab. Insert, or Down on the last
// row, appends a row; Ctrl+Delete deletes the current row after the platform's confirmation.
// Moving to another row stores the row left (it stays current when that was refused); a new row
// that was never typed into goes when the focus leaves the grid. An empty grid starts a row when
// it takes the focus, so that there is always a row to type into.
class StandAloneDataGrid : public QTableView
{
    Q_OBJECT

public:
    // Asks the platform's Yes/No question; true for Yes.
    using Confirm = std::function<bool(const QString &question)>;

    StandAloneDataGrid(manualentry::StandAloneReadings &readings, Confirm confirm, QWidget *parent = nullptr);

    // The commands behind the keys.
    void appendRow();
    void deleteCurrentRow();
    // The title font of the three columns turns red (once the readings may be typed).
    void setTitlesHighlighted(bool highlighted);
    // Stores what the open cell editor holds into the row and closes it.
    void closeOpenEditor();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void focusMoved(QWidget *now);

    manualentry::StandAloneReadings &m_readings;
    Confirm m_confirm;
    bool m_returning = false;
};

} // namespace quelt

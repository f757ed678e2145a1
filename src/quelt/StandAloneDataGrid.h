#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

#include <functional>

namespace quelt {

namespace manualentry {
class StandAloneReadings;
}

// Manual entry's readings grid (dbgStandAloneData): account code, black-and-white and colour
// reading of each row, edited in place and moved between with Tab. Tab (or Enter) past the last
// cell, Insert, or Down on the last row appends a row, which starts at the account code; Tab never
// wraps to an earlier row. Ctrl+Delete deletes the current row after the platform's confirmation,
// also from an open cell editor. A reading outside 0..2147483647 gets an error box and its cell
// stays in editing with the typed text.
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

    using QTableView::edit;

    // The commands behind the keys.
    void appendRow();
    void deleteCurrentRow();
    // The title font of the three columns turns red (once the readings may be typed).
    void setTitlesHighlighted(bool highlighted);
    // Stores what the open cell editor holds into the row and closes it; false (the editor stays
    // open) when the row does not take it.
    bool closeOpenEditor();
    bool atLastCell() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    struct Refused
    {
        QPersistentModelIndex index;
        QPointer<QWidget> editor;
    };

    void focusMoved(QWidget *now);
    // Keeps or starts the new row at the end; false when the row before it was refused.
    bool appendNewRow();
    // Back to the cell whose typed reading was refused, in editing; false when there is none.
    bool returnToRefusedCell();

    manualentry::StandAloneReadings &m_readings;
    Confirm m_confirm;
    bool m_returning = false;
    QPersistentModelIndex m_editing; // the cell of the open editor
    Refused m_refused;
};

} // namespace quelt

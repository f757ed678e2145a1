#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;

namespace quelt {

// Keys that belong to an editing grid whatever has the focus inside it, the grid or a cell editor:
//   - Ctrl+Delete deletes the row (a line edit would take it as "delete the next word");
//   - with `enterEdits`, Enter starts editing the current cell, or ends the editing that is open,
//     and never reaches the dialog (whose default button would close it).
// The row is deleted once the key event is over, so that a cell editor is not closed under it.
class GridKeys : public QObject
{
    Q_OBJECT

public:
    enum class Enter {
        PassOn,
        Edits
    };

    GridKeys(QAbstractItemView *grid, std::function<void()> deleteRow, Enter enter = Enter::PassOn);

    // Closes the grid's open cell editor without handing its text to the model.
    static void discardOpenEditor(QAbstractItemView *grid);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractItemView *m_grid;
    std::function<void()> m_deleteRow;
    Enter m_enter;
};

} // namespace quelt

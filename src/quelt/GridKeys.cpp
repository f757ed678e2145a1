#include "GridKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QTimer>

namespace quelt {

GridKeys::GridKeys(QAbstractItemView *grid, std::function<void()> deleteRow, Enter enter)
    : QObject(grid)
    , m_grid(grid)
    , m_deleteRow(std::move(deleteRow))
    , m_enter(enter)
{
    grid->installEventFilter(this);
    // Cell editors are made as children of the viewport.
    grid->viewport()->installEventFilter(this);
}

void GridKeys::discardOpenEditor(QAbstractItemView *grid)
{
    // An open editor is a child of the viewport and has the focus.
    QWidget *editor = QApplication::focusWidget();
    if (!editor || !grid->viewport()->isAncestorOf(editor))
        return;
    Q_EMIT grid->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool GridKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::ChildAdded) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            child->installEventFilter(this);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
        QTimer::singleShot(0, m_grid, m_deleteRow);
        return true;
    }
    const bool enter
        = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier;
    if (!enter || m_enter != Enter::Edits)
        return false;
    if (watched == m_grid) {
        // The grid itself has the key, so no editor is open.
        const QModelIndex current = m_grid->currentIndex();
        if (current.isValid() && (current.flags() & Qt::ItemIsEditable))
            m_grid->edit(current);
        return true;
    }
    // In a cell editor the delegate has already ended the editing (it saw the key first); the key
    // itself goes no further.
    return watched != m_grid->viewport();
}

} // namespace quelt

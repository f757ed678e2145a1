/*
 * A table view over StandAloneReadings for typing manual readings, with spreadsheet-style entry.
 * Tab and Enter run row by row and open a new row past the last cell; Down on the last row, or
 * Insert, appends a row. GridKeys deletes the current row after confirmation. The model keeps one
 * pending row: leaving it for another row posts it, and a refused post puts the cursor back. A
 * typed value the model refuses keeps its editor open (m_refused) until it is corrected or
 * reverted. Focus leaving the grid drops an untouched new row. m_returning marks the cursor moves
 * the grid makes itself, so they are not handled as the user's moves.
 */
#include "StandAloneDataGrid.h"

#include "GridKeys.h"
#include "core/manualentry/StandAloneReadings.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

namespace quelt {

namespace {

using manualentry::StandAloneReadings;

constexpr int AccountCodeWidth = 255;

// Plain text editors: the account code up to its column's width, the readings as whole numbers
// that may also be left empty. Enter in the last cell of the last row moves on as Tab does (to a
// new row).
class ReadingsDelegate : public QStyledItemDelegate
{
public:
    explicit ReadingsDelegate(StandAloneDataGrid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        if (index.column() == StandAloneReadings::AccountCode) {
            editor->setMaxLength(AccountCodeWidth);
        } else {
            // Up to ten digits and nothing else. The empty text also matches, so a reading can be
            // cleared.
            static const QRegularExpression whole(QStringLiteral("[0-9]{0,10}"));
            editor->setValidator(new QRegularExpressionValidator(whole, editor));
        }
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QLineEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The text is written as typed; the grid's commitData has already checked it with
        // acceptsTyped.
        model->setData(index, static_cast<QLineEdit *>(editor)->text());
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // The delegate sees keys inside the editor before the view does. Enter at the last
            // cell is swapped for Tab here, which commits the value and moves on through
            // moveCursor, starting a new row.
            if (enter && m_grid->atLastCell()) {
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                return QStyledItemDelegate::eventFilter(object, &tab);
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    StandAloneDataGrid *m_grid;
};

} // namespace

StandAloneDataGrid::StandAloneDataGrid(StandAloneReadings &readings, Confirm confirm, QWidget *parent)
    : QTableView(parent)
    , m_readings(readings)
    , m_confirm(std::move(confirm))
{
    setObjectName(QStringLiteral("dbgStandAloneData"));
    setModel(&readings);
    setItemDelegate(new ReadingsDelegate(this));
    // GridKeys is parented to the grid and calls deleteCurrentRow for its delete action.
    new GridKeys(this, [this] { deleteCurrentRow(); });
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // With every edit trigger, typing in any cell starts editing it.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setTabKeyNavigation(true);
    setShowGrid(true);
    verticalHeader()->setVisible(false); // no row indicator
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->resizeSection(StandAloneReadings::AccountCode, 180);
    horizontalHeader()->resizeSection(StandAloneReadings::CurrentReadingBW, 130);
    // Watches focus across the whole application, so leaving the grid for any widget can drop an
    // untouched new row.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
}

void StandAloneDataGrid::setTitlesHighlighted(bool highlighted)
{
    QPalette palette = horizontalHeader()->palette();
    // Red when highlighted; otherwise the application palette's button text colour, not whatever
    // the header had before.
    palette.setColor(QPalette::ButtonText,
                     highlighted ? QColor(Qt::red) : QApplication::palette().color(QPalette::ButtonText));
    horizontalHeader()->setPalette(palette);
}

bool StandAloneDataGrid::atLastCell() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() && current.row() == model()->rowCount() - 1
        && current.column() == model()->columnCount() - 1;
}

bool StandAloneDataGrid::appendNewRow()
{
    // An untouched new row is not followed by another.
    if (m_readings.pendingRowIsNew() && !m_readings.pendingRowTouched())
        return true;
    // False when the model adds no row; callers then leave the cursor where it is.
    return m_readings.appendRow();
}

void StandAloneDataGrid::appendRow()
{
    // A new row always starts at the account code.
    if (appendNewRow())
        setCurrentIndex(model()->index(model()->rowCount() - 1, StandAloneReadings::AccountCode));
}

QModelIndex StandAloneDataGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Tab goes on row by row and never wraps to an earlier row: past the last cell it starts a
    // new row; Shift+Tab stops at the first cell.
    const QModelIndex current = currentIndex();
    // Only Tab (MoveNext) from the last column is handled here; every other move uses QTableView's
    // own.
    if (current.isValid() && action == MoveNext && current.column() == model()->columnCount() - 1) {
        if (current.row() + 1 < model()->rowCount())
            return model()->index(current.row() + 1, StandAloneReadings::AccountCode);
        // If no row can be appended, the cursor stays put.
        if (!appendNewRow())
            return current;
        return model()->index(model()->rowCount() - 1, StandAloneReadings::AccountCode);
    }
    if (current.isValid() && action == MovePrevious && current.column() == 0)
        return current.row() == 0 ? current : model()->index(current.row() - 1, model()->columnCount() - 1);
    return QTableView::moveCursor(action, modifiers);
}

bool StandAloneDataGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool editing = QTableView::edit(index, trigger, event);
    // The cell is remembered because commitData receives only the editor widget.
    if (editing)
        m_editing = index;
    return editing;
}

void StandAloneDataGrid::commitData(QWidget *editor)
{
    // A reading the row does not take stays in its editor, with the box saying why.
    m_refused = {};
    auto *line = qobject_cast<QLineEdit *>(editor);
    // Editors that are not line edits, and edits with no recorded cell, skip the check and commit
    // normally.
    if (line && m_editing.isValid() && !m_readings.acceptsTyped(m_editing.column(), line->text())) {
        // Both the cell and the editor are kept, so closeEditor and returnToRefusedCell can find
        // them; nothing is written to the model.
        m_refused = {m_editing, editor};
        return;
    }
    QTableView::commitData(editor);
}

void StandAloneDataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (m_refused.editor == editor) {
        // Only a revert closes a refused editor, and its text is discarded. Any other hint,
        // including a move to the next cell, leaves it open.
        if (hint != QAbstractItemDelegate::RevertModelCache)
            return; // stays open for correction
        m_refused = {};
    }
    QTableView::closeEditor(editor, hint);
}

bool StandAloneDataGrid::returnToRefusedCell()
{
    if (!m_refused.editor)
        return false;
    if (currentIndex() != QModelIndex(m_refused.index)) {
        // Marks this move as the grid's own, so currentChanged neither re-enters here nor posts
        // the row.
        m_returning = true;
        setCurrentIndex(m_refused.index);
        m_returning = false;
    }
    // Focus goes back into the editor that is still open, so the user can correct the text.
    m_refused.editor->setFocus();
    return true;
}

void StandAloneDataGrid::deleteCurrentRow()
{
    const int row = currentIndex().row();
    // With no current row, or when the user answers No, nothing happens.
    if (row < 0 || !m_confirm(QStringLiteral("Delete record?")))
        return;
    // The open editor is discarded before the row goes, so it cannot write into a removed or
    // shifted row.
    GridKeys::discardOpenEditor(this);
    m_readings.deleteRow(row);
    if (model()->rowCount() > 0)
        setCurrentIndex(model()->index(qMin(row, model()->rowCount() - 1), qMax(0, currentIndex().column())));
}

void StandAloneDataGrid::focusMoved(QWidget *now)
{
    // An editor of the grid's own cells does not count as leaving it.
    if (now && (now == this || isAncestorOf(now)))
        return;
    m_readings.dropUntouchedNewRow();
}

void StandAloneDataGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // Entering an empty, enabled grid starts a first row to type into.
    if (model()->rowCount() == 0 && isEnabled())
        appendRow();
}

void StandAloneDataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // A move away while a refused editor is open is undone first, and nothing is posted.
    if (!m_returning && returnToRefusedCell())
        return;
    const int pending = m_readings.pendingRow();
    // The row is posted only when the cursor leaves the pending row for another valid row. Moves
    // inside the row, or moves made by the grid itself, do nothing.
    if (m_returning || pending < 0 || !previous.isValid() || previous.row() != pending || !current.isValid()
        || current.row() == pending)
        return;
    // The target is read before post(), which can change the row count; hence the bounds check
    // below.
    const int target = current.row();
    const StandAloneReadings::PostResult result = m_readings.post();
    m_returning = true;
    // If the post is refused, the cursor goes back to the pending row in the column it left.
    // Otherwise it goes on to the chosen cell when that row still exists.
    if (result == StandAloneReadings::PostResult::Refused)
        setCurrentIndex(model()->index(pending, previous.column())); // the row stays being edited
    else if (target < model()->rowCount())
        setCurrentIndex(model()->index(target, current.column()));
    m_returning = false;
}

bool StandAloneDataGrid::closeOpenEditor()
{
    // Returns true when no editor stands in the way: none is open, or the open one was committed
    // and closed. It returns false while refused text stays open.
    if (returnToRefusedCell())
        return false; // the editor stays open with the text the box refused
    QWidget *editor = QApplication::focusWidget();
    // Only an editor inside this grid's viewport counts.
    if (state() != QAbstractItemView::EditingState || !editor || !viewport()->isAncestorOf(editor))
        return true;
    commitData(editor);
    if (m_refused.editor)
        return false;
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void StandAloneDataGrid::keyPressEvent(QKeyEvent *event)
{
    const bool lastRow = currentIndex().row() == model()->rowCount() - 1;
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    // Down on the last row, or Insert anywhere, first commits the open editor, and appends only
    // when that succeeds. The key is consumed either way.
    if (plain && ((event->key() == Qt::Key_Down && lastRow) || event->key() == Qt::Key_Insert)) {
        if (closeOpenEditor())
            appendRow();
        return;
    }
    // This handles Enter when no editor is open, matching the delegate: Enter at the last cell
    // acts as Tab. KeypadModifier counts as plain because the keypad's Enter carries it.
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && atLastCell()) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QTableView::keyPressEvent(&tab);
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace quelt

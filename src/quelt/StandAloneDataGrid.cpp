#include "StandAloneDataGrid.h"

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
// that may also be left empty.
class ReadingsDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        if (index.column() == StandAloneReadings::AccountCode) {
            editor->setMaxLength(AccountCodeWidth);
        } else {
            static const QRegularExpression whole(QStringLiteral("[-+]?[0-9]{0,10}"));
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
        model->setData(index, static_cast<QLineEdit *>(editor)->text());
    }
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
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setTabKeyNavigation(true);
    setShowGrid(true);
    verticalHeader()->setVisible(false); // no row indicator
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->resizeSection(StandAloneReadings::AccountCode, 180);
    horizontalHeader()->resizeSection(StandAloneReadings::CurrentReadingBW, 130);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
}

void StandAloneDataGrid::setTitlesHighlighted(bool highlighted)
{
    QPalette palette = horizontalHeader()->palette();
    palette.setColor(QPalette::ButtonText, highlighted ? QColor(Qt::red) : QApplication::palette().color(QPalette::ButtonText));
    horizontalHeader()->setPalette(palette);
}

void StandAloneDataGrid::appendRow()
{
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    if (!m_readings.appendRow())
        return;
    setCurrentIndex(model()->index(m_readings.pendingRow(), column));
}

void StandAloneDataGrid::deleteCurrentRow()
{
    const int row = currentIndex().row();
    if (row < 0 || !m_confirm(QStringLiteral("Delete record?")))
        return;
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
    if (model()->rowCount() == 0 && isEnabled())
        appendRow();
}

void StandAloneDataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    const int pending = m_readings.pendingRow();
    if (m_returning || pending < 0 || !previous.isValid() || previous.row() != pending || !current.isValid()
        || current.row() == pending)
        return;
    const int target = current.row();
    const StandAloneReadings::PostResult result = m_readings.post();
    m_returning = true;
    if (result == StandAloneReadings::PostResult::Refused || result == StandAloneReadings::PostResult::Failed)
        setCurrentIndex(model()->index(pending, previous.column())); // the row stays being edited
    else if (target < model()->rowCount())
        setCurrentIndex(model()->index(target, current.column()));
    m_returning = false;
}

void StandAloneDataGrid::closeOpenEditor()
{
    QWidget *editor = QApplication::focusWidget();
    if (state() != QAbstractItemView::EditingState || !editor || !viewport()->isAncestorOf(editor))
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void StandAloneDataGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && currentIndex().row() == model()->rowCount() - 1) {
        // An untouched new row is not followed by another.
        closeOpenEditor();
        if (!(m_readings.pendingRowIsNew() && !m_readings.pendingRowTouched()))
            appendRow();
        return;
    }
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        closeOpenEditor();
        appendRow();
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        closeOpenEditor();
        deleteCurrentRow();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace quelt

/*
 * Turns the shared data grid into an in-place editor of billing-history rows on top of
 * BillingHistoryModel. The grid starts a new row on Insert or on Down at the last row. It posts
 * that row when the current row moves elsewhere or focus leaves the grid, and drops it on Esc.
 * Model failures come back through the handler set in the constructor and are shown as one error
 * message.
 */
#include "BillingHistoryGrid.h"

#include "BillingHistoryDelegate.h"
#include "GridColumnsModel.h"
#include "MainGridColumns.h"
#include "QueltServices.h"
#include "core/common/ExceptionText.h"
#include "core/common/MessageSink.h"
#include "core/db/BillingHistoryModel.h"
#include "core/db/BillingHistoryTable.h"
#include "core/texts/TextCatalogue.h"

#include <QApplication>
#include <QKeyEvent>

namespace quelt {

BillingHistoryGrid::BillingHistoryGrid(QueltServices &services, QWidget *parent)
    : DbGrid(QStringLiteral("dbgBillingHistory"), MainGridColumns::billingHistory(), DbGrid::FitContents, parent)
    , m_services(services)
    , m_model(new BillingHistoryModel(this))
{
    setItemDelegate(new BillingHistoryDelegate(this));
    m_model->setFailureHandler([this](const std::exception &failure) { showFailure(failure); });
    // Focus is watched across the whole application, because the grid must notice focus going to
    // any widget outside itself.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
}

void BillingHistoryGrid::setBillingDataSet(db::DataSet *dataSet)
{
    m_model->setDataSet(dataSet);
    // The model gets the data set before the grid shows it, so the grid's first cursor sync
    // already counts the model's rows.
    setDataSet(dataSet, m_model);
}

void BillingHistoryGrid::showFailure(const std::exception &failure)
{
    QString text = tx(146) + QLatin1Char('\n');
    // A missing row gets only the two framing texts; any other failure adds its own message
    // between them.
    if (!dynamic_cast<const BillingHistoryTable::RowNotFound *>(&failure))
        text += exceptionText(failure) + QLatin1Char('\n');
    text += tx(147);
    m_services.messages->message(text, MsgDlgType::mtError, mbOK);
}

void BillingHistoryGrid::insertRow()
{
    // A new row still being typed is stored first; if storing fails, no second new row is started.
    if (!postNewRow())
        return;
    if (!m_model->insertNewRow())
        return;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(model()->index(m_model->newRow(), column));
}

void BillingHistoryGrid::deleteCurrentRow()
{
    const int row = currentRow();
    if (row < 0)
        return;
    if (!m_services.platformConfirm(QStringLiteral("Delete record?")))
        return;
    m_model->deleteRow(row);
}

bool BillingHistoryGrid::postNewRow(int stayOnRow)
{
    // Having no new row counts as success, so insertRow goes on.
    if (!m_model->hasNewRow())
        return true;
    return m_model->postNewRow(stayOnRow);
}

void BillingHistoryGrid::focusMoved(QWidget *now)
{
    // Leaving the grid (an editor of its own cells does not count) stores the new row, as moving
    // to another row does.
    if (!m_model->hasNewRow() || (now && (now == this || isAncestorOf(now))))
        return;
    postNewRow();
}

void BillingHistoryGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    DbGrid::currentChanged(current, previous);
    // The user left the new row for a stored one: store it and stay where the user went.
    const int newRow = m_model->newRow();
    // Example: with the new row at 5, clicking row 2 posts the new row and keeps the user on row
    // 2. Moves within row 5, or moves made while the model is busy, post nothing.
    if (newRow >= 0 && !m_model->isBusy() && previous.isValid() && previous.row() == newRow && current.isValid()
        && current.row() != newRow)
        postNewRow(current.row());
}

void BillingHistoryGrid::keyPressEvent(QKeyEvent *event)
{
    // While a cell is being edited, these shortcuts are skipped and the base view handles the key.
    if (state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
            insertRow();
            return;
        }
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
            deleteCurrentRow();
            return;
        }
        if (event->key() == Qt::Key_Escape && m_model->hasNewRow()) {
            m_model->cancelNewRow();
            return;
        }
        if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && !m_model->hasNewRow()
            && currentRow() == model()->rowCount() - 1) {
            insertRow();
            return;
        }
    }
    DbGrid::keyPressEvent(event);
}

} // namespace quelt

/*
 * Builds the shared grid dialog of the department editors and carries it through one editing
 * command. The constructor lays out the top panel, a QTableView over the department model and the
 * Cancel/OK row; a subclass then picks the columns, their titles and the stretch column, and the
 * first show sizes the columns to what the model has read. Edits and deletions stay in the model
 * until OK, when done clears the current cell and stores everything at once; Cancel discards.
 * runEditingCommand selects the rows, shows the dialog modally and re-reads the data module's data
 * set each time the model reports a store.
 */
#include "TableEditorDialog.h"

#include "FormParts.h"
#include "GridDelegate.h"
#include "GridKeys.h"
#include "core/common/MessageSink.h"
#include "core/db/DataSet.h"
#include "core/db/DbError.h"
#include "core/db/DepartmentTableModel.h"
#include "core/db/EditSaver.h"
#include "core/db/EditingCommand.h"
#include "core/db/TdmADOQuelt.h"
#include "QueltServices.h"
#include "core/processing/DataModuleProcessing.h"
#include "core/texts/TextCatalogue.h"
#include "widgets/WindowPlacement.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace quelt {

TableEditorDialog::TableEditorDialog(db::DepartmentTableModel *model, MessageSink &messages, Confirm confirm,
                                     QWidget *parent)
    : QDialog(parent)
    , m_messages(messages)
    , m_confirm(std::move(confirm))
    , m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The dialog takes ownership of the model, so the model is destroyed with the dialog whichever
    // subclass created it.
    model->setParent(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    m_pnlTop = FormParts::mandatoryPanel(this, &m_topText);
    layout->addWidget(m_pnlTop);

    m_grid = new QTableView(this);
    m_grid->setModel(model);
    m_grid->setItemDelegate(new GridDelegate(m_grid));
    m_grid->setShowGrid(false);
    m_grid->verticalHeader()->hide();
    // Rows are one text line high plus 6 pixels: with a 16-pixel line, 22 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setTabKeyNavigation(true);
    // AnyKeyPressed lets typing over a cell open its editor with that key, besides double-click
    // and the platform's edit key.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The selection stays visible when the grid loses the focus.
    QPalette p = m_grid->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    m_grid->setPalette(p);
    // GridKeys is parented to the grid and calls deleteCurrentRow for its delete key.
    new GridKeys(
        m_grid, [this] { deleteCurrentRow(); }, GridKeys::Enter::Edits);
    layout->addWidget(m_grid, 1);

    layout->addLayout(FormParts::okCancelRow(this, m_btnOK, "btnOK", m_btnCancel));
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TableEditorDialog::setColumns(const QList<Column> &columns)
{
    // Every model column starts hidden; each listed field is then shown and its header section
    // moved to its place in the list, so the list's order is the grid's left-to-right order. For
    // example AccountCode then UserName puts AccountCode at visual 0 and UserName at visual 1. A
    // field the record lacks is skipped.
    const QSqlRecord fields = m_model->record();
    QHeaderView *header = m_grid->horizontalHeader();
    for (int i = 0; i < fields.count(); ++i)
        m_grid->setColumnHidden(i, true);
    for (int place = 0; place < columns.size(); ++place) {
        const Column &c = columns.at(place);
        const int column = fields.indexOf(c.field);
        if (column < 0)
            continue;
        m_grid->setColumnHidden(column, false);
        header->moveSection(header->visualIndex(column), place);
        // An empty title falls back to the field name; a default, invalid QColor leaves the
        // title's colour as it was.
        m_model->setHeaderData(column, Qt::Horizontal, c.title.isEmpty() ? c.field : c.title, Qt::DisplayRole);
        if (c.titleColour.isValid())
            m_model->setHeaderData(column, Qt::Horizontal, c.titleColour, Qt::ForegroundRole);
    }
}

void TableEditorDialog::setStretchColumn(const QString &field)
{
    m_stretchField = field;
}

void TableEditorDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Fitting waits for the first show, when the rows have been selected and their values can be
    // measured; m_fitted keeps a later show from widening the dialog again.
    if (!m_fitted) {
        m_fitted = true;
        fitColumns();
    }
}

void TableEditorDialog::fitColumns()
{
    m_grid->resizeColumnsToContents();
    QHeaderView *header = m_grid->horizontalHeader();
    int columns = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (!m_grid->isColumnHidden(column))
            columns += header->sectionSize(column);
    }
    // The width the grid needs beyond its columns: both frame edges and a vertical scroll bar.
    const int frame = 2 * m_grid->frameWidth() + m_grid->verticalScrollBar()->sizeHint().width();
    // The dialog width at which the grid holds every shown column. Example: dialog 520, grid 516,
    // columns 600, frame 19 gives 520 + 600 + 19 - 516 = 623, so the dialog grows to 623, or to
    // the screen's available width if that is less. It never shrinks here.
    const int wanted = width() + columns + frame - m_grid->width();
    if (wanted > width()) {
        const QScreen *screen = this->screen();
        // Without a screen the width is not capped.
        const int room = screen ? screen->availableGeometry().width() : wanted;
        resize(qMin(wanted, room), height());
        // Grown after it was placed: over its owner again, inside the screen.
        WindowPlacement::centreOnOwner(this);
    }
    // Set after the resize, so the stretch column takes whatever width the others leave; an
    // unknown or empty field name gives -1 and no column stretches.
    const int stretch = m_model->record().indexOf(m_stretchField);
    if (stretch >= 0)
        header->setSectionResizeMode(stretch, QHeaderView::Stretch);
}

void TableEditorDialog::setTopText(const QString &text)
{
    m_topText->setText(text);
}

void TableEditorDialog::setButtonTexts()
{
    m_btnCancel->setText(tx(33));
    m_btnOK->setText(tx(34));
}

// Cancel or close: the model discards what is pending and the dialog closes. OK: the current cell
// is cleared first so an open editor hands its text to the row, then store runs; on failure its
// error is shown, the same cell becomes current again and the dialog stays open.
void TableEditorDialog::done(int result)
{
    if (result != QDialog::Accepted) {
        m_model->discard();
        QDialog::done(result);
        return;
    }
    // Leaving the cell hands what its editor holds to the row, like any move in the grid.
    const QModelIndex current = m_grid->currentIndex();
    m_grid->setCurrentIndex(QModelIndex());
    if (!m_model->store(db::EditSaver::askWith(m_messages))) {
        m_messages.error(m_model->lastStoreError());
        m_grid->setCurrentIndex(current);
        return;
    }
    QDialog::done(result);
}

void TableEditorDialog::deleteCurrentRow()
{
    // Nothing happens without a current cell, when mayDelete refuses, or when the user answers No.
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || !mayDelete(current.row()) || !m_confirm(QStringLiteral("Delete record?")))
        return;
    // Any open editor is closed before its row is removed and hidden.
    GridKeys::discardOpenEditor(m_grid);
    // The row goes from the grid at once and from the table at OK.
    m_model->removeRow(current.row());
    // The model keeps the row marked as deleted, so the grid hides it; the current cell then moves
    // to the next row not marked deleted in the same column, failing that the nearest earlier one.
    // With rows 0 to 4, row 3 already deleted and row 2 removed now, row 4 becomes current. With
    // none left, the current index is not moved.
    m_grid->setRowHidden(current.row(), true);
    for (int row = current.row() + 1; row < m_model->rowCount(); ++row) {
        if (!m_model->isDeleted(row)) {
            m_grid->setCurrentIndex(m_model->index(row, current.column()));
            return;
        }
    }
    for (int row = current.row() - 1; row >= 0; --row) {
        if (!m_model->isDeleted(row)) {
            m_grid->setCurrentIndex(m_model->index(row, current.column()));
            return;
        }
    }
}

// The base class allows every row; a subclass overrides it.
bool TableEditorDialog::mayDelete(int)
{
    return true;
}

void TableEditorDialog::runEditingCommand(db::TdmADOQuelt &dm, const QueltServices &services, TableEditorDialog &dialog,
                                          db::DataSet *dataSet)
{
    MessageSink &messages = *services.messages;
    db::DepartmentTableModel *model = dialog.model();
    // The data set's after-post rule: re-read after each store.
    const auto reread = [dataSet] {
        if (dataSet->isOpen())
            dataSet->refresh();
    };
    QObject::connect(model, &db::DepartmentTableModel::stored, &dialog, reread);

    DataModuleProcessing processing(dm, messages, *services.clock, *services.serialNumberMatched, nullptr);
    // The command gets the message sink and a callback that runs the processing and refreshes the
    // masters.
    db::EditingCommand command(messages, [&processing] { processing.run().RefreshMasters(); });
    db::EditingCommand::Steps steps;
    // A failed select raises a DbError carrying the model's error text, for the command to report.
    steps.prepare = [model] {
        if (!model->select())
            throw db::DbError(model->lastError().text());
    };
    steps.showModal = [&dialog] { return dialog.exec(); };
    // Cancel discards whatever the model still holds pending.
    steps.cancel = [model] { model->discard(); };
    steps.failureText = &db::EditingCommand::failureWithoutCause;
    command.run(steps);
}

} // namespace quelt

#include "TableEditorDialog.h"

#include "FormParts.h"
#include "GridDelegate.h"
#include "core/common/MessageSink.h"
#include "core/db/DataSet.h"
#include "core/db/DbError.h"
#include "core/db/DepartmentTableModel.h"
#include "core/db/EditingCommand.h"
#include "core/db/TdmADOQuelt.h"
#include "core/processing/DataModuleProcessing.h"
#include "core/texts/TextCatalogue.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace quelt {

TableEditorDialog::TableEditorDialog(db::DepartmentTableModel *model, MessageSink &messages, Confirm confirm, QWidget *parent)
    : QDialog(parent)
    , m_messages(messages)
    , m_confirm(std::move(confirm))
    , m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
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
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setTabKeyNavigation(true);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The selection stays visible when the grid loses the focus.
    QPalette p = m_grid->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    m_grid->setPalette(p);
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);

    layout->addLayout(FormParts::okCancelRow(this, m_btnOK, "btnOK", m_btnCancel));
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TableEditorDialog::setColumns(const QList<Column> &columns)
{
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
        m_model->setHeaderData(column, Qt::Horizontal, c.title.isEmpty() ? c.field : c.title, Qt::DisplayRole);
        if (c.titleColour.isValid())
            m_model->setHeaderData(column, Qt::Horizontal, c.titleColour, Qt::ForegroundRole);
    }
}

void TableEditorDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Every title and value in full once the rows are there.
    m_grid->resizeColumnsToContents();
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
    if (!m_model->store()) {
        m_messages.error(m_model->lastStoreError());
        m_grid->setCurrentIndex(current);
        return;
    }
    QDialog::done(result);
}

void TableEditorDialog::deleteCurrentRow()
{
    const int row = m_grid->currentIndex().row();
    if (row < 0 || !m_confirm(QStringLiteral("Delete record?")))
        return;
    m_model->removeRow(row);
    if (!m_model->store())
        m_messages.error(m_model->lastStoreError());
}

void TableEditorDialog::runEditingCommand(db::TdmADOQuelt &dm, MessageSink &messages, TableEditorDialog &dialog, db::DataSet *dataSet)
{
    db::DepartmentTableModel *model = dialog.model();
    // The data set's after-post rule: re-read after each store.
    const auto reread = [dataSet] {
        if (dataSet->isOpen())
            dataSet->refresh();
    };
    QObject::connect(model, &db::DepartmentTableModel::stored, &dialog, reread);

    DataModuleProcessing processing(dm, messages);
    db::EditingCommand command(dm.database(), messages, [&processing] { processing.run().RefreshMasters(); });
    db::EditingCommand::Steps steps;
    steps.prepare = [model] {
        if (!model->select())
            throw db::DbError(model->lastError().text());
    };
    steps.showModal = [&dialog] { return dialog.exec(); };
    steps.cancel = [model, reread] {
        model->discard();
        reread();
    };
    steps.failureText = &db::EditingCommand::failureWithoutCause;
    command.run(steps);
}

bool TableEditorDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            deleteCurrentRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quelt

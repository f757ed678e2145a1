/*
 * Keeps one widget's text equal to one field of a model's row by calling the show function with
 * the formatted value. setModel connects each change signal of the model to refresh, and for a
 * data set also follows its cursor through setRow. text looks up the field's column and checks the
 * row each time it is called.
 */
#include "FieldLink.h"

#include "GridColumnsModel.h"
#include "core/db/DataSet.h"

#include <QAbstractItemModel>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace quelt {

FieldLink::FieldLink(QString field, Show show, QObject *parent)
    : QObject(parent)
    , m_field(std::move(field))
    , m_show(std::move(show))
{
    // With no model yet, this shows an empty text at once.
    refresh();
}

void FieldLink::setModel(QAbstractItemModel *model)
{
    // Old connections are dropped first, so a previous model no longer refreshes this link.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_model = model;
    if (model) {
        const auto again = [this] { refresh(); };
        m_connections << connect(model, &QAbstractItemModel::modelReset, this, again);
        m_connections << connect(model, &QAbstractItemModel::dataChanged, this, again);
        m_connections << connect(model, &QAbstractItemModel::rowsInserted, this, again);
        m_connections << connect(model, &QAbstractItemModel::rowsRemoved, this, again);
        m_connections << connect(model, &QAbstractItemModel::layoutChanged, this, again);
        // A data set's field shows its current row.
        if (auto *dataSet = qobject_cast<db::DataSet *>(model)) {
            m_connections << connect(dataSet, &db::DataSet::currentRowChanged, this, &FieldLink::setRow);
            m_row = dataSet->currentRow();
        }
    }
    refresh();
}

void FieldLink::setRow(int row)
{
    m_row = row;
    refresh();
}

QString FieldLink::text() const
{
    if (!m_model || m_row < 0 || m_row >= m_model->rowCount())
        return QString();
    int column = -1;
    if (const auto *sql = qobject_cast<const QSqlQueryModel *>(m_model.data())) {
        // SQL models are searched by record field name; other models by header title, ignoring
        // case, taking the first match.
        column = sql->record().indexOf(m_field);
    } else {
        for (int i = 0; i < m_model->columnCount() && column < 0; ++i)
            if (m_model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString().compare(m_field, Qt::CaseInsensitive)
                == 0)
                column = i;
    }
    if (column < 0)
        return QString();
    return GridColumnsModel::displayText(m_model->index(m_row, column).data(Qt::DisplayRole));
}

void FieldLink::refresh()
{
    if (m_show)
        m_show(text());
}

} // namespace quelt

/*
 * A combo box that lists one field of a data set's rows and reads or chooses rows by another
 * field, the key field. Around each reset the chosen key is saved and chosen again once the rows
 * are back, and the list column is looked up again at that point.
 */
#include "DbLookupCombo.h"

#include "core/db/DataSet.h"
#include "widgets/DropDownRows.h"

#include <QRegularExpression>

namespace quelt {

DbLookupCombo::DbLookupCombo(const QString &objectName, const QString &keyField, const QString &listField,
                             QWidget *parent)
    : QComboBox(parent)
    , m_keyField(keyField)
    , m_listField(listField)
{
    setObjectName(objectName);
    quelt::DropDownRows::limit(this, DropDownRows);
}

void DbLookupCombo::setDataSet(db::DataSet *dataSet)
{
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    setModel(dataSet);
    // The list field's column is known once the rows are read (calculated fields come last).
    connect(dataSet, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_pendingKey = keyValue(); });
    connect(dataSet, &QAbstractItemModel::modelReset, this, &DbLookupCombo::rowsRead);
    rowsRead();
    setCurrentIndex(-1);
}

void DbLookupCombo::rowsRead()
{
    if (!m_dataSet)
        return;
    // The list field must match a whole field name, ignoring case; when none matches, the combo
    // keeps its previous column.
    const int column = int(m_dataSet->fieldNames().indexOf(
        QRegularExpression(QRegularExpression::escape(m_listField), QRegularExpression::CaseInsensitiveOption)));
    if (column >= 0)
        setModelColumn(column);
    setKeyValue(m_pendingKey);
    m_pendingKey = QVariant();
}

QVariant DbLookupCombo::keyValue() const
{
    // An index past the data set's rows gives a null key, just as having no choice does.
    if (!m_dataSet || currentIndex() < 0 || currentIndex() >= m_dataSet->count())
        return QVariant();
    return m_dataSet->recordAt(currentIndex()).value(m_keyField);
}

void DbLookupCombo::setKeyValue(const QVariant &key)
{
    setCurrentIndex(!m_dataSet || key.isNull() ? -1 : m_dataSet->find({{m_keyField, key}}));
}

} // namespace quelt

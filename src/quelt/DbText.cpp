/*
 * A label whose text a FieldLink keeps equal to one field of the linked model's current row.
 */
#include "DbText.h"

#include "FieldLink.h"

namespace quelt {

DbText::DbText(const QString &objectName, const QString &field, QWidget *parent)
    : QLabel(parent)
    , m_link(new FieldLink(
          field, [this](const QString &text) { setText(text); }, this))
{
    setObjectName(objectName);
}

void DbText::setModel(QAbstractItemModel *model)
{
    m_link->setModel(model);
}

} // namespace quelt

/*
 * A read-only line edit whose text a FieldLink keeps equal to one field of the linked model.
 */
#include "DbEdit.h"

#include "FieldLink.h"

namespace quelt {

DbEdit::DbEdit(const QString &objectName, const QString &field, QWidget *parent)
    : QLineEdit(parent)
    , m_link(new FieldLink(
          field, [this](const QString &text) { setText(text); }, this))
{
    setObjectName(objectName);
    setReadOnly(true);
}

void DbEdit::setModel(QAbstractItemModel *model)
{
    m_link->setModel(model);
}

} // namespace quelt

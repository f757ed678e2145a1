/*
 * Edits a department's account codes with only UserName editable, storing a cleared name as empty
 * text.
 */
#include "AccountCodesTableModel.h"

#include "Schema.h"

namespace quelt::db {

AccountCodesTableModel::AccountCodesTableModel(QSqlDatabase db, QObject *parent)
    : DepartmentTableModel(schema::AccountCodes, {QStringLiteral("UserName")}, db, parent)
{
}

bool AccountCodesTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A null or empty value becomes empty, non-null text, so the column is never written as NULL.
    if (role == Qt::EditRole && isEditableColumn(index.column()) && value.toString().isEmpty())
        return DepartmentTableModel::setData(index, QStringLiteral(""), role);
    return DepartmentTableModel::setData(index, value, role);
}

} // namespace quelt::db

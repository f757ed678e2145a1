#pragma once

#include "DepartmentTableModel.h"

namespace quelt::db {

// A department's account codes for the account-code editor: only the user name can be changed;
// a cleared name is stored as empty text, not NULL.
class AccountCodesTableModel : public DepartmentTableModel
{
    Q_OBJECT

public:
    explicit AccountCodesTableModel(QSqlDatabase db, QObject *parent = nullptr);

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
};

} // namespace quelt::db

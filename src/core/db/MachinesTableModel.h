#pragma once

#include "DepartmentTableModel.h"

namespace quelt::db {

// A department's devices for the device editor: the location, both click charges and the
// stand-alone flag can be changed. Charges show and are typed as amounts ("0.01"); a NULL or
// negative charge is stored as 0. The stand-alone flag is a check state (NULL unticked).
class MachinesTableModel : public DepartmentTableModel
{
    Q_OBJECT

public:
    explicit MachinesTableModel(QSqlDatabase db, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool isChargeColumn(int column) const;
    bool isStandAloneColumn(int column) const;
    // The stand-alone flag of a row as the check box shows it.
    bool standAlone(int row) const;

    // Whether the device still has pages that were counted and not billed: it may not be deleted,
    // or its pages would leave the reports and be marked billed without a history row. Throws DbError.
    static bool hasUnbilledPages(QSqlDatabase db, const QVariantMap &key);

protected:
    QSqlRecord valuesToStore(int row) const override;
    // Refuses (text 486) when a device to delete has unbilled pages by now.
    void checkDeletions(QSqlDatabase db, const QList<QVariantMap> &keys) const override;
};

} // namespace quelt::db

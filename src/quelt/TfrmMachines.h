#pragma once

#include "TableEditorDialog.h"

class QCheckBox;

namespace quelt {

struct QueltServices;

namespace db {
class MachinesTableModel;
class TdmADOQuelt;
} // namespace db

// The device editor (frmMachines): the current department's devices, with their location, click
// charges and stand-alone flag editable. The flag shows as a check box in its cell; on the cell
// with the focus the check box DBCheckBox1 stands over it, captioned Yes or No, and any key but
// Tab typed there goes to it, so that the space bar ticks and unticks it.
class TfrmMachines : public TableEditorDialog
{
    Q_OBJECT

public:
    TfrmMachines(QSqlDatabase db, int departmentId, MessageSink &messages, Confirm confirm, QWidget *parent = nullptr);

    db::MachinesTableModel *machines() const { return m_machines; }
    QTableView *dbgMachines() const { return grid(); }
    QCheckBox *DBCheckBox1 = nullptr;

    // The main window's command "Edit Machines".
    static void mnuEditMachinesClick(db::TdmADOQuelt &dm, QueltServices &services, QWidget *parent);

public Q_SLOTS:
    void DBCheckBox1Click(bool checked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A device with unbilled pages is not deleted (text 486).
    bool mayDelete(int row) override;

private:
    void FormCreate();
    // Puts the check box over the focused stand-alone cell, or hides it when another cell has the focus.
    void placeCheckBox();
    bool onStandAloneColumn() const;

    db::MachinesTableModel *m_machines;
};

} // namespace quelt

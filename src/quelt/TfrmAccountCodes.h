#pragma once

#include "TableEditorDialog.h"

namespace quelt {

struct QueltServices;

namespace db {
class TdmADOQuelt;
}

// The account-code editor (frmAccountCodes): the current department's account codes with their
// user names, which alone can be changed.
class TfrmAccountCodes : public TableEditorDialog
{
    Q_OBJECT

public:
    TfrmAccountCodes(QSqlDatabase db, int departmentId, MessageSink &messages, Confirm confirm,
                     QWidget *parent = nullptr);

    QTableView *dbgAccountCodes() const { return grid(); }

    // The main window's command "Edit Accounts".
    static void mnuEditAccountsClick(db::TdmADOQuelt &dm, QueltServices &services, QWidget *parent);
};

} // namespace quelt

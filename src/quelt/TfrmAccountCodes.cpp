/*
 * Specialises the grid dialog for the current department's account codes and opens it from the
 * main window's command.
 */
#include "TfrmAccountCodes.h"

#include "DialogInstance.h"
#include "LiveForms.h"
#include "QueltServices.h"
#include "core/db/AccountCodesTableModel.h"
#include "core/db/TdmADOQuelt.h"
#include "core/texts/TextCatalogue.h"

#include <QPushButton>
#include <QTableView>

namespace quelt {

TfrmAccountCodes::TfrmAccountCodes(QSqlDatabase db, int departmentId, MessageSink &messages, Confirm confirm,
                                   QWidget *parent)
    : TableEditorDialog(new db::AccountCodesTableModel(db), messages, std::move(confirm), parent)
{
    setObjectName(QStringLiteral("frmAccountCodes"));
    grid()->setObjectName(QStringLiteral("dbgAccountCodes"));
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    // The cast holds because the base was given an AccountCodesTableModel above; the department is
    // set here, before the command's prepare selects the rows.
    static_cast<db::AccountCodesTableModel *>(model())->setDepartment(departmentId);
    // The cell editor shows as soon as a cell is reached.
    grid()->setEditTriggers(grid()->editTriggers() | QAbstractItemView::CurrentChanged);
    resize(520, 420);

    setWindowTitle(tx(64));
    setTopText(tx(39));
    setButtonTexts();
    // AccountCode comes first with a blue title and UserName second in red; UserName takes the
    // spare width.
    setColumns({
        {QStringLiteral("AccountCode"), tx(65), Qt::blue},
        {QStringLiteral("UserName"), tx(66), Qt::red},
    });
    setStretchColumn(QStringLiteral("UserName"));
}

void TfrmAccountCodes::mnuEditAccountsClick(db::TdmADOQuelt &dm, QueltServices &services, QWidget *parent)
{
    // The dialog is made through DialogInstance with its live-forms slot, and atblAccountCodes is
    // the data set re-read after each store.
    DialogInstance<TfrmAccountCodes> dialog(services.liveForms->frmAccountCodes, dm.database(),
                                            dm.currentDepartmentId(), *services.messages, services.platformConfirm,
                                            parent);
    runEditingCommand(dm, services, *dialog, dm.atblAccountCodes);
}

} // namespace quelt

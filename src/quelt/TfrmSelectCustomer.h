#pragma once

#include <QDialog>
#include <QPointer>

class QFrame;
class QPushButton;

namespace quelt {

class DbGrid;

namespace db {
class TdmADOQuelt;
}

// The department chooser (frmSelectCustomer): every department in a read-only list. Moving the
// cursor in the list makes that department current at once; a double click closes the chooser
// with Cancel, Close with OK. Whatever the result, the department under the cursor stays current.
class TfrmSelectCustomer : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSelectCustomer(db::TdmADOQuelt &dm, QWidget *parent = nullptr);

    // The main window's command "Select Department".
    static void mnuSelectDepartmentClick(db::TdmADOQuelt &dm, QWidget *parent);
    // The chooser while one exists (the program's frmSelectCustomer), else nullptr.
    static TfrmSelectCustomer *frmSelectCustomer();

    QFrame *pnlTop = nullptr;
    DbGrid *dbgCustomers = nullptr;
    QPushButton *btnClose = nullptr;

public Q_SLOTS:
    void dbgCustomersDblClick();

private:
    void FormCreate();
};

} // namespace quelt

#pragma once

#include <QDialog>

class QFrame;
class QPushButton;

namespace quelt {

class DbGrid;
struct LiveForms;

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

    // The main window's command "Select Department" (the chooser is live.frmSelectCustomer while
    // it runs).
    static void mnuSelectDepartmentClick(db::TdmADOQuelt &dm, LiveForms &live, QWidget *parent);

    QFrame *pnlTop = nullptr;
    DbGrid *dbgCustomers = nullptr;
    QPushButton *btnClose = nullptr;

public Q_SLOTS:
    void dbgCustomersDblClick();

private:
    void FormCreate();
};

} // namespace quelt

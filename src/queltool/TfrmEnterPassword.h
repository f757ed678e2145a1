#pragma once

#include "CheckedDialog.h"

class QLabel;
class QPushButton;

namespace quelt::tool {

class AdminPassword;
class FilteredLineEdit;

// The password prompt (frmEnterPassword): closes with OK only when the entry is the
// administrator password; a wrong entry shows text 215 and the prompt stays, with no limit.
class TfrmEnterPassword : public CheckedDialog
{
    Q_OBJECT

public:
    TfrmEnterPassword(const AdminPassword &adminPassword, MessageSink &messages, QWidget *parent = nullptr);

    FilteredLineEdit *ebPassword = nullptr;
    QLabel *lblPassword = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void FormCreate();
    // The password test run when the dialog closes with OK.
    bool FormCloseQuery() override;

    const AdminPassword &m_adminPassword;
};

} // namespace quelt::tool

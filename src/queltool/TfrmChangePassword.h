#pragma once

#include "CheckedDialog.h"

class QLabel;
class QPushButton;

namespace quelt::tool {

class FilteredLineEdit;

// The password change (frmChangePassword): stores a new administrator password of 5 to 20 letters
// and digits, entered twice. It takes effect at the tool's next start.
class TfrmChangePassword : public CheckedDialog
{
    Q_OBJECT

public:
    explicit TfrmChangePassword(MessageSink &messages, QWidget *parent = nullptr);

    QLabel *lblNewPassword = nullptr;
    QLabel *lblConfirmPassword = nullptr;
    FilteredLineEdit *ebNewPassword = nullptr;
    FilteredLineEdit *ebConfirmPassword = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void FormCreate();
    // Checks and stores the new password when the dialog closes with OK; false keeps it open.
    bool FormCloseQuery() override;
};

} // namespace quelt::tool

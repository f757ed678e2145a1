#pragma once

#include "CheckedDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quelt::tool {

class FilteredLineEdit;

// The rename dialog (frmRenameSerialNumber): the current serial number, read-only, and the new
// one, 6 to 16 of the characters 0..9, A..Z, a..z and "$" (letters keep their case).
class TfrmRenameSerialNumber : public CheckedDialog
{
    Q_OBJECT

public:
    explicit TfrmRenameSerialNumber(MessageSink &messages, QWidget *parent = nullptr);

    QLabel *lblOldSerialNumber = nullptr;
    QLabel *lblNewSerialNumber = nullptr;
    QLineEdit *ebOldSerialNumber = nullptr;
    FilteredLineEdit *ebNewSerialNumber = nullptr;
    QLabel *lblText1 = nullptr;
    QLabel *lblText2 = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void FormCreate();
    // Trims the new serial number and checks it when the dialog closes with OK.
    bool FormCloseQuery() override;
};

} // namespace quelt::tool

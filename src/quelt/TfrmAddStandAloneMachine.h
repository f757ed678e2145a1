#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quelt {

class MessageSink;
struct QueltServices;
class RowBinding;

namespace db {
class PendingRow;
class TdmADOQuelt;
} // namespace db

// The stand-alone device form (frmAddStandAloneMachine): one new device of the current
// department, typed in by hand. OK checks the serial number, model name and black-and-white charge,
// then stores the device as stand-alone with its totals row; a refused store shows the server's
// message and keeps the form open.
class TfrmAddStandAloneMachine : public QDialog
{
    Q_OBJECT

public:
    TfrmAddStandAloneMachine(db::TdmADOQuelt &dm, db::PendingRow &machine, MessageSink &messages,
                             QWidget *parent = nullptr);

    // Whether the text holds a character above the blank.
    static bool HasNonBlankChar(const QString &text);

    // The main window's command "Add Stand Alone Machine".
    static void mnuAddStandAloneMachineClick(db::TdmADOQuelt &dm, QueltServices &services, QWidget *parent);

    static constexpr int MachineCodeWidth = 12;

    QFrame *pnlTop = nullptr;
    QLabel *lblSerialNumber = nullptr;
    QLineEdit *dbebMSerialNumber = nullptr;
    QLabel *lblModelName = nullptr;
    QLineEdit *dbebMModelName = nullptr;
    QLabel *lblClickChargeBW = nullptr;
    QLineEdit *dbebMClickCharge = nullptr;
    QLabel *lblClickChargeColour = nullptr;
    QLineEdit *DBEdit1 = nullptr;
    QLabel *lblLocation = nullptr;
    QLineEdit *dbebMLocation = nullptr;
    QLabel *lblDeviceName = nullptr;
    QLineEdit *dbebMDeviceName = nullptr;
    QLabel *lblMachineCode = nullptr;
    QLineEdit *dbebMMachineCode = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

public Q_SLOTS:
    void done(int result) override;

private:
    void FormCreate();
    bool FormCloseQuery();

    db::TdmADOQuelt &m_dm;
    db::PendingRow &m_machine;
    MessageSink &m_messages;
    RowBinding *m_binding = nullptr;
};

} // namespace quelt

#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace quelt {

class StandAloneDataGrid;

namespace manualentry {
class ManualEntry;
}

// The manual-entry dialog (frmUpdateStandAlone, "Manual Data Entry"): one stand-alone device of
// the current department, the date and time of its reading and its details in the header; Enter
// Data locks the header for good and opens the readings grid and the four device totals. OK checks
// and writes (ManualEntry::acceptOk) and closes only when that went through; Cancel, or the title
// bar's close box, drops the pending row. Neither Enter nor Esc presses OK or Cancel.
//
// It works inside its command's transaction and commits nothing itself (ManualEntryCommand).
class TfrmUpdateStandAlone : public QDialog
{
    Q_OBJECT

public:
    using Confirm = std::function<bool(const QString &question)>;

    TfrmUpdateStandAlone(manualentry::ManualEntry &entry, Confirm confirmDelete, QWidget *parent = nullptr);

    QFrame *pnlTop = nullptr;
    QLabel *lblStandAloneMachinesOnly = nullptr;
    QLabel *lblSerialNumber = nullptr;
    QComboBox *dblcbSerialNumber = nullptr;
    QLabel *lblReadingDate = nullptr;
    QDateEdit *dtpReadingDate = nullptr;
    QLabel *lblReadingTime = nullptr;
    QTimeEdit *dtpReadingTime = nullptr;
    QPushButton *btnEnterData = nullptr;
    QLabel *lblLocation = nullptr;
    QLineEdit *ebLocation = nullptr;
    QLabel *lblDeviceName = nullptr;
    QLineEdit *ebDeviceName = nullptr;
    QLabel *lblMachineCode = nullptr;
    QLineEdit *ebMachineCode = nullptr;
    StandAloneDataGrid *dbgStandAloneData = nullptr;
    QLabel *lblTotalCopies = nullptr;
    QLineEdit *ebCopies = nullptr;
    QLabel *lblTotalPrints = nullptr;
    QLineEdit *ebPrints = nullptr;
    QLabel *lblTotalScans = nullptr;
    QLineEdit *ebScans = nullptr;
    QLabel *lblTotalFaxes = nullptr;
    QLineEdit *ebFaxes = nullptr;
    QFrame *pnlBottom = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The serial number of the chosen device; empty when none is chosen.
    QString chosenSerialNumber() const;

public Q_SLOTS:
    void btnEnterDataClick();
    void dblcbSerialNumberCloseUp();
    // FormCloseQuery: OK closes only when its checks and writes went through.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Home and End in the date and time pickers select their first and last part, so that what is
    // typed next replaces it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader(QWidget *parent);
    void buildTotals(QWidget *parent);
    void FormCreate();
    void FormActivate();
    static void colour(QLabel *label, const QColor &colour);

    manualentry::ManualEntry &m_entry;
    bool m_activated = false;
};

} // namespace quelt

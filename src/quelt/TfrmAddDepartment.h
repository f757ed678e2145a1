#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quelt {

class MessageSink;
struct QueltServices;
class RowBinding;
class TFolderDialog;

namespace db {
class PendingRow;
class TdmADOQuelt;
} // namespace db
namespace mail {
class MailboxClientFactory;
}

// The department dialog (frmAddDepartment): edits one Departments row, new or existing, held as a
// pending row that the command stores and commits on OK. Its name, default charges, mailbox
// settings (with a test of them against the server) and working folders. The dialog never stores
// anything itself.
class TfrmAddDepartment : public QDialog
{
    Q_OBJECT

public:
    TfrmAddDepartment(db::PendingRow &department, MessageSink &messages, const mail::MailboxClientFactory &mailboxes,
                      QWidget *parent = nullptr);

    // Shows the IMAP folder and port when the second button (IMAP) is selected, otherwise the
    // POP3 port; the label "Port" stays.
    void SetIMAPVisible();
    // The selected button of DBRadioGroup1: 0 POP3, 1 IMAP, -1 none (MailType holds neither).
    int mailTypeIndex() const;
    // The embedded database's file, whose folder no department may use (empty for a server).
    void setDatabaseFile(const QString &file) { m_databaseFile = file; }

    // The main window's commands "Add Department" and "Edit Department": the dialog on a new
    // department (which becomes current after OK) or on the current one, inside a transaction.
    static void mnuAddDepartmentClick(db::TdmADOQuelt &dm, QueltServices &services, QWidget *parent);
    static void mnuEditDepartmentClick(db::TdmADOQuelt &dm, QueltServices &services, QWidget *parent);

    // The widths of the folder columns: a longer folder cannot be stored.
    static constexpr int FolderWidth = 80;

    QFrame *pnlTop = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *dbeDName = nullptr;
    QLabel *lblDefaultChargeBW = nullptr;
    QLineEdit *dbeDDefaultCharge = nullptr;
    QLabel *lblDefaultChargeColour = nullptr;
    QLineEdit *DBEdit1 = nullptr;
    QGroupBox *gbEmailSettings = nullptr;
    QGroupBox *DBRadioGroup1 = nullptr;
    QRadioButton *rbPop3 = nullptr;
    QRadioButton *rbImap = nullptr;
    QLabel *lblMailBoxID = nullptr;
    QLineEdit *dbeDMailBoxID = nullptr;
    QLabel *lblPassword = nullptr;
    QLineEdit *dbeDPassword = nullptr;
    QLabel *lblIMAPFolder = nullptr;
    QLineEdit *DBEdImapFolder = nullptr;
    QCheckBox *dbckUseSPA = nullptr;
    QLabel *lblMailServer = nullptr;
    QLineEdit *dbeDMailServer = nullptr;
    QCheckBox *dbckUseSSL = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *DBEdPopport = nullptr;
    QLineEdit *DBEdImapPort = nullptr;
    QCheckBox *dbcbDDeleteOnRead = nullptr;
    QPushButton *btnTestConnection = nullptr;
    QGroupBox *gbDirectories = nullptr;
    QLabel *lblArchiveDirectory = nullptr;
    QLineEdit *dbeDArchiveDirectory = nullptr;
    QPushButton *btnChooseArchiveDir = nullptr;
    QCheckBox *dbcbDAutoArchive = nullptr;
    QLabel *lblTemporaryDirectory = nullptr;
    QLineEdit *dbeDTemporaryDirectory = nullptr;
    QPushButton *btnChooseTemporaryDir = nullptr;
    QCheckBox *dbcbDAutoPurge = nullptr;
    QFrame *pnlBottom = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    TFolderDialog *BrowseForFolder = nullptr;

public Q_SLOTS:
    void done(int result) override;
    void btnTestConnectionClick();
    void btnChooseArchiveDirClick();
    void btnChooseTemporaryDirClick();
    void DBRadioGroup1Change();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    QWidget *buildEmailSettings();
    QWidget *buildDirectories();
    void bindControls();
    void FormCreate();
    // The checks of OK: every mandatory field filled, no negative default charge.
    bool FormCloseQuery();
    void chooseFolder(const QString &field);
    void showMailType();

    db::PendingRow &m_department;
    MessageSink &m_messages;
    QString m_databaseFile;
    const mail::MailboxClientFactory &m_mailboxes;
    RowBinding *m_binding = nullptr;
    QButtonGroup *m_mailTypes = nullptr;
};

} // namespace quelt

#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace quelt {

struct LiveForms;
class MessageSink;

namespace db {
class TdmADOQuelt;
}

// The alias import (frmImportAliases, Accounts > Import Aliases...): sets the user names of the
// current department's account codes from a file of "code,name" lines, then reconnects so that
// every list shows the new names. While it runs, Import and Browse are disabled; Close, the
// title-bar close and Esc stop it after the code being handled, and the dialog closes once the
// reconnect is done.
class TfrmImportAliases : public QDialog
{
    Q_OBJECT

public:
    TfrmImportAliases(db::TdmADOQuelt &dm, MessageSink &messages, const QString &appPath, QWidget *parent = nullptr);

    bool running() const { return m_running; }

    // The main window's command: creates the dialog (live.frmImportAliases), shows it modally,
    // frees it.
    static void mnuImportAliasesClick(db::TdmADOQuelt &dm, MessageSink &messages, const QString &appPath,
                                      LiveForms &live, QWidget *parent);

    QFrame *Panel1 = nullptr;
    QLabel *lblFileName = nullptr;
    QLineEdit *ebFileName = nullptr;
    QToolButton *sbtnBrowse = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QFrame *Panel2 = nullptr;
    QPushButton *btnImport = nullptr;
    QPushButton *btnClose = nullptr;

public Q_SLOTS:
    void sbtnBrowseClick();
    // Checks the file (texts 263, 267) and imports. Throws when the file cannot be read or a
    // row cannot be stored; the rows stored by then keep their names and no reconnect happens.
    void btnImportClick();
    // Stops a running import after its current code; closes the dialog (result 1) once no
    // import runs.
    void btnCloseClick();
    // Esc: as Close.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void FormCreate();
    void import(const QString &file);
    void setRunning(bool running);

    db::TdmADOQuelt &m_dm;
    MessageSink &m_messages;
    QString m_appPath;
    bool m_running = false;
    bool m_closeAsked = false;
};

} // namespace quelt

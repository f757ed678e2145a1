#pragma once

#include "core/collection/CollectionObserver.h"
#include "core/collection/EmailCollection.h"
#include "core/collection/ProcessRunner.h"
#include "core/common/MessageSink.h"
#include "core/common/ProgressSink.h"
#include "core/log/LogFile.h"

#include <QDialog>

#include <array>

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace quelt {

namespace db {
class TdmADOQuelt;
}
struct QueltServices;

// The collection dialog (frmEmailCollect): collects the current department's mailbox (the main
// window has connected and counted first) or, with CollectAll, every department's in turn, when
// it is shown; lists every message with its outcome, and moves its progress bar while messages are
// fetched and while the process run goes. The collection itself is collection::EmailCollection;
// the dialog shows what it reports.
//
// The list sgEmailList is the grid of the design: its horizontal header is the fixed title row
// (texts 117 to 121 over the message columns) and its vertical header the fixed first column
// holding the message numbers, so both stay in view when the list scrolls. cell() reads it with
// the grid's coordinates.
class TfrmEmailCollect
    : public QDialog
    , private collection::CollectionObserver
{
    Q_OBJECT

public:
    TfrmEmailCollect(db::TdmADOQuelt &dm, QueltServices &services, QWidget *parent = nullptr);
    ~TfrmEmailCollect() override;

    // Set by the collect-all command before the dialog is shown.
    bool CollectAll = false;

    // Opens the current department's mailbox and shows its message count; failures are shown.
    bool ConnectToServer();
    // Closes the mailbox when it is open (POP3 deletions take effect here).
    void DisconnectFromServer();
    // The messages counted at connection; 0 when the mailbox is not open.
    int messageCount() const;

    // The grid's cell: column 0 the message numbers, row 0 the titles (row 0 of column 0 is empty).
    QString cell(int column, int row) const;
    // Whether the collection has run since the dialog was shown.
    bool collectionDone() const { return m_done; }
    const collection::EmailCollection &collection() const { return m_collection; }
    // The progress bar as the process run after each department's fetch moves it.
    ProgressSink &processProgress() { return m_progress; }

    // The main window's commands "Email Data Collection..." and "Collect Emails For All
    // Departments" (btnCollectEmailsClick, btnCollectAllEmailsClick): create the dialog, collect,
    // free it; the dialog is services.liveForms->frmEmailCollect meanwhile. The current
    // department's collection shows text 112 instead of the dialog when its mailbox holds no
    // message or could not be opened.
    static void btnCollectEmailsClick(db::TdmADOQuelt &dm, QueltServices &services, QWidget *parent);
    static void btnCollectAllEmailsClick(db::TdmADOQuelt &dm, QueltServices &services, QWidget *parent);

    static constexpr std::array<int, 6> ColumnWidths = {35, 302, 313, 183, 198, 61};
    static constexpr int RowHeight = 17;
    static constexpr QSize ClientSize = QSize(712, 398);

    QFrame *pnlTop = nullptr;
    QLabel *lblNumberOfMessages = nullptr;
    QLineEdit *ebNumberOfMessages = nullptr;
    QProgressBar *pbMailCountProgress = nullptr;
    QTableWidget *sgEmailList = nullptr;
    QFrame *pnlBottom = nullptr;
    QLabel *lblCompletion = nullptr;
    QPushButton *btnClose = nullptr;

public Q_SLOTS:
    // Closing waits until the collection has ended.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The progress bar as the process run moves it.
    class BarProgress : public ProgressSink
    {
    public:
        explicit BarProgress(TfrmEmailCollect &form)
            : m_form(form)
        {
        }
        void setRange(int minimum, int maximum) override;
        void setPosition(int position) override;
        void letEventsRun() override;

    private:
        TfrmEmailCollect &m_form;
    };

    // The boxes of the program, with the ordinary cursor while one shows.
    class Messages : public MessageSink
    {
    public:
        explicit Messages(TfrmEmailCollect &form)
            : m_form(form)
        {
        }
        int message(const QString &text, MsgDlgType type, MsgDlgButtons buttons) override;

    private:
        TfrmEmailCollect &m_form;
    };

    void FormCreate();
    void FormActivate();
    void setTitles(bool shown);

    // CollectionObserver
    void departmentStarted(const QString &name) override;
    void messageCountKnown(int count) override;
    void fetchStarted(int count) override;
    void rowChanged(int number, const collection::CollectionRow &row) override;
    void messageDone(int number) override;
    void completed() override;
    void setBusy(bool busy) override;

    QueltServices &m_services;
    Messages m_messages{*this};
    BarProgress m_progress{*this};
    LogFile m_log;
    collection::DataModuleProcessRunner m_processRun;
    collection::EmailCollection m_collection;
    QString m_caption;
    bool m_activated = false;
    bool m_running = false;
    bool m_done = false;
    int m_pendingResult = -1;
    int m_busyDepth = 0;
};

} // namespace quelt

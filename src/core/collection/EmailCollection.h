#pragma once

#include "CollectionObserver.h"
#include "DepartmentCollectionSettings.h"

#include "core/meter/MeterFetchState.h"
#include "core/meter/MessageReports.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace quelt {
class Clock;
class LogWriter;
class MessageSink;
namespace db {
class StagingRun;
class TdmADOQuelt;
} // namespace db
namespace mail {
class MailboxClient;
class MailboxClientFactory;
} // namespace mail
namespace meter {
class DirectoryReportFolder;
class MeterDecoder;
struct DeviceDetails;
struct ReportOutcome;
} // namespace meter
} // namespace quelt

namespace quelt::collection {

class ProcessRunner;

// The seams of a collection run.
struct CollectionServices
{
    db::TdmADOQuelt &dm; // current department, staging, the connection
    const mail::MailboxClientFactory &mailboxes; // POP3 and IMAP clients
    MessageSink &messages; // error boxes and the closing questions
    LogWriter &log; // the log lines of failed reports (EmailLog.log)
    const Clock &clock; // date and time of the log lines
    ProcessRunner &processRun; // ProcessReadings
    CollectionObserver &observer; // the list, the count, the progress
    meter::SerialNumberMatched &serialNumberMatched; // the decoder's serial check, the program's one
};

// What became of one message of a fetch.
struct CollectedMessage
{
    int number = 0; // 1..count, in the mailbox's order
    QString from;
    QString subject;
    CollectionRow row;
    bool retrieved = false;
    // The names of the decoded reports' saved copies, in the order they were listed.
    QStringList decodedCopies;
    // Copies that could not be written.
    QStringList failedCopies;
    // Why the message stays in the mailbox when the department deletes what it read; empty when
    // it was taken whole.
    QString keepReason;
};

// The collection of the collection dialog (frmEmailCollect), without widgets: for the current
// department (the main window connects and counts first, then the dialog fetches) or for every
// department in turn.
//
// A fetch is a staging run of its own (StagingRun): it stages its readings under its run key and
// processes and deletes those rows only, so that it never touches what another workstation has
// staged. It retrieves each message counted at connection, writes its
// attachments into the department's temporary folder, decodes its reports and lists them, counts
// and logs the failed ones, asks whether to go on (not when collecting for all departments),
// runs the process run, and then archives, purges and deletes as the department is set up.
//
// Nothing read is lost: a message that was not retrieved and read whole, one of whose reports was
// not decoded, or whose text attachment or saved copy failed, stays in the mailbox; no message is deleted when the process run reported a
// failure or when its rows were taken over by another run (they were processed, but not by this
// one); only messages counted at connection are ever deleted. Every decoded copy is archived,
// and the purge leaves the copies the archive could not take; with the archive on, a message one
// of whose copies the archive does not hold on disk stays in the mailbox.
class EmailCollection
{
public:
    explicit EmailCollection(CollectionServices services);
    ~EmailCollection();

    EmailCollection(const EmailCollection &) = delete;
    EmailCollection &operator=(const EmailCollection &) = delete;

    // Runs the collection once the dialog shows (FormActivate): a fetch of the current
    // department (already connected), or with collectAll every department in the order of
    // atblDepartments, each connected, fetched and disconnected, and then back to the department
    // that was current before.
    void run(bool collectAll);

    // Opens the current department's mailbox and reports its message count. Failures are shown
    // (texts 116, 217, 218) and leave the mailbox closed; returns whether it is open.
    bool ConnectToServer();
    // Closes the mailbox when it is open (POP3 deletions take effect here).
    void DisconnectFromServer();
    // Messages counted at connection; 0 when the mailbox is not open.
    int messageCount() const;

    // One fetch of the current department (see the class comment); ends with its questions and
    // the steps after them.
    void FetchEmails();

    // How many messages the mailbox is asked for ahead of the one being read.
    static constexpr int ReadAhead = 4;

    // The messages of the last fetch.
    const QList<CollectedMessage> &collected() const { return m_messages; }
    // Whether the last fetch ran its process run, and whether that reported no failure.
    bool processed() const { return m_processed; }
    bool processSucceeded() const { return m_processSucceeded; }

private:
    void retrieveAll(int count, const DepartmentCollectionSettings &department);
    // Retrieves, reads and decodes one message; false when the mailbox connection is gone.
    bool readMessage(CollectedMessage &message, const DepartmentCollectionSettings &department,
                     meter::MeterDecoder &decoder);
    void notRead(CollectedMessage &message, const QString &failure);
    void actOn(CollectedMessage &message, const meter::ReportOutcome &outcome);
    void finish(const DepartmentCollectionSettings &department);
    // Ends the fetch's run: its rows are deleted (processed or declined). A failure is shown.
    void endRun();

    // Why the collection cannot use the department's folder (see folders::unusableReason), or
    // that the folder holds the embedded database; empty when it can.
    QString folderReason(const QString &path, const QString &role) const;

    void DoProcess(const DepartmentCollectionSettings &department);
    void ArchiveProcess(const DepartmentCollectionSettings &department);
    void PurgeTempDir(const DepartmentCollectionSettings &department);
    void DeleteMessages();
    // With the archive on: keeps in the mailbox, and names to the user, each message one of whose
    // copies the archive does not hold on disk.
    void keepMessagesNotArchived();

    CollectionServices m_s;
    bool m_collectAll = false;
    std::unique_ptr<mail::MailboxClient> m_client;
    std::unique_ptr<db::StagingRun> m_run; // the staging run of the fetch under way

    // The state of one fetch.
    int m_errorCount = 0;
    bool m_anyDecoded = false;
    meter::MeterFetchState m_meterState{m_s.serialNumberMatched};
    meter::MessageReports m_reports;
    QList<CollectedMessage> m_messages;
    QSet<QString> m_savedCopiesLower; // the decoded reports' copies written in the temporary folder, folded
    std::unique_ptr<meter::DirectoryReportFolder>
        m_temporaryFolder; // where the copies were saved, and under which name
    QSet<QString> m_notArchived;
    QSet<QString> m_archived; // the copies the archive holds on disk, by their names in the temporary folder
    bool m_processed = false;
    bool m_processSucceeded = false;
};

} // namespace quelt::collection

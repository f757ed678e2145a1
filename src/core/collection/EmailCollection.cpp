#include "EmailCollection.h"

#include "CollectionFolders.h"
#include "CollectionTexts.h"
#include "ProcessRunner.h"

#include "core/common/Clock.h"
#include "core/common/ExceptionText.h"
#include "core/common/FolderPurge.h"
#include "core/common/MessageSink.h"
#include "core/db/DataSet.h"
#include "core/db/DatabaseConnection.h"
#include "core/db/DbError.h"
#include "core/db/Schema.h"
#include "core/db/StagingRun.h"
#include "core/db/TdmADOQuelt.h"
#include "core/log/LogWriter.h"
#include "core/mail/MailError.h"
#include "core/mail/MailboxClientFactory.h"
#include "core/mail/MessageTooLargeError.h"
#include "core/mail/MimeMessage.h"
#include "core/meter/MeterDecoder.h"
#include "core/meter/MeterError.h"
#include "core/meter/SqlStagingWriter.h"
#include "core/texts/TextCatalogue.h"

#include <QSqlQuery>
#include <QScopeGuard>

namespace quelt::collection {

namespace column = db::schema::column;

namespace {

const QLatin1Char LineBreak('\n');

// The hourglass while a long step runs; restored on every way out.
class BusyScope
{
public:
    explicit BusyScope(CollectionObserver &observer)
        : m_observer(observer)
    {
        m_observer.setBusy(true);
    }
    ~BusyScope() { m_observer.setBusy(false); }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    CollectionObserver &m_observer;
};

const QString TemporaryFolder = QStringLiteral("temporary folder");
const QString ArchiveFolder = QStringLiteral("archive folder");

} // namespace

EmailCollection::EmailCollection(CollectionServices services)
    : m_s(services)
{
}

EmailCollection::~EmailCollection()
{
    // Ends an open session politely; a failure can no longer be shown to anybody.
    if (m_client && m_client->isOpen()) {
        try {
            m_client->close();
        } catch (const std::exception &) {
        }
    }
}

void EmailCollection::run(bool collectAll)
{
    m_collectAll = collectAll;
    if (!collectAll) {
        FetchEmails();
        return;
    }

    db::TdmADOQuelt &dm = m_s.dm;
    const int before = dm.currentDepartmentId();
    QList<int> departments;
    for (int row = 0; row < dm.atblDepartments->count(); ++row)
        departments << dm.atblDepartments->recordAt(row).value(column::DepartmentID).toInt();

    const auto returnToBefore = qScopeGuard([&] {
        if (before >= 0 && dm.currentDepartmentId() != before)
            dm.setCurrentDepartment(before);
    });
    for (int id : departments) {
        if (!dm.setCurrentDepartment(id))
            continue; // removed meanwhile
        m_s.observer.departmentStarted(dm.currentDepartment().value(column::Name).toString());
        auto disconnectOnFailure = qScopeGuard([this] { DisconnectFromServer(); });
        ConnectToServer();
        FetchEmails();
        disconnectOnFailure.dismiss();
        DisconnectFromServer();
    }
}

bool EmailCollection::ConnectToServer()
{
    BusyScope busy(m_s.observer);
    DisconnectFromServer();

    DepartmentCollectionSettings department;
    try {
        department = DepartmentCollectionSettings::fromRecord(m_s.dm.currentDepartment());
    } catch (const std::exception &e) {
        m_s.messages.error(texts::operationFailure(QStringLiteral("ConnectToServer."), exceptionText(e)));
        return false;
    }

    try {
        m_client = m_s.mailboxes.create(department.mailbox);
        m_client->open();
    } catch (const mail::MailError &e) {
        m_client.reset();
        m_s.messages.error(texts::connectionFailure(e));
        return false;
    } catch (const std::exception &e) {
        m_client.reset();
        m_s.messages.error(tx(116) + LineBreak + exceptionText(e));
        return false;
    }
    m_s.observer.messageCountKnown(m_client->messageCount());
    return true;
}

void EmailCollection::DisconnectFromServer()
{
    if (!m_client)
        return;
    std::unique_ptr<mail::MailboxClient> client = std::move(m_client);
    if (!client->isOpen())
        return;
    try {
        client->close();
    } catch (const mail::MailError &e) {
        // POP3 removes the deleted messages only when the session ends well.
        m_s.messages.error(tx(texts::DeletionFailed) + LineBreak + e.message());
    }
}

int EmailCollection::messageCount() const
{
    return m_client && m_client->isOpen() ? m_client->messageCount() : 0;
}

void EmailCollection::endRun()
{
    if (!m_run)
        return;
    std::unique_ptr<db::StagingRun> run = std::move(m_run);
    try {
        run->end();
    } catch (const std::exception &e) {
        m_s.messages.error(texts::operationFailure(QStringLiteral("FetchEmails"), exceptionText(e)));
    }
}

void EmailCollection::FetchEmails()
{
    m_errorCount = 0;
    m_anyDecoded = false;
    m_meterState = meter::MeterFetchState(m_s.serialNumberMatched);
    m_reports = meter::MessageReports();
    m_messages.clear();
    m_savedCopiesLower.clear();
    m_temporaryFolder.reset();
    m_notArchived.clear();
    m_archived.clear();
    m_processed = false;
    m_processSucceeded = false;

    try {
        const DepartmentCollectionSettings department
            = DepartmentCollectionSettings::fromRecord(m_s.dm.currentDepartment());
        try {
            m_run = db::StagingRun::begin(m_s.dm.database(), department.departmentId, m_s.clock);
        } catch (const db::StagingSchemaOutdated &) {
            // Nothing is retrieved, so nothing is deleted.
            m_s.messages.error(tx(db::stagingtexts::SchemaOutdated));
            return;
        }
        int count = messageCount();
        if (count > 0) {
            // The attachments are written there: without it nothing is retrieved (and so nothing
            // is deleted).
            const QString reason = folderReason(department.temporaryDirectory, TemporaryFolder);
            if (!reason.isEmpty()) {
                m_s.messages.error(texts::operationFailure(QStringLiteral("FetchEmails"), reason));
                count = 0;
            }
        }
        if (count > 0)
            retrieveAll(count, department);
        finish(department);
    } catch (const std::exception &e) {
        m_s.messages.error(texts::operationFailure(QStringLiteral("FetchEmails"), exceptionText(e)));
    }
    // Processed, declined or failed: the run's rows go (its messages stay unless it processed them).
    endRun();
}

void EmailCollection::retrieveAll(int count, const DepartmentCollectionSettings &department)
{
    meter::SqlStagingWriter staging(m_s.dm.database(), m_run->key());
    m_temporaryFolder = std::make_unique<meter::DirectoryReportFolder>(department.temporaryDirectory);
    meter::MeterDecoder decoder(m_meterState, staging, *m_temporaryFolder, department.departmentId);
    // The server sends the next messages while this one is parsed, decoded and staged.
    m_client->setReadAhead(ReadAhead);
    {
        BusyScope busy(m_s.observer);
        m_s.observer.fetchStarted(count);
        for (int number = 1; number <= count; ++number) {
            CollectedMessage message;
            message.number = number;
            m_messages << message;
            const bool connected = readMessage(m_messages.last(), department, decoder);
            m_s.observer.messageDone(number);
            if (!connected)
                break; // the rest cannot be retrieved; they stay in the mailbox
        }
    }
    // Durable and visible before the questions and the process run.
    staging.commit();
}

void EmailCollection::notRead(CollectedMessage &message, const QString &failure)
{
    message.keepReason = failure;
    message.row.status = tx(texts::RetrievalFailed);
    m_s.observer.rowChanged(message.number, message.row);
    m_s.messages.error(tx(texts::RetrievalFailed) + LineBreak + failure);
    m_s.log.logMessage(texts::messageLogLine(m_s.clock.now(), message.from, message.subject, failure));
}

bool EmailCollection::readMessage(CollectedMessage &message, const DepartmentCollectionSettings &department,
                                  meter::MeterDecoder &decoder)
{
    meter::DeviceDetails details;
    m_reports.clearFileNames();

    // Retrieve the message and write its attachments into the temporary folder. A message that
    // is not read whole is listed, logged and left in the mailbox; it has nothing to decode.
    mail::ParsedMessage parsed;
    try {
        const QByteArray raw = m_client->retrieve(message.number);
        message.retrieved = true;
        // The copies saved so far wait there for the archive: no attachment may replace one.
        parsed = mail::parseMessageToFolder(raw, department.temporaryDirectory, m_savedCopiesLower);
    } catch (const mail::MessageTooLargeError &e) {
        // Read past: the session goes on with the next message.
        notRead(message, texts::messageTooLarge(e.number(), e.listedSize()));
        return true;
    } catch (const mail::MailError &e) {
        notRead(message, e.message());
        return m_client && m_client->isOpen();
    } catch (const mail::MimeError &e) {
        notRead(message, e.message());
        return true;
    }
    message.from = parsed.from;
    message.subject = parsed.subject;

    // A MIME message's attachments name its reports; the first part (the message text) is not
    // examined. Any other message keeps the report flags of the message before it, and each type
    // still flagged is reported missing.
    if (parsed.isMime) {
        m_reports.clearFlags();
        for (const mail::SavedAttachment &attachment : parsed.attachments) {
            if (attachment.partIndex == 0)
                continue;
            meter::ReportType type;
            if (meter::reportTypeOfFileName(attachment.fileName, &type)) {
                m_reports.add(type, attachment.fileName);
            } else if (meter::isTextAttachmentName(attachment.fileName)) {
                try {
                    decoder.readTextAttachment(attachment.fileName, details);
                } catch (const meter::MeterError &e) {
                    m_s.messages.error(tx(124) + e.message());
                    message.keepReason = QStringLiteral("the text attachment could not be read");
                }
            }
        }
    }

    QSet<int> reported;
    decoder.decodeReports(m_reports, details, [&](const meter::ReportOutcome &outcome) {
        reported.insert(int(outcome.type));
        actOn(message, outcome);
    });

    // A report of the message that yielded nothing (its serial number did not match) was not
    // taken: the message stays. ".R04" reports nothing when it is decoded.
    for (meter::ReportType type : meter::DecodeOrder) {
        const meter::MessageReports::Entry &entry = m_reports[type];
        if (type != meter::ReportType::R04 && entry.found && !entry.fileName.isEmpty() && !reported.contains(int(type))
            && message.keepReason.isEmpty())
            message.keepReason = QStringLiteral("the %1 report was not staged").arg(meter::reportTypeName(type));
    }
    return true;
}

void EmailCollection::actOn(CollectedMessage &message, const meter::ReportOutcome &outcome)
{
    using Kind = meter::ReportOutcome::Kind;
    const auto list = [&](int status) {
        message.row.status = tx(status);
        message.row.from = message.from;
        message.row.subject = message.subject;
    };
    const auto keep = [&](const QString &reason) {
        if (message.keepReason.isEmpty())
            message.keepReason = reason;
    };

    switch (outcome.kind) {
    case Kind::Decoded:
        m_anyDecoded = true;
        list(texts::Done);
        message.row.attachment = outcome.attachmentName;
        message.row.copyName = outcome.copyName;
        if (!outcome.copyName.isEmpty() && !message.decodedCopies.contains(outcome.copyName))
            message.decodedCopies << outcome.copyName;
        if (!outcome.copyName.isEmpty())
            m_savedCopiesLower.insert(outcome.copyName.toLower());
        break;
    case Kind::CopyFailed:
        message.failedCopies << outcome.copyName;
        keep(QStringLiteral("the copy %1 could not be saved").arg(outcome.copyName));
        m_s.messages.error(tx(125) + outcome.copyName + LineBreak + outcome.errorText);
        return;
    case Kind::Missing:
        ++m_errorCount;
        list(texts::Done);
        keep(QStringLiteral("the %1 report is missing").arg(meter::reportTypeName(outcome.type)));
        m_s.log.logMessage(texts::reportLogLine(m_s.clock.now(), message.from, message.subject, outcome.type, true));
        break;
    case Kind::ConversionFailure:
        ++m_errorCount;
        list(texts::DateError);
        keep(QStringLiteral("the %1 report has no valid reading date").arg(meter::reportTypeName(outcome.type)));
        m_s.log.logMessage(texts::reportLogLine(m_s.clock.now(), message.from, message.subject, outcome.type, false));
        break;
    case Kind::Failure:
        keep(QStringLiteral("the %1 report could not be decoded").arg(meter::reportTypeName(outcome.type)));
        m_s.messages.error(tx(126) + outcome.attachmentName + LineBreak + outcome.errorText);
        return;
    }
    m_s.observer.rowChanged(message.number, message.row);
}

void EmailCollection::finish(const DepartmentCollectionSettings &department)
{
    // A long fetch may have let the lease run short; the questions may take a while too.
    m_run->renew();
    if (m_collectAll) {
        DoProcess(department);
        m_s.observer.completed();
        return;
    }
    if (m_errorCount > 0 && !m_s.messages.confirm(texts::failedReportsQuestion(m_errorCount))) {
        // Not applied: the run's readings go at once.
        endRun();
        m_s.observer.completed();
        return;
    }
    if (m_anyDecoded) {
        if (m_s.messages.confirm(tx(texts::ProcessNow)))
            DoProcess(department);
        else
            endRun();
        m_s.observer.completed();
    }
}

QString EmailCollection::folderReason(const QString &path, const QString &role) const
{
    const QString reason = folders::unusableReason(path, role);
    if (!reason.isEmpty())
        return reason;
    return folders::databaseFolderReason(path, db::DatabaseConnection::embeddedFile(m_s.dm.database()));
}

void EmailCollection::DoProcess(const DepartmentCollectionSettings &department)
{
    BusyScope busy(m_s.observer);
    m_processed = true;
    m_processSucceeded = m_s.processRun.processReadings(*m_run);
    // Processed by this run, or taken over by another one that thought it dead: then the
    // messages stay and the next collection reads them again (processing twice is harmless).
    bool ownRows = false;
    try {
        ownRows = m_run->holdsItsRows();
        if (!ownRows)
            m_s.messages.error(tx(db::stagingtexts::RowsTakenOver));
    } catch (const std::exception &e) {
        m_s.messages.error(texts::operationFailure(QStringLiteral("FetchEmails"), exceptionText(e)));
    }
    const QString sameFolder = folders::sameFolderReason(department.temporaryDirectory, department.archiveDirectory);
    if (!sameFolder.isEmpty() && (department.autoArchive || department.autoPurge)) {
        // Archiving there would copy each file onto itself, and the purge would empty the archive.
        m_s.messages.error(texts::operationFailure(QStringLiteral("ArchiveProcess"), sameFolder));
    } else {
        if (department.autoArchive)
            ArchiveProcess(department);
        if (department.autoPurge)
            PurgeTempDir(department);
    }
    // The readings were applied only when this run processed its own rows without a failure;
    // otherwise the messages stay for the next collection. With the archive on, a message goes
    // only once the archive holds each of its copies on disk.
    if (department.deleteOnRead && m_processSucceeded && ownRows) {
        if (department.autoArchive)
            keepMessagesNotArchived();
        DeleteMessages();
    }
}

void EmailCollection::keepMessagesNotArchived()
{
    QStringList kept;
    for (CollectedMessage &message : m_messages) {
        if (!message.retrieved || !message.keepReason.isEmpty())
            continue;
        QStringList missing;
        for (const QString &copy : std::as_const(message.decodedCopies)) {
            if (!m_archived.contains(copy))
                missing << copy;
        }
        if (missing.isEmpty())
            continue;
        const QString copies = missing.join(QStringLiteral(", "));
        message.keepReason = QStringLiteral("the copies %1 were not archived").arg(copies);
        kept << tx(texts::NotArchivedMessage).arg(message.number).arg(copies);
    }
    if (!kept.isEmpty())
        m_s.messages.error(tx(texts::NotArchived) + LineBreak + kept.join(LineBreak));
}

void EmailCollection::ArchiveProcess(const DepartmentCollectionSettings &department)
{
    BusyScope busy(m_s.observer);
    QStringList copies;
    for (const CollectedMessage &message : std::as_const(m_messages)) {
        for (const QString &copy : message.decodedCopies) {
            if (!message.failedCopies.contains(copy) && !copies.contains(copy))
                copies << copy;
        }
    }

    QString reason = folderReason(department.temporaryDirectory, TemporaryFolder);
    if (reason.isEmpty())
        reason = folderReason(department.archiveDirectory, ArchiveFolder);
    if (!reason.isEmpty()) {
        // The purge then leaves the copies where they are.
        m_notArchived.unite(QSet<QString>(copies.cbegin(), copies.cend()));
        m_s.messages.error(texts::operationFailure(QStringLiteral("ArchiveProcess"), reason));
        return;
    }
    QStringList archived;
    for (const QString &copy : std::as_const(copies)) {
        // Never over an archived file with other bytes (a report sent again with other counters);
        // a copy numbered in the temporary folder is numbered anew among the archive's.
        const QString name = m_temporaryFolder ? m_temporaryFolder->firstChoiceOf(copy) : copy;
        const PlacedFile placed
            = folders::copyFile(department.temporaryDirectory, copy, department.archiveDirectory, name);
        if (!placed.error.isEmpty()) {
            m_notArchived.insert(copy);
            m_s.messages.error(placed.error);
        } else {
            archived << placed.name;
            m_archived.insert(copy);
        }
    }
    // Once the mailbox deletes its messages the archive holds the only copies: they reach the
    // disk before anything is deleted, or nothing is.
    const QString unsynced = folders::makeDurable(department.archiveDirectory, archived);
    if (!unsynced.isEmpty()) {
        m_archived.clear();
        m_s.messages.error(texts::operationFailure(QStringLiteral("ArchiveProcess"), unsynced));
    }
}

void EmailCollection::PurgeTempDir(const DepartmentCollectionSettings &department)
{
    const QString reason = folderReason(department.temporaryDirectory, TemporaryFolder);
    if (!reason.isEmpty()) {
        m_s.messages.error(texts::operationFailure(QStringLiteral("PurgeTempDir"), reason));
        return;
    }
    // The copies the archive could not take stay for the next run.
    FolderPurge::purge(department.temporaryDirectory, m_notArchived);
}

void EmailCollection::DeleteMessages()
{
    if (!m_client || !m_client->isOpen())
        return;
    QList<int> numbers;
    for (const CollectedMessage &message : std::as_const(m_messages)) {
        if (message.retrieved && message.keepReason.isEmpty())
            numbers << message.number;
    }
    try {
        m_client->deleteMessages(numbers);
    } catch (const mail::MailError &e) {
        m_s.messages.error(tx(texts::DeletionFailed) + LineBreak + e.message());
    }
}

} // namespace quelt::collection

/*
 * Test surroundings for a mail collection run. The constructor points a data module at a program
 * folder inside a temporary directory. connect() writes the test database's ini there and
 * connects, and addDepartment() posts departments with their own folders. collection() builds the
 * EmailCollection on either the fake or a real process runner. The message sink answers questions
 * from a script, and the fake runner counts staged rows per run.
 */
#include "CollectionFixture.h"

#include "core/db/StagingRun.h"

#include "core/db/DataSet.h"
#include "core/db/DbError.h"

#include <QDir>
#include <QSqlQuery>

namespace quelt::collection::test {

// Every box is recorded; only boxes offering Yes count as questions and take a scripted answer,
// and the others answer mrOk.
int ScriptedMessages::message(const QString &text, MsgDlgType type, MsgDlgButtons buttons)
{
    texts << text;
    if (type == MsgDlgType::mtError)
        errors << text;
    if (!(buttons & mbYes))
        return mrOk;
    questions << text;
    if (onQuestion)
        onQuestion(text);
    // Answers are used up in order: with answers {mrNo}, the first question gets mrNo and each
    // later one gets defaultAnswer (mrYes unless it is changed).
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}

void RecordingCollectionObserver::departmentStarted(const QString &name)
{
    departments << name;
    // A new department or fetch starts with an empty row map, so rows reflect only the current
    // one.
    rows.clear();
}

void RecordingCollectionObserver::fetchStarted(int count)
{
    fetches << count;
    rows.clear();
}

CollectionFixture::CollectionFixture(quelt::test::TestDatabase &database)
    : tdb(database)
    , dm(nullptr, QStringLiteral("collection-under-test"))
{
    QDir(dir.path()).mkdir(QStringLiteral("program"));
    dm.setProgramFolder(dir.filePath(QStringLiteral("program")) + QLatin1Char('/'));
    dm.setObserver(&dmObserver);
}

CollectionFixture::~CollectionFixture()
{
    // The collection (and its mail session) goes before the data module it works on.
    m_collection.reset();
    dm.DisconnectDatabase();
}

bool CollectionFixture::connect()
{
    tdb.writeIni(dir.filePath(QStringLiteral("program")));
    if (!dm.ConnectDatabase()) {
        m_error = dm.connectionFailureText();
        return false;
    }
    return true;
}

int CollectionFixture::addDepartment(const DepartmentSetup &s)
{
    // Ordinals count the departments added so far, so the first gets temporary1 and archive1.
    const int ordinal = m_temporary.size() + 1;
    QString temporary = s.temporaryDirectory;
    QString archive = s.archiveDirectory;
    // The check is isNull, not isEmpty: only an unset path gets a fresh folder, and an explicitly
    // empty string is stored as given.
    if (temporary.isNull()) {
        temporary = dir.filePath(QStringLiteral("temporary%1").arg(ordinal));
        QDir().mkpath(temporary);
    }
    if (archive.isNull()) {
        archive = dir.filePath(QStringLiteral("archive%1").arg(ordinal));
        QDir().mkpath(archive);
    }
    QSqlRecord r = dm.newDepartmentRecord();
    r.setValue(QStringLiteral("Name"), s.name);
    r.setValue(QStringLiteral("MailType"), s.mailType);
    r.setValue(QStringLiteral("MailServer"), s.server);
    r.setValue(QStringLiteral("MailBoxID"), s.mailbox);
    r.setValue(QStringLiteral("Password"), s.password);
    r.setValue(QStringLiteral("PopPort"), s.popPort);
    r.setValue(QStringLiteral("ImapPort"), s.imapPort);
    r.setValue(QStringLiteral("IMAPFolder"), s.imapFolder);
    r.setValue(QStringLiteral("UseSSL"), s.useSsl);
    r.setValue(QStringLiteral("UseSPA"), s.useSpa);
    r.setValue(QStringLiteral("DeleteOnRead"), s.deleteOnRead);
    r.setValue(QStringLiteral("AutoArchive"), s.autoArchive);
    r.setValue(QStringLiteral("AutoPurge"), s.autoPurge);
    r.setValue(QStringLiteral("TemporaryDirectory"), temporary);
    r.setValue(QStringLiteral("ArchiveDirectory"), archive);
    dm.postDepartment(r);
    // Posting makes the new department current, so its id is read from there.
    const int id = dm.currentDepartmentId();
    m_temporary[id] = temporary;
    m_archive[id] = archive;
    return id;
}

QStringList CollectionFixture::files(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

EmailCollection &CollectionFixture::collection(const mail::MailboxClientFactory &mailboxes, bool realProcessRun)
{
    // The old collection is destroyed first, before a new runner can replace the one it uses.
    m_collection.reset();
    ProcessRunner *runner = &fakeRun;
    if (realProcessRun) {
        m_realRun
            = std::make_unique<DataModuleProcessRunner>(dm, messages, clock, serialNumberMatched, &dmObserver.progress);
        runner = m_realRun.get();
    }
    m_collection = std::make_unique<EmailCollection>(
        CollectionServices{dm, mailboxes, messages, log, clock, *runner, observer, serialNumberMatched});
    return *m_collection;
}

bool FakeProcessRunner::processReadings(db::StagingRun &run)
{
    departments << m_dm.currentDepartmentId();
    int rows = 0;
    // Counts this run's staged rows across both staging tables; a failing query adds nothing.
    for (const char *table : {"InputData", "MachineInputData"}) {
        QSqlQuery query(m_dm.database());
        if (query.exec(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RunKey = %2").arg(QLatin1String(table)).arg(run.key()))
            && query.next())
            rows += query.value(0).toInt();
    }
    stagedRows << rows;
    if (whileProcessing)
        whileProcessing();
    return succeed;
}

int CollectionFixture::count(const QString &table, const QString &where) const
{
    QSqlQuery query(dm.database());
    // An empty where counts all rows; a failed query or a missing result row gives -1.
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table
                    + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
        || !query.next())
        return -1;
    return query.value(0).toInt();
}

} // namespace quelt::collection::test

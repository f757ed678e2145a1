#pragma once

// A collection run's surroundings for the tests: a data module connected to a fresh test
// database, a program folder with temporary and archive folders per department, recorders for the
// boxes, the log, the list and the progress, and scripted answers to the questions.

#include "core/collection/CollectionObserver.h"
#include "core/collection/EmailCollection.h"
#include "core/collection/ProcessRunner.h"
#include "core/common/Clock.h"
#include "core/common/MessageSink.h"
#include "core/common/ProgressSink.h"
#include "core/db/DataModuleObserver.h"
#include "core/db/TdmADOQuelt.h"
#include "core/log/MemoryLog.h"
#include "core/mail/MailboxClientFactory.h"

#include "support/TestDatabase.h"

#include <QDateTime>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace quelt::collection::test {

// The boxes shown; questions are answered from `answers` in turn, then with `defaultAnswer`.
class ScriptedMessages : public MessageSink
{
public:
    int message(const QString &text, MsgDlgType type, MsgDlgButtons buttons) override;

    QStringList texts;
    QStringList errors;
    QStringList questions;
    QList<int> answers;
    int defaultAnswer = mrYes;
    // Called when a question is asked (its text), before it is answered.
    std::function<void(const QString &)> onQuestion;
};

class FixedClock : public Clock
{
public:
    QDateTime now() const override { return when; }
    QDateTime when = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
};

class RecordingProgress : public ProgressSink
{
public:
    void setRange(int minimum, int maximum) override { ranges << qMakePair(minimum, maximum); }
    void setPosition(int position) override { positions << position; }
    QList<QPair<int, int>> ranges;
    QList<int> positions;
};

// The data module's observer: the process run's log lines; and the dialog's progress bar, which
// the real process run is given.
class RecordingDataModuleObserver : public db::DataModuleObserver
{
public:
    void logMessage(const QString &line) override { lines << line; }
    QStringList lines;
    RecordingProgress progress;
};

// Everything the list and the dialog would show.
class RecordingCollectionObserver : public CollectionObserver
{
public:
    void departmentStarted(const QString &name) override;
    void messageCountKnown(int count) override { counts << count; }
    void fetchStarted(int count) override;
    void rowChanged(int number, const CollectionRow &row) override { rows[number] = row; }
    void messageDone(int number) override { done << number; }
    void completed() override { ++completions; }
    void setBusy(bool busy) override { busyDepth += busy ? 1 : -1; }

    QStringList departments;
    QList<int> counts;
    QList<int> fetches;
    QMap<int, CollectionRow> rows;
    QList<int> done;
    int completions = 0;
    int busyDepth = 0;
};

// Runs nothing; answers as told and counts the runs (with the department current at each, and
// the rows the run had staged: InputData and MachineInputData under its key).
class FakeProcessRunner : public ProcessRunner
{
public:
    explicit FakeProcessRunner(db::TdmADOQuelt &dm)
        : m_dm(dm)
    {
    }
    bool processReadings(db::StagingRun &run) override;
    bool succeed = true;
    QList<int> departments;
    QList<int> stagedRows;
    std::function<void()> whileProcessing; // called during the run

private:
    db::TdmADOQuelt &m_dm;
};

struct DepartmentSetup
{
    QString name = QStringLiteral("Head Office");
    int mailType = 0;
    QString server = QStringLiteral("mail.example.com");
    QString mailbox = QStringLiteral("meters");
    QString password = QStringLiteral("secret-pw");
    int popPort = 110;
    int imapPort = 143;
    QString imapFolder = QStringLiteral("InBox");
    bool useSsl = false;
    bool useSpa = false;
    bool deleteOnRead = true;
    bool autoArchive = true;
    bool autoPurge = true;
    // Empty: folders of their own under the fixture's folder.
    QString temporaryDirectory;
    QString archiveDirectory;
};

class CollectionFixture
{
public:
    // Connects a data module to the database (QueltDB.ini in a program folder of its own).
    explicit CollectionFixture(quelt::test::TestDatabase &database);
    ~CollectionFixture();

    // False with the reason in error() when the data module did not connect.
    bool connect();
    QString error() const { return m_error; }

    // Adds a department (it becomes current); returns its DepartmentID.
    int addDepartment(const DepartmentSetup &setup);
    // The folders a department got (by DepartmentID).
    QString temporaryFolder(int department) const { return m_temporary.value(department); }
    QString archiveFolder(int department) const { return m_archive.value(department); }
    // The file names directly in a folder.
    static QStringList files(const QString &folder);

    // A collection over the given mailboxes with the fake process run (or the real one).
    EmailCollection &collection(const mail::MailboxClientFactory &mailboxes, bool realProcessRun = false);

    // The number of rows of a table; -1 when it cannot be read.
    int count(const QString &table, const QString &where = {}) const;

    quelt::test::TestDatabase &tdb;
    QTemporaryDir dir;
    RecordingDataModuleObserver dmObserver;
    db::TdmADOQuelt dm;
    ScriptedMessages messages;
    MemoryLog log;
    FixedClock clock;
    meter::SerialNumberMatched serialNumberMatched;
    RecordingCollectionObserver observer;
    FakeProcessRunner fakeRun{dm};

private:
    QString m_error;
    QMap<int, QString> m_temporary;
    QMap<int, QString> m_archive;
    std::unique_ptr<ProcessRunner> m_realRun;
    std::unique_ptr<EmailCollection> m_collection;
};

} // namespace quelt::collection::test

// Two processes on the embedded database: this one (the program) keeps the database open in WAL
// mode and opens a file dialog on the folder that holds it; once the dialog has listed the
// folder, another process writes and checkpoints and ends. SQLite's locks are POSIX locks, held
// per process: had the dialog opened and closed one of the database's files (to tell its type
// or icon), this process would have lost them, the other process would have taken the database
// for unused and deleted the live -wal and -shm, and what this process writes next would be seen
// by nobody.
//
// The same program, started with "--write <file>" or "--count <file>", is the other process.

#include "core/db/DatabaseConnection.h"
#include "widgets/TFolderDialog.h"
#include "widgets/filedialogs/PrintFileChooser.h"
#include "widgets/filedialogs/QueltFileDialog.h"

#include "QueltTestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace quelt;
using quelt::test::onNextModal;

namespace {

const QString DatabaseFile = QStringLiteral("Quelt.sqlite");

QSqlDatabase openDatabase(const QString &path, const QString &connection)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    db::DatabaseConnection::configure(db);
    if (db.open())
        db::DatabaseConnection::configureOpened(db);
    return db;
}

// The other process: one write, a checkpoint, and the end of its connection.
int writeAndCheckpoint(const QString &path)
{
    bool ok = false;
    {
        QSqlDatabase db = openDatabase(path, QStringLiteral("other"));
        QSqlQuery query(db);
        ok = db.isOpen() && query.exec(QStringLiteral("INSERT INTO Readings VALUES ('other process')"))
            && query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    return ok ? 0 : 1;
}

int printCount(const QString &path)
{
    int count = -1;
    {
        QSqlDatabase db = openDatabase(path, QStringLiteral("other"));
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT COUNT(*) FROM Readings")) && query.next())
            count = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    QTextStream(stdout) << count << Qt::endl;
    return 0;
}

QString runOther(const QString &mode, const QString &path)
{
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {mode, path});
    if (!other.waitForFinished(60000) || other.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("did not end");
    if (other.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromLocal8Bit(other.readAllStandardError());
    return QString::fromLatin1(other.readAllStandardOutput()).trimmed();
}

// Waits (events running) until the dialog has listed the folder and asked its icon provider
// about every entry. The dialog's model lists one folder after the other on one thread: once it
// has told the type of every entry of "Later", a folder it is sent to afterwards, it is done with
// the folder of the database (whose entries a dialog for folders only does not show).
bool waitForListing(QFileDialog &dialog, const QString &folder)
{
    auto *model = dialog.findChild<QFileSystemModel *>();
    if (!model)
        return false;
    const QDir later(QDir(folder).filePath(QStringLiteral("Later")));
    const QDir::Filters shown = dialog.testOption(QFileDialog::ShowDirsOnly) ? QDir::Dirs : QDir::Dirs | QDir::Files;
    const QStringList entries = later.entryList(shown | QDir::NoDotAndDotDot);
    dialog.setDirectory(later.path());
    const auto typed = [&] {
        for (const QString &entry : entries) {
            const QModelIndex index = model->index(later.filePath(entry));
            if (!index.isValid() || model->type(index).isEmpty())
                return false;
        }
        return true;
    };
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && !typed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    dialog.setDirectory(folder);
    return typed();
}

// The database files this process holds open that were deleted under it.
QStringList deletedOpenFiles(const QString &databasePath)
{
    QStringList deleted;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
        if (target.startsWith(databasePath) && target.endsWith(QLatin1String(" (deleted)")))
            deleted << target;
    }
    return deleted;
}

// The POSIX locks this process holds on the database's files, as the kernel lists them
// ("READ 128 128 on <inode>"), sorted.
QStringList readLocks(const QString &databasePath)
{
    QStringList inodes;
    for (const QString &suffix : {QString(), QStringLiteral("-shm"), QStringLiteral("-wal")}) {
        struct stat info;
        if (::stat(QFile::encodeName(databasePath + suffix).constData(), &info) == 0)
            inodes << QString::number(info.st_ino);
    }
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("/proc/locks cannot be read")};
    const QString pid = QString::number(QCoreApplication::applicationPid());
    QStringList held;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        // "1: POSIX  ADVISORY  READ 13241 fe:00:11059653 128 128"
        const QStringList f = QString::fromLatin1(line).simplified().split(QLatin1Char(' '));
        if (f.size() < 8 || f.at(1) != QLatin1String("POSIX") || f.at(4) != pid)
            continue;
        const QString inode = f.at(5).section(QLatin1Char(':'), 2);
        if (inodes.contains(inode))
            held << QStringLiteral("%1 %2 %3 on %4").arg(f.at(3), f.at(6), f.at(7), inode);
    }
    held.sort();
    held.removeDuplicates(); // a process holds one lock per range and type
    return held;
}

// The POSIX locks this process holds on the database's files. The system lists every lock of the
// machine a piece at a time, and the list shifts between the pieces while other processes lock
// and unlock (tests running side by side): a line can come twice, or not at all. Read until two
// readings agree.
QStringList locksHeld(const QString &databasePath)
{
    QStringList last = readLocks(databasePath);
    for (int reading = 0; reading < 50; ++reading) {
        QStringList next = readLocks(databasePath);
        if (next == last)
            return next;
        last = std::move(next);
    }
    return last;
}

enum class Dialog {
    Open,
    Save,
    FolderBrowser,
    PrintToFile
};

// Opens the dialog on the folder and runs `whileShown` once it shows.
void showDialog(Dialog kind, const QString &folder, const std::function<void(QFileDialog &)> &whileShown)
{
    const auto onFileDialog = [whileShown](QWidget *shown) {
        if (auto *dialog = qobject_cast<QFileDialog *>(shown))
            whileShown(*dialog);
    };
    switch (kind) {
    case Dialog::Open:
    case Dialog::Save: {
        QueltFileDialog dialog(nullptr, QString(), folder);
        dialog.setAcceptMode(kind == Dialog::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setViewMode(QFileDialog::Detail);
        onNextModal(onFileDialog);
        dialog.exec();
        break;
    }
    case Dialog::FolderBrowser: {
        TFolderDialog browse;
        browse.setDirectory(folder);
        onNextModal(onFileDialog);
        browse.Execute();
        break;
    }
    case Dialog::PrintToFile: {
        QPrinter printer;
        QPrintDialog print(&printer);
        print.setOptions(QAbstractPrintDialog::PrintToFile);
        PrintFileChooser::install(print);
        if (auto *name = print.findChild<QLineEdit *>(QStringLiteral("filename")))
            name->setText(QDir(folder).filePath(QStringLiteral("out.pdf")));
        onNextModal([onFileDialog](QWidget *shown) {
            auto *browse = shown ? shown->findChild<QAbstractButton *>(QStringLiteral("fileBrowser")) : nullptr;
            if (!browse)
                return;
            onNextModal(onFileDialog);
            browse->click();
        });
        print.exec();
        break;
    }
    }
}

} // namespace

Q_DECLARE_METATYPE(Dialog)

class tst_FileDialogDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theDatabaseKeepsItsLocks_data()
    {
        QTest::addColumn<Dialog>("dialog");
        QTest::newRow("open") << Dialog::Open;
        QTest::newRow("save") << Dialog::Save;
        QTest::newRow("folder browser") << Dialog::FolderBrowser;
        QTest::newRow("print to file") << Dialog::PrintToFile;
    }

    void theDatabaseKeepsItsLocks()
    {
        QFETCH(Dialog, dialog);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(DatabaseFile);
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("Later/Inner")));
        QFile marker(folder.filePath(QStringLiteral("Later/inner.txt")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        {
            QSqlDatabase db = openDatabase(path, QStringLiteral("program"));
            QVERIFY(db.isOpen());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE Readings (Source TEXT)")));
            QVERIFY(query.exec(QStringLiteral("INSERT INTO Readings VALUES ('program')")));
            QVERIFY(QFileInfo::exists(path + QStringLiteral("-wal")));
            QVERIFY(QFileInfo::exists(path + QStringLiteral("-shm")));

            const QStringList locksBefore = locksHeld(path);
            QVERIFY(!locksBefore.isEmpty());
            bool shown = false, listed = false;
            QString written, seenByOther;
            QStringList deleted, locksListed;
            showDialog(dialog, folder.path(), [&](QFileDialog &fileDialog) {
                shown = true;
                listed = waitForListing(fileDialog, folder.path());
                locksListed = locksHeld(path);
                written = runOther(QStringLiteral("--write"), path);
                query.exec(QStringLiteral("INSERT INTO Readings VALUES ('program again')"));
                seenByOther = runOther(QStringLiteral("--count"), path);
                deleted = deletedOpenFiles(path);
            });
            QVERIFY(shown);
            QVERIFY(listed);
            QCOMPARE(locksListed, locksBefore);
            QCOMPARE(written, QString());
            QCOMPARE(seenByOther, QStringLiteral("3"));
            QCOMPARE(deleted, QStringList());
            QVERIFY(QFileInfo::exists(path + QStringLiteral("-wal")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("program"));
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && (qstrcmp(argv[1], "--write") == 0 || qstrcmp(argv[1], "--count") == 0)) {
        QCoreApplication app(argc, argv);
        const QString path = QString::fromLocal8Bit(argv[2]);
        return qstrcmp(argv[1], "--write") == 0 ? writeAndCheckpoint(path) : printCount(path);
    }
    QApplication app(argc, argv);
    tst_FileDialogDatabase test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filedialogdatabase.moc"

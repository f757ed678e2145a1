/*
 * Tests CheckedFile, a writer that leaves the named file as it was until commit and then puts the
 * new bytes in its place. Each test works in its own temporary folder and checks both the bytes
 * and the folder listing, since no extra entry may show up before a commit, after it, or when
 * there is none. Links are followed to the file they lead to, and making a CheckedFile removes old
 * hidden leftovers. Errors come as FileWriteError, naming the path once. A full disk and a killed
 * writer are run in a child process, so the size limit and the signal hit only the child.
 */
#include "core/common/CheckedFile.h"

#include "support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/stat.h>
#include <utime.h>

using namespace quelt;
using quelt::test::ChildOutcome;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    // Gives "<missing>" instead of failing when the file cannot be opened, so the comparison shows
    // it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed QVERIFY returns only from this helper; the calling test goes on but is marked
    // failed.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList entries(const QString &folder)
{
    // Hidden and system entries are listed so dot-named leftovers count; sorting by name makes the
    // list comparable.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void age(const QString &path, qint64 seconds)
{
    // Sets access and modification times that many seconds back; 25 * 3600 makes a file 25 hours
    // old.
    const time_t when = time(nullptr) - time_t(seconds);
    const utimbuf times{when, when};
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}

} // namespace

class tst_CheckedFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replacesTheFileOnlyAtCommit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.csv");
        put(path, "old");
        // The mode is set to 0640 beforehand so the test can check that the replacement keeps it.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        {
            CheckedFile file(path);
            file.write(QByteArray(600 * 1024, 'x')); // more than one block
            file.write(QStringLiteral("é"));
            // Before commit the path still holds the old bytes, after more than one block has been
            // written.
            QCOMPARE(contents(path), QByteArray("old"));
            QCOMPARE(entries(dir.path()), QStringList{"out.csv"}); // the temporary file has no name
            file.commit();
        }
        // The "é" written as a QString arrives as its UTF-8 bytes after the 600 KiB of 'x'.
        QCOMPARE(contents(path), QByteArray(600 * 1024, 'x') + "é");
        struct stat status
        {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, 0640u); // the replaced file's permissions
        QCOMPARE(entries(dir.path()), QStringList{"out.csv"});
    }

    void withoutCommitNothingChanges()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.pdf");
        put(path, "old");
        {
            // Leaving scope without commit leaves the old file and adds no entry.
            CheckedFile file(path);
            file.write(QByteArrayView("new"));
        }
        QCOMPARE(contents(path), QByteArray("old"));
        QCOMPARE(entries(dir.path()), QStringList{"out.pdf"});
        {
            // A CheckedFile for a name that does not exist yet creates nothing when it is not
            // committed.
            CheckedFile file(dir.filePath("new.pdf"));
        }
        QCOMPARE(entries(dir.path()), QStringList{"out.pdf"});
    }

    // libtiff and libzip go back to rewrite what they wrote and read it again.
    void theDeviceSeeksAndReads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.tif");
        CheckedFile file(path);
        // device() gives a QIODevice that can seek back, rewrite and read what was written.
        QIODevice *device = file.device();
        QCOMPARE(device->write("abcdef"), 6);
        QVERIFY(device->seek(2));
        QCOMPARE(device->write("X"), 1);
        QVERIFY(device->seek(0));
        QCOMPARE(device->read(4), QByteArray("abXd"));
        // After six bytes, writing at position 8 leaves positions 6 and 7 as zeros, so the size is
        // 9: "abXdef", two zeros, "Z".
        QVERIFY(device->seek(8)); // past the end: a hole of zeros
        QCOMPARE(device->write("Z"), 1);
        QCOMPARE(device->size(), 9);
        file.commit();
        QCOMPARE(contents(path), QByteArray("abXdef\0\0Z", 9));
    }

    void links_data()
    {
        QTest::addColumn<QString>("link"); // the chosen name, a link
        QTest::addColumn<QString>("points"); // where it points
        QTest::addColumn<QString>("target"); // the file that is written
        QTest::newRow("relative") << "out.csv"
                                  << "data/real.csv"
                                  << "data/real.csv";
        // "@" is replaced by the temporary folder in links(), making the link target absolute.
        QTest::newRow("absolute") << "out.csv"
                                  << "@/data/real.csv"
                                  << "data/real.csv";
        // second.csv is itself a link to data/real.csv, made in links(), so the chain ends at
        // real.csv.
        QTest::newRow("a link to a link") << "out.csv"
                                          << "second.csv"
                                          << "data/real.csv";
        // The link may lead to a file that does not exist yet; the bytes are written there.
        QTest::newRow("to a missing file") << "out.csv"
                                           << "data/new.csv"
                                           << "data/new.csv";
    }

    void links()
    {
        QFETCH(QString, link);
        QFETCH(QString, points);
        QFETCH(QString, target);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("data"));
        put(dir.filePath("data/real.csv"), "old");
        QVERIFY(QFile::link("data/real.csv", dir.filePath("second.csv")));
        points.replace("@", dir.path());
        QCOMPARE(::symlink(QFile::encodeName(points).constData(), QFile::encodeName(dir.filePath(link)).constData()),
                 0);
        CheckedFile file(dir.filePath(link));
        // target() is the path reached by following the links, the file whose bytes change.
        QCOMPARE(file.target(), dir.filePath(target));
        file.write(QByteArrayView("new"));
        file.commit();
        // After commit the chosen name is still a link, not replaced by a plain file.
        QVERIFY(QFileInfo(dir.filePath(link)).isSymLink());
        QCOMPARE(contents(dir.filePath(target)), QByteArray("new"));
        QCOMPARE(contents(dir.filePath(link)), QByteArray("new"));
    }

    void oldLeftoversGo()
    {
        QTemporaryDir dir;
        // Names removed: "." + file name + "." + six letters or digits, 25 hours old; each name in
        // stay breaks one of these: too young, three or seven characters, another file's name, no
        // leading dot, a '-' among the six.
        const QStringList old = {".out.csv.a1B2c3", ".out.csv.ZZZZZZ"};
        const QStringList stay = {".out.csv.young1",   ".out.csv.abc",   ".out.csv.abcdefg",
                                  ".other.csv.a1B2c3", "out.csv.a1B2c3", ".out.csv.a-B2c3"};
        for (const QString &name : old + stay) {
            put(dir.filePath(name), "x");
            if (name != ".out.csv.young1")
                age(dir.filePath(name), 25 * 3600);
        }
        QVERIFY(QFile::link(dir.filePath("elsewhere"), dir.filePath(".out.csv.link12"))); // never a link
        {
            // Only making the CheckedFile clears the leftovers; nothing is written or committed.
            CheckedFile file(dir.filePath("out.csv"));
        }
        QStringList expected = stay + QStringList{".out.csv.link12"};
        expected.sort();
        QCOMPARE(entries(dir.path()), expected);
    }

    void failuresNameTheFileOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << "missing/out.csv"
                                        << "No such file or directory";
        QTest::newRow("a folder") << "sub"
                                  << "it is a folder";
        QTest::newRow("folder is a file") << "plain/out.csv"
                                          << "Not a directory";
        QTest::newRow("no name") << "sub/"
                                 << "no file name was given";
        QTest::newRow("link loop") << "loop"
                                   << "it is a link that leads too far";
    }

    void failuresNameTheFileOnce()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        put(dir.filePath("plain"), "x");
        // loop is a link to itself, used by the "link loop" row.
        QVERIFY(QFile::link("loop", dir.filePath("loop")));
        const QString path = dir.filePath(name);
        try {
            CheckedFile file(path);
            QFAIL("no error");
        } catch (const FileWriteError &e) {
            QCOMPARE(e.path(), path);
            QCOMPARE(e.reason(), reason);
            QCOMPARE(e.message(), path + " could not be written: " + reason);
            // The path appears once: as the start of the message, before " could not be written:
            // ".
            QCOMPARE(e.message().count(path), 1);
        }
    }

    // A full disk: every write past the limit fails, the flush at commit reports it, and the old
    // file and the folder stay as they were.
    void aFullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("throughDevice");
        // The child's file size limit is 64 KiB; per the row names 3 MiB fails while blocks are
        // written and 100 KiB only at the flush in commit.
        QTest::newRow("fails in a block") << qint64(3 * 1024 * 1024) << false;
        QTest::newRow("fails at the flush") << qint64(100 * 1024) << false;
        QTest::newRow("through the device") << qint64(3 * 1024 * 1024) << true;
    }

    void aFullDiskKeepsTheOldFile()
    {
        QFETCH(qint64, bytes);
        QFETCH(bool, throughDevice);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.csv");
        put(path, "old");
        // The lambda runs in a child under the size limit; Threw and the message are what the
        // child's exception carried.
        const ChildOutcome outcome = quelt::test::runWithFileSizeLimit(64 * 1024, [&] {
            CheckedFile file(path);
            const QByteArray chunk(4096, 'x');
            for (qint64 n = 0; n < bytes; n += chunk.size()) {
                if (throughDevice)
                    file.device()->write(chunk); // as a library that never checks
                else
                    file.write(chunk);
            }
            file.commit();
        });
        QCOMPARE(outcome.kind, ChildOutcome::Threw);
        // "File too large" is the system's text for a write past the file size limit.
        QCOMPARE(outcome.message, path + " could not be written: File too large");
        QCOMPARE(contents(path), QByteArray("old"));
        QCOMPARE(entries(dir.path()), QStringList{"out.csv"});
    }

    void aKilledWriterLeavesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.csv");
        put(path, "old");
        const ChildOutcome outcome = quelt::test::runInChild([&] {
            CheckedFile file(path);
            file.write(QByteArray(1024 * 1024, 'x'));
            // SIGKILL cannot be caught, so no destructor or cleanup runs; still no file is left
            // beside out.csv.
            std::raise(SIGKILL);
        });
        QCOMPARE(outcome.kind, ChildOutcome::Killed);
        QCOMPARE(contents(path), QByteArray("old"));
        QCOMPARE(entries(dir.path()), QStringList{"out.csv"});
    }
};

QTEST_GUILESS_MAIN(tst_CheckedFile)
#include "tst_checkedfile.moc"

// Purging a department's folder: which folder values are refused before anything is asked, and
// what a purge removes (the files directly in the folder, hidden ones too) and leaves (sub-folders,
// read-only files, the names it is told to keep, the targets of links).
#include "core/common/FolderPurge.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quelt;

namespace {

// Creates or truncates the file and writes the six bytes "report". A failed QVERIFY here returns
// from this helper only: the failure is recorded, but the calling test carries on.
void writeFile(const QString &path, QFileDevice::Permissions permissions = {})
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("report");
    file.close();
    // The default empty mask leaves the permissions as created. Permissions are applied after the
    // content is written and the file closed, so a read-only mask still leaves a file holding
    // "report".
    if (permissions)
        QVERIFY(file.setPermissions(permissions));
}

} // namespace

class tst_FolderPurge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hostileFolderValuesAreRefused_data()
    {
        // The check result is stored and compared as an int on both sides, so the column needs no
        // metatype for the enum.
        QTest::addColumn<QString>("value"); // "{dir}" stands for a temporary folder
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<int>("check");
        using C = FolderPurge::Check;
        // A null QVariant and an empty string are told apart by isNull, yet both are expected to
        // give Unset.
        QTest::newRow("null") << QString() << true << int(C::Unset);
        QTest::newRow("empty") << QString() << false << int(C::Unset);
        QTest::newRow("root") << "/" << false << int(C::Root);
        // The eight ".." steps climb past the top of the temporary path, so the cleaned value is
        // "/" and is refused as Root.
        QTest::newRow("root by dots") << "{dir}/../../../../../../../.." << false << int(C::Root);
        // "toRoot" is a link to "/", so cleaning alone would also reach the root; the row expects
        // Link, so the link is reported before the root.
        QTest::newRow("root through a link") << "{dir}/toRoot/." << false << int(C::Link);
        QTest::newRow("link inside the path") << "{dir}/toRoot/tmp" << false << int(C::Link);
        QTest::newRow("relative") << "Temporary" << false << int(C::NotAbsolute);
        QTest::newRow("dot") << "." << false << int(C::NotAbsolute);
        // Blanks are not trimmed down to an empty value: they are treated as a relative path.
        QTest::newRow("blanks") << "   " << false << int(C::NotAbsolute);
        QTest::newRow("link to a folder") << "{dir}/link" << false << int(C::Link);
        QTest::newRow("link with a trailing slash") << "{dir}/link/" << false << int(C::Link);
        // A path that does not exist and a path naming a file both give NotADirectory.
        QTest::newRow("missing") << "{dir}/missing" << false << int(C::NotADirectory);
        QTest::newRow("a file") << "{dir}/real/file.R01" << false << int(C::NotADirectory);
        QTest::newRow("good") << "{dir}/real" << false << int(C::Ok);
        QTest::newRow("good with a trailing slash") << "{dir}/real/" << false << int(C::Ok);
    }
    void hostileFolderValuesAreRefused()
    {
        QFETCH(QString, value);
        QFETCH(bool, isNull);
        QFETCH(int, check);
        QTemporaryDir dir;
        // Builds real/file.R01, a link "link" to real, and a link "toRoot" to "/" inside the
        // temporary folder before each row is checked.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
        writeFile(dir.filePath(QStringLiteral("real/file.R01")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("link"))));
        QVERIFY(QFile::link(QStringLiteral("/"), dir.filePath(QStringLiteral("toRoot"))));

        value.replace(QStringLiteral("{dir}"), dir.path());
        QString path;
        // check takes the value as a QVariant and writes the cleaned folder through the pointer;
        // the path is only compared when the row expects Ok, and for the trailing-slash row it
        // must come back without the slash.
        QCOMPARE(int(FolderPurge::check(isNull ? QVariant() : QVariant(value), &path)), check);
        if (check == int(FolderPurge::Check::Ok))
            QCOMPARE(path, QDir::cleanPath(dir.filePath(QStringLiteral("real"))));
        // Whatever a row expects, checking never removes anything: the file in real/ is still
        // there after every row.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("real/file.R01"))));
    }

    void purgeRemovesOnlyTheFilesDirectlyInTheFolder()
    {
        QTemporaryDir dir;
        QTemporaryDir outside;
        const QString folder = dir.filePath(QStringLiteral("Temporary"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
        writeFile(folder + QStringLiteral("/ABC123-2024-01-02-03-04-05.R01"));
        writeFile(folder + QStringLiteral("/.hidden"));
        writeFile(folder + QStringLiteral("/sub/kept.R06"));
        // The file gets only read bits. Removing a file on Linux depends on the folder's rights,
        // not the file's, so its survival shows the purge itself passes over files it may not
        // write.
        writeFile(folder + QStringLiteral("/readonly.R07"), QFile::ReadOwner | QFile::ReadGroup);
        writeFile(folder + QStringLiteral("/not-archived.R06"));
        writeFile(outside.filePath(QStringLiteral("target.txt")));
        QVERIFY(QDir().mkpath(outside.filePath(QStringLiteral("targetDir"))));
        writeFile(outside.filePath(QStringLiteral("targetDir/deep.txt")));
        // Three links are placed in the folder: to a file, to a folder, and to a target that does
        // not exist.
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("target.txt")), folder + QStringLiteral("/fileLink")));
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("targetDir")), folder + QStringLiteral("/dirLink")));
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("gone")), folder + QStringLiteral("/brokenLink")));

        QString path;
        QCOMPARE(FolderPurge::check(folder, &path), FolderPurge::Check::Ok);
        // The keep list holds bare names; "not-archived.R06" is neither deleted nor counted in
        // passedOver.
        const FolderPurge::Result result = FolderPurge::purge(path, {QStringLiteral("not-archived.R06")});
        QVERIFY(result.listed);
        // The report, the hidden file and the three links themselves.
        QStringList deleted = result.deleted;
        deleted.sort();
        QCOMPARE(deleted,
                 (QStringList{".hidden", "ABC123-2024-01-02-03-04-05.R01", "brokenLink", "dirLink", "fileLink"}));
        // The two passed over are the sub-folder and the read-only file; the kept name is not
        // among them.
        QCOMPARE(result.passedOver, 2); // the sub-folder and the read-only file

        // QDir::System is needed for broken links to be listed on Unix, and QDir::Hidden for dot
        // files, so nothing left behind escapes the comparison.
        QStringList left
            = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(
            left,
            (QStringList{QStringLiteral("not-archived.R06"), QStringLiteral("readonly.R07"), QStringLiteral("sub")}));
        QVERIFY(QFile::exists(folder + QStringLiteral("/sub/kept.R06")));
        // Nothing behind a link was touched.
        QVERIFY(QFile::exists(outside.filePath(QStringLiteral("target.txt"))));
        QVERIFY(QFile::exists(outside.filePath(QStringLiteral("targetDir/deep.txt"))));
    }

    // The folder path is itself a link to another temporary folder holding a file.
    void folderThatBecameALinkIsNotFollowed()
    {
        QTemporaryDir dir;
        QTemporaryDir outside;
        writeFile(outside.filePath(QStringLiteral("precious.txt")));
        const QString folder = dir.filePath(QStringLiteral("Archive"));
        QVERIFY(QFile::link(outside.path(), folder));
        // As if the folder had been swapped for a link after it was checked.
        const FolderPurge::Result result = FolderPurge::purge(folder);
        QVERIFY(!result.listed);
        QVERIFY(result.deleted.isEmpty());
        QVERIFY(QFile::exists(outside.filePath(QStringLiteral("precious.txt"))));
    }
};

QTEST_GUILESS_MAIN(tst_FolderPurge)
#include "tst_folderpurge.moc"

// The folder browser component: where it opens, what counts as a choice, where its window goes.
#include "widgets/TFolderDialog.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using quelt::TFolderDialog;

class tst_FolderDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A folder that does not exist opens the browser on the current folder, which stays after a cancel.
    void missingFolderOpensOnCurrentFolder()
    {
        // A fresh dialog starts at the process's current folder.
        TFolderDialog browse;
        QCOMPARE(browse.Directory(), QDir::currentPath());
        browse.setDirectory(QStringLiteral("/no/such/folder"));
        QString openedAt;
        // The chooser receives the Request the browser would open with; returning no value acts as
        // a cancel.
        browse.setChooser([&](const TFolderDialog::Request &request) {
            openedAt = request.directory;
            return std::optional<QString>();
        });
        QVERIFY(!browse.Execute());
        // The missing folder gives way to the current folder in native separators, and Directory
        // keeps that value after the cancel, unlike the unconverted path it reported before
        // Execute.
        QCOMPARE(openedAt, QDir::toNativeSeparators(QDir::currentPath()));
        QCOMPARE(browse.Directory(), QDir::toNativeSeparators(QDir::currentPath()));
    }

    void choice_data()
    {
        QTest::addColumn<QString>("answer"); // "<cancel>", "<throw>" or a path below the temporary folder
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("directory"); // below the temporary folder; "<start>" for unchanged

        QTest::newRow("folder") << "sub" << true << "sub";
        // A trailing separator is dropped, so "sub/" yields the same Directory as "sub".
        QTest::newRow("trailing separator dropped") << "sub/" << true << "sub";
        QTest::newRow("cancelled") << "<cancel>" << false << "<start>";
        // "missing" names nothing on disk, so it is no choice.
        QTest::newRow("no file-system folder") << "missing" << false << "<start>";
        QTest::newRow("a file") << "file.txt" << false << "<start>";
        // The chooser's exception does not leave Execute, which returns false and keeps Directory.
        QTest::newRow("browser fails") << "<throw>" << false << "<start>";
    }

    // Only a folder of the file system is a choice; anything else leaves Directory as it was.
    void choice()
    {
        QFETCH(QString, answer);
        QFETCH(bool, chosen);
        QFETCH(QString, directory);

        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QFile file(dir.filePath(QStringLiteral("file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        TFolderDialog browse;
        browse.setDirectory(dir.path());
        browse.setChooser([&](const TFolderDialog::Request &) -> std::optional<QString> {
            if (answer == QLatin1String("<throw>"))
                throw std::runtime_error("no browser");
            if (answer == QLatin1String("<cancel>"))
                return std::nullopt;
            // Answers are built with '/', and the expected Directory is compared in native
            // separators.
            return dir.path() + QLatin1Char('/') + answer;
        });
        QCOMPARE(browse.Execute(), chosen);
        // "<start>" expects the path exactly as set, not converted to native separators.
        const QString expected
            = directory == QLatin1String("<start>") ? dir.path() : QDir::toNativeSeparators(dir.filePath(directory));
        QCOMPARE(browse.Directory(), expected);
    }

    void position_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QPoint>("xy");
        QTest::addColumn<QPoint>("expected");

        // fdpDefault returns the current position (40, 60) and ignores xy.
        QTest::newRow("default stays") << int(TFolderDialog::fdpDefault) << QPoint(5, 5) << QPoint(40, 60);
        // Halves are rounded down separately: 1281 / 2 - 301 / 2 = 640 - 150 = 490, and 1024 / 2 -
        // 200 / 2 = 412.
        QTest::newRow("centre") << int(TFolderDialog::fdpScreenCenter) << QPoint()
                                << QPoint(1281 / 2 - 301 / 2, 1024 / 2 - 200 / 2);
        QTest::newRow("xy") << int(TFolderDialog::fdpXY) << QPoint(12, 30) << QPoint(12, 30);
        // A negative x is raised to 0; y is kept.
        QTest::newRow("negative x is 0") << int(TFolderDialog::fdpXY) << QPoint(-50, 30) << QPoint(0, 30);
        // A value outside the enumeration places the window at (0, 0).
        QTest::newRow("unknown is 0, 0") << 9 << QPoint(12, 30) << QPoint(0, 0);
    }

    void position()
    {
        QFETCH(int, position);
        QFETCH(QPoint, xy);
        QFETCH(QPoint, expected);
        QCOMPARE(TFolderDialog::windowPosition(TFolderDialog::TDialogPosition(position), xy, QRect(0, 0, 1281, 1024),
                                               QSize(301, 200), QPoint(40, 60)),
                 expected);
    }

    void defaultsAndVersion()
    {
        TFolderDialog browse;
        QCOMPARE(browse.Options(), TFolderDialog::TFolderOptions(TFolderDialog::fdoNewDialogStyle));
        QCOMPARE(browse.DialogPosition(), TFolderDialog::fdpDefault);
        QVERIFY(browse.Caption().isEmpty());
        // Version is fixed; setVersion leaves it unchanged.
        QCOMPARE(browse.Version(), QStringLiteral("1.1.0.1"));
        browse.setVersion(QStringLiteral("9.9"));
        QCOMPARE(browse.Version(), QStringLiteral("1.1.0.1"));
    }
};

QTEST_MAIN(tst_FolderDialog)
#include "tst_folderdialog.moc"

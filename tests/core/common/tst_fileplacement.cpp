// Keeping bytes in a folder without ever replacing a file that holds other bytes: which name they
// get, when an existing file already is the copy, and what is never followed or touched.
#include "core/common/FilePlacement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quelt;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    // Gives "<unreadable>" instead of failing, so a missing file shows in the comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class tst_FilePlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numberedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        // The number goes before the last dot with an underscore, "_2" before ".R01"; with no dot
        // it is appended, as in "report_3".
        QTest::newRow("extension") << "AB1-2009-03-07-14-05-09.R01" << 2 << "AB1-2009-03-07-14-05-09_2.R01";
        QTest::newRow("last dot only") << "a.b.R06" << 12 << "a.b_12.R06";
        QTest::newRow("no extension") << "report" << 3 << "report_3";
    }
    void numberedNames()
    {
        QFETCH(QString, name);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(numberedFileName(name, n), expected);
    }

    // What is in the folder under the name and its numbered names before, and where the bytes go.
    void neverReplacesOtherBytes_data()
    {
        QTest::addColumn<QStringList>("present"); // "name=bytes", "name>link target", "name/" a folder
        QTest::addColumn<QString>("expected");
        QTest::newRow("a free name") << QStringList{} << "X.R01";
        // A file with exactly the same bytes already is the copy, so the plain name is returned.
        QTest::newRow("the same bytes are the copy") << QStringList{"X.R01=new"} << "X.R01";
        QTest::newRow("other bytes") << QStringList{"X.R01=old"} << "X_2.R01";
        // The numbered name also counts as the copy when it holds the same bytes, so "X_2.R01" is
        // returned, not "X_3.R01".
        QTest::newRow("other bytes, then the same") << QStringList{"X.R01=old", "X_2.R01=new"} << "X_2.R01";
        QTest::newRow("other bytes twice") << QStringList{"X.R01=old", "X_2.R01=older"} << "X_3.R01";
        // Only equal bytes count: "new and more" begins with "new" but is longer, so the next
        // number is used.
        QTest::newRow("a longer file") << QStringList{"X.R01=new and more"} << "X_2.R01";
        QTest::newRow("an empty file") << QStringList{"X.R01="} << "X_2.R01";
        // A link is never taken as the copy, even when it leads to the same bytes.
        QTest::newRow("a link, even to the same bytes") << QStringList{"X.R01>same"} << "X_2.R01";
        QTest::newRow("a dangling link") << QStringList{"X.R01>nowhere"} << "X_2.R01";
        QTest::newRow("a folder") << QStringList{"X.R01/"} << "X_2.R01";
    }
    void neverReplacesOtherBytes()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The link targets sit in a second folder, so the test can see placeFile writes nothing
        // through a link: same keeps "new" and nowhere is never created.
        QTemporaryDir outside;
        QFile same(outside.filePath(QStringLiteral("same")));
        QVERIFY(same.open(QIODevice::WriteOnly));
        same.write("new");
        same.close();

        QMap<QString, QByteArray> before;
        int links = 0;
        for (const QString &p : present) {
            if (p.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir(dir.path()).mkdir(p.chopped(1)));
            } else if (p.contains(QLatin1Char('>'))) {
                const QStringList parts = p.split(QLatin1Char('>'));
                QVERIFY(QFile::link(outside.filePath(parts[1]), dir.filePath(parts[0])));
                ++links;
            } else {
                const QStringList parts = p.split(QLatin1Char('='));
                QFile f(dir.filePath(parts[0]));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(parts[1].toUtf8());
                before.insert(parts[0], parts[1].toUtf8());
            }
        }

        const PlacedFile placed = placeFile(dir.path(), QStringLiteral("X.R01"), "new");
        QCOMPARE(placed.error, QString());
        QCOMPARE(placed.name, expected);
        QCOMPARE(bytesOf(dir.filePath(expected)), QByteArray("new"));
        // Every file present before keeps its bytes.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(bytesOf(dir.filePath(it.key())), it.value());
        QCOMPARE(bytesOf(same.fileName()), QByteArray("new"));
        QVERIFY(!QFile::exists(outside.filePath(QStringLiteral("nowhere"))));
        // Nothing else is left behind, the hidden part file included.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                 int(before.size()) + (before.contains(expected) ? 0 : 1) + links);
    }

    void aFolderThatCannotTakeTheBytesFails()
    {
        QTemporaryDir dir;
        // A missing folder gives no name and an error that names the file.
        const PlacedFile missing = placeFile(dir.filePath(QStringLiteral("missing")), QStringLiteral("X.R01"), "new");
        QCOMPARE(missing.name, QString());
        QVERIFY2(missing.error.contains(QLatin1String("X.R01")), qPrintable(missing.error));
        // A name with "../" is refused instead of leaving the folder.
        const PlacedFile unsafe = placeFile(dir.path(), QStringLiteral("../X.R01"), "new");
        QCOMPARE(unsafe.name, QString());
        QVERIFY(!unsafe.error.isEmpty());
        // Neither failure leaves anything in the folder.
        QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
};

QTEST_GUILESS_MAIN(tst_FilePlacement)
#include "tst_fileplacement.moc"

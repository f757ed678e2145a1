// Outside text used as a file name: whatever it holds, the result is one plain name that stays in
// its folder on Linux and on Windows.
#include "core/common/SafeFileName.h"

#include <QTest>

using namespace quelt;

class tst_SafeFileName : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a raw name and its safe form; the test also feeds the safe form back in.
    void namesAreMadeSafe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("clean") << QStringLiteral("ABC123-2024-01-02-03-04-05.R01")
                               << QStringLiteral("ABC123-2024-01-02-03-04-05.R01");
        QTest::newRow("unicode") << QString::fromUtf8("Ger\xc3\xa4t 3.R00") << QString::fromUtf8("Ger\xc3\xa4t 3.R00");
        QTest::newRow("slash") << QStringLiteral("AB/12") << QStringLiteral("AB_12");
        // Each run of dots and each backslash becomes one "_": "..", "\", "..", "\" give the four
        // underscores before "x.R01".
        QTest::newRow("backslash") << QStringLiteral("..\\..\\x.R01") << QStringLiteral("____x.R01");
        QTest::newRow("traversal") << QStringLiteral("../../x.R01") << QStringLiteral("____x.R01");
        QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("_");
        QTest::newRow("dot") << QStringLiteral(".") << QStringLiteral("_");
        // A run of two or more dots inside the name collapses to one "_", while the single dot of
        // the extension stays.
        QTest::newRow("inner dots") << QStringLiteral("a...b.R01") << QStringLiteral("a_b.R01");
        // A leading dot is replaced, so no name becomes a hidden file.
        QTest::newRow("leading dot") << QStringLiteral(".hidden.R01") << QStringLiteral("_hidden.R01");
        // A trailing dot or blank is replaced, since Windows would drop it from a name.
        QTest::newRow("trailing dot") << QStringLiteral("x.R01.") << QStringLiteral("x.R01_");
        QTest::newRow("trailing blank") << QStringLiteral("x.R01 ") << QStringLiteral("x.R01_");
        // The colon and the backslash each become "_", so no drive is named.
        QTest::newRow("drive") << QStringLiteral("C:\\evil.R01") << QStringLiteral("C__evil.R01");
        // Each of < > | ? * and the double quote becomes one "_": a,_,b,_,_,c,_,_,_ then ".R06".
        QTest::newRow("reserved") << QStringLiteral("a<b>|c?*\".R06") << QStringLiteral("a_b__c___.R06");
        // Tab, CR, LF, DEL and U+0085 each become "_", giving "a_b__c__".
        QTest::newRow("controls") << QStringLiteral("a\tb\r\nc") + QChar(0x7f) + QChar(0x85)
                                  << QStringLiteral("a_b__c__");
        QTest::newRow("line separator") << QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b")
                                        << QStringLiteral("a_b");
        // Windows device names get a leading "_", whatever their case and extension, even with a
        // blank before the dot.
        QTest::newRow("CON") << QStringLiteral("CON") << QStringLiteral("_CON");
        QTest::newRow("con with extension") << QStringLiteral("con.R01") << QStringLiteral("_con.R01");
        QTest::newRow("NUL with blank") << QStringLiteral("NUL .txt") << QStringLiteral("_NUL .txt");
        QTest::newRow("COM1") << QStringLiteral("COM1.R04") << QStringLiteral("_COM1.R04");
        // A superscript digit after LPT still counts as a device name.
        QTest::newRow("LPT superscript") << QStringLiteral("LPT") + QChar(0x00B9)
                                         << QStringLiteral("_LPT") + QChar(0x00B9);
        // Names that only begin like a device, or COM with two digits, are left alone.
        QTest::newRow("not a device") << QStringLiteral("CONSOLE.R01") << QStringLiteral("CONSOLE.R01");
        QTest::newRow("COM10 is a file") << QStringLiteral("COM10") << QStringLiteral("COM10");
        // An empty name becomes "_", never an empty string.
        QTest::newRow("empty") << QString() << QStringLiteral("_");
    }
    void namesAreMadeSafe()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(safeFileName(name), safe);
        // Idempotence: a name already safe passes through unchanged.
        QCOMPARE(safeFileName(safe), safe); // a safe name stays as it is
    }

    void shortenedNamesStaySafe_data()
    {
        QTest::addColumn<QString>("name");
        // Cut at 255 bytes right after a dot: the cut must not leave a trailing dot.
        QTest::newRow("cut ends in dot") << QString(254, QLatin1Char('a')) + QStringLiteral(".")
                + QString(40, QLatin1Char('b'));
        // 254 "a" and a blank: a plain cut at 255 bytes would end in the blank.
        QTest::newRow("cut ends in blank")
            << QString(254, QLatin1Char('a')) + QStringLiteral(" ") + QString(40, QLatin1Char('b'));
        // The cut stem ends in a dot right before a kept extension: no ".." may form.
        QTest::newRow("dot before extension") << QString(250, QLatin1Char('a')) + QStringLiteral(".")
                + QString(20, QLatin1Char('c')) + QStringLiteral(".R01");
        // The lone 0xC3 bytes are not valid UTF-8 and decode to replacement characters, followed
        // by 200 dots; the cut name must still be safe.
        QTest::newRow("invalid UTF-8") << QString::fromUtf8(QByteArray(100, char(0xC3)) + QByteArray(200, '.'));
    }
    void shortenedNamesStaySafe()
    {
        QFETCH(QString, name);
        const QString safe = safeFileName(name);
        // 255 UTF-8 bytes is the limit a shortened name must respect.
        QVERIFY(safe.toUtf8().size() <= 255);
        QCOMPARE(safeFileName(safe), safe);
        // An empty result from joinInsideFolder means refusal, so this proves the cut name is
        // accepted as a plain name.
        QVERIFY(!joinInsideFolder(QStringLiteral("/tmp/Temporary"), safe).isEmpty());
    }

    void lastPathComponentIsTaken_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("safe");
        // Only the part after the last separator is kept and then made safe.
        QTest::newRow("traversal") << QStringLiteral("../../x.R01") << QStringLiteral("x.R01");
        QTest::newRow("windows") << QStringLiteral("C:\\Temp\\y.R01") << QStringLiteral("y.R01");
        // With no separator, "C:z.R01" is kept whole, and the colon becomes "_".
        QTest::newRow("drive relative") << QStringLiteral("C:z.R01") << QStringLiteral("C_z.R01");
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << QStringLiteral("passwd");
        // A path ending in a separator has an empty last part, so the given fallback "attachment"
        // is used.
        QTest::newRow("trailing separator") << QStringLiteral("dir/") << QStringLiteral("attachment");
        // The last part ".." is not empty, so it becomes "_" rather than the fallback.
        QTest::newRow("ends in dot dot") << QStringLiteral("a/..") << QStringLiteral("_");
    }
    void lastPathComponentIsTaken()
    {
        QFETCH(QString, path);
        QFETCH(QString, safe);
        QCOMPARE(safeLastPathComponent(path, QStringLiteral("attachment")), safe);
    }

    void longNamesKeepTheirExtension()
    {
        // 300 "ä" are 600 bytes; the cut shortens the stem and keeps ".R01".
        const QString longName = QString(300, QChar(0x00E4)) + QStringLiteral(".R01"); // two bytes each in UTF-8
        const QString safe = safeFileName(longName);
        QVERIFY(safe.toUtf8().size() <= 255);
        QVERIFY(safe.endsWith(QLatin1String(".R01")));
        // Builds 200 emoji, each two UTF-16 units and four UTF-8 bytes, 800 bytes in all; the cut
        // must not split a pair and leave a high surrogate last.
        const QString emoji = QString(200, QChar(0xD83D)).replace(QChar(0xD83D), QString::fromUtf8("\xf0\x9f\x98\x80"));
        const QString cut = safeFileName(emoji);
        QVERIFY(cut.toUtf8().size() <= 255);
        QVERIFY(!cut.isEmpty() && !cut.back().isHighSurrogate());
    }

    void joinStaysInsideTheFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("joined");
        // A trailing slash on the folder is not doubled, and the root folder gives "/x".
        QTest::newRow("plain") << QStringLiteral("/tmp/Temporary") << QStringLiteral("x.R01")
                               << QStringLiteral("/tmp/Temporary/x.R01");
        QTest::newRow("folder with slash")
            << QStringLiteral("/tmp/Temporary/") << QStringLiteral("x.R01") << QStringLiteral("/tmp/Temporary/x.R01");
        QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("x") << QStringLiteral("/x");
        // Any name that is not already one plain safe name, and an empty folder, gives an empty
        // string rather than a path.
        QTest::newRow("traversal") << QStringLiteral("/tmp/Temporary") << QStringLiteral("../x") << QString();
        QTest::newRow("dot dot") << QStringLiteral("/tmp/Temporary") << QStringLiteral("..") << QString();
        QTest::newRow("separator") << QStringLiteral("/tmp/Temporary") << QStringLiteral("a/b") << QString();
        QTest::newRow("backslash") << QStringLiteral("/tmp/Temporary") << QStringLiteral("a\\b") << QString();
        QTest::newRow("device") << QStringLiteral("/tmp/Temporary") << QStringLiteral("CON") << QString();
        QTest::newRow("empty name") << QStringLiteral("/tmp/Temporary") << QString() << QString();
        QTest::newRow("empty folder") << QString() << QStringLiteral("x") << QString();
    }
    void joinStaysInsideTheFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, joined);
        QCOMPARE(joinInsideFolder(folder, name), joined);
    }
};

QTEST_GUILESS_MAIN(tst_SafeFileName)
#include "tst_safefilename.moc"

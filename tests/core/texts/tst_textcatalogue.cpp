/*
 * Qt Test cases for TextCatalogue: the built-in English texts and their limits, and language files
 * that replace single numbered texts. A language file holds a number, a tab and a text on each
 * line, and lines starting with '#' and blank lines are skipped. Texts missing from a loaded file
 * fall back to English. A malformed line throws TextFileError carrying its line number, while
 * overlong and repeated texts load with a warning each, naming the line.
 */
#include "core/common/ExceptionText.h"
#include "core/texts/EnglishTexts.h"
#include "core/texts/TextCatalogue.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quelt;

class tst_TextCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void englishCatalogueKeepsItsLimits()
    {
        TextCatalogue c;
        int previous = 0;
        // Checks the order of englishTexts and that each text is non-empty and within
        // MaxTextLength.
        for (const TextEntry &e : englishTexts()) {
            QVERIFY2(e.number > previous, "numbers must be unique and ascending");
            previous = e.number;
            const QString t = c.text(e.number);
            QVERIFY2(!t.isEmpty(), qPrintable(QString::number(e.number)));
            QVERIFY(t.size() <= TextCatalogue::MaxTextLength);
        }
        // Default department: name and mailbox fit 50 characters, password 20.
        QVERIFY(c.text(4).size() <= 50);
        QVERIFY(c.text(42).size() <= 50);
        QVERIFY(c.text(43).size() <= 20);
        // The archive step tells a decoded report from a date error by text 222.
        QVERIFY(c.text(222) != c.text(223));
        // Every number from 1 to 379 that the programs use is there.
        for (int n : {1, 37, 112, 215, 338, 339, 340, 341, 379})
            QVERIFY(!c.text(n).isEmpty());
    }

    void blanksArePartOfTheText_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");
        // Leading and trailing blanks belong to the text and must not be trimmed.
        QTest::newRow("group box") << 41 << QStringLiteral(" Email Settings ");
        QTest::newRow("server glue") << 339 << QStringLiteral(" on server ");
        QTest::newRow("trailing") << 338 << QStringLiteral("Error connecting to database ");
    }
    void blanksArePartOfTheText()
    {
        QFETCH(int, number);
        QFETCH(QString, expected);
        QCOMPARE(TextCatalogue().text(number), expected);
    }

    void languageFileOverridesAndFallsBack()
    {
        QTemporaryDir dir;
        // languageFileName gives the file name for a language number, and loadForProgramFolder
        // looks for it in the given folder.
        QFile f(dir.filePath(TextCatalogue::languageFileName(1)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A CR LF line end is accepted, and the blanks around text 41 are kept.
        f.write("# German\n1\tDatei\n41\t E-Mail-Einstellungen \r\n\n");
        f.close();

        TextCatalogue c;
        c.loadForProgramFolder(dir.path(), 1);
        QCOMPARE(c.language(), 1);
        QCOMPARE(c.text(1), QStringLiteral("Datei"));
        QCOMPARE(c.text(41), QStringLiteral(" E-Mail-Einstellungen "));
        QCOMPARE(c.text(3), QStringLiteral("Exit")); // not in the file: English
        // An unknown number returns an empty string and warns only on the first request.
        QTest::ignoreMessage(QtWarningMsg, "Text 9999 is not in the text catalogue");
        QCOMPARE(c.text(9999), QString());
        QCOMPARE(c.text(9999), QString()); // warned once only

        // Loading a language with no file drops the earlier overrides, so text 1 is English again.
        c.loadForProgramFolder(dir.path(), 2); // no file for language 2: English
        QCOMPARE(c.text(1), QStringLiteral("File"));
    }

    // CR, LF and CR LF end a line, as in alias and set files; the line numbers count every end.
    void languageFileLineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("LF") << QByteArray("1\tDatei\n2\tBearbeiten\n#\nx\n");
        QTest::newRow("CR LF") << QByteArray("1\tDatei\r\n2\tBearbeiten\r\n#\r\nx");
        QTest::newRow("CR") << QByteArray("1\tDatei\r2\tBearbeiten\r#\rx\r");
    }
    void languageFileLineEnds()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QFile f(dir.filePath("lang.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // This first write stops before "#", leaving just the two good lines.
        f.write(bytes.left(bytes.indexOf("#")));
        f.close();
        TextCatalogue c;
        c.setLanguage(1);
        c.loadOverrides(dir.filePath("lang.txt"));
        QCOMPARE(c.text(1), QStringLiteral("Datei"));
        QCOMPARE(c.text(2), QStringLiteral("Bearbeiten"));

        // The malformed fourth line is named by its number.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        try {
            c.loadOverrides(dir.filePath("lang.txt"));
            QFAIL("read");
        } catch (const TextFileError &e) {
            QCOMPARE(e.line(), 4);
        }
    }

    void languageOutOfRangeIsEnglish()
    {
        TextCatalogue c;
        // 43 and -1 are both out of range and give language 0.
        c.setLanguage(43);
        QCOMPARE(c.language(), 0);
        c.setLanguage(-1);
        QCOMPARE(c.language(), 0);
    }

    // Faults a translator makes easily load the file anyway, each named with its line.
    void overLongAndRepeatedTextsAreKeptWithWarnings()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lang.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("5\t" + QByteArray(300, 'a')
                + "\n"
                  "# the euro sign takes three bytes but is one character\n"
                  "6\t"
                + QByteArray(254, 'b')
                + "\xE2\x82\xAC\n"
                  "1\tDatei\n"
                  "1\tAblage\n");
        f.close();
        TextCatalogue c;
        c.setLanguage(1);
        c.loadOverrides(path);
        // The overlong text is kept, cut to 255 characters.
        QCOMPARE(c.text(5), QString(255, QLatin1Char('a')));
        // Length counts characters, so text 6 loads at 255 with no warning.
        QCOMPARE(c.text(6).size(), 255);
        QCOMPARE(c.text(1), QStringLiteral("Datei"));
        QCOMPARE(c.fileWarnings().size(), 2);
        QVERIFY2(c.fileWarnings().at(0).startsWith(path + QStringLiteral(":1: text 5 ")),
                 qPrintable(c.fileWarnings().at(0)));
        QVERIFY2(c.fileWarnings().at(1).startsWith(path + QStringLiteral(":5: text 1 ")),
                 qPrintable(c.fileWarnings().at(1)));
        QVERIFY2(c.fileWarnings().at(1).contains(QStringLiteral("line 4")), qPrintable(c.fileWarnings().at(1)));
    }

    void malformedFileNamesItsLine_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("line");
        QTest::newRow("no tab") << QByteArray("1\tFile\n2 Two\n") << 2;
        QTest::newRow("not a number") << QByteArray("# c\n\nx\tText\n") << 3;
    }
    void malformedFileNamesItsLine()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, line);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lang.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        TextCatalogue c;
        c.setLanguage(3);
        try {
            c.loadOverrides(path);
            QFAIL("no error reported");
        } catch (const TextFileError &e) {
            QCOMPARE(e.line(), line);
            // The message shows the line in the form ":line:".
            QVERIFY(exceptionText(e).contains(QStringLiteral(":%1:").arg(line)));
        }
    }
};

QTEST_GUILESS_MAIN(tst_TextCatalogue)
#include "tst_textcatalogue.moc"

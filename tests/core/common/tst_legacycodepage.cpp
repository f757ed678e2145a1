// The 8-bit code page of plain-text files: every byte reads as one character and writes back as
// the same byte; characters outside the page are written as "?" and counted.
#include "core/common/LegacyCodePage.h"

#include <QTest>

using namespace quelt;

class tst_LegacyCodePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is checked both ways: bytes decode to text, and the text encodes back to the same
    // bytes with no character lost.
    void windows1252Bytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("Hall 2") << QStringLiteral("Hall 2");
        // Byte 0x80 is the euro sign in windows-1252.
        QTest::newRow("euro") << QByteArray("\x80") << QString(QChar(0x20AC));
        QTest::newRow("typographic quotes and dash")
            << QByteArray("\x93x\x94 \x96 \x85") << QString::fromUtf8("\u201Cx\u201D \u2013 \u2026");
        QTest::newRow("upper half is latin-1") << QByteArray("K\xF6ln \xE9") << QString::fromUtf8("Köln é");
        // Bytes 0x81 and 0x9D have no character in windows-1252; they decode to the C1 code points
        // of the same value, so they still round-trip.
        QTest::newRow("unassigned byte") << QByteArray("\x81\x9D") << QString(QChar(0x81)) + QChar(0x9D);
        // The length is given as 3 because the char-pointer constructor would stop at the NUL.
        QTest::newRow("NUL kept") << QByteArray("a\0b", 3)
                                  << QString(QStringLiteral("a")) + QChar(0) + QLatin1Char('b');
    }
    void windows1252Bytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // These rows expect windows-1252 as the current page; unknownNameKeepsThePageInForce
        // switches back to it before it ends.
        const LegacyCodePage &page = LegacyCodePage::current();
        QCOMPARE(page.name(), QStringLiteral("windows-1252"));
        QCOMPARE(page.decode(bytes), text);
        // Starting at -1 proves that encode writes the count and does not merely leave a zero.
        qsizetype unmappable = -1;
        QCOMPARE(page.encode(text, &unmappable), bytes);
        QCOMPARE(unmappable, 0);
    }

    void everyByteRoundTrips()
    {
        QByteArray all;
        // Every byte value from 0 to 255 once; each becomes one character, so the text is 256 long
        // and encodes back byte for byte.
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = LegacyCodePage::current().decode(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(LegacyCodePage::current().encode(text), all);
    }

    void unmappableCharacters()
    {
        qsizetype unmappable = 0;
        // The euro sign is in the page (0x80); the CJK character, the emoji and U+0100 are not.
        // The emoji is two UTF-16 units yet gives a single "?" and counts once, so the total is 3.
        const QString text = QString::fromUtf8("\u20AC \u6F22 \U0001F600 \u0100");
        QCOMPARE(LegacyCodePage::current().encode(text, &unmappable), QByteArray("\x80 ? ? ?"));
        QCOMPARE(unmappable, 3);
    }

    void namedCodePages()
    {
        // Names are matched without regard to case ("CP1252"), and an empty or unknown name gives
        // an empty result.
        QVERIFY(LegacyCodePage::named(QStringLiteral("CP1252")));
        QVERIFY(!LegacyCodePage::named(QStringLiteral("no-such-page")));
        QVERIFY(!LegacyCodePage::named(QString()));
        // UTF-16 is refused because it is not an 8-bit page.
        QVERIFY2(!LegacyCodePage::named(QStringLiteral("UTF-16")), "a multi-byte encoding is no code page");

        const auto latin9 = LegacyCodePage::named(QStringLiteral("ISO-8859-15"));
        if (!latin9)
            QSKIP("the platform's converters know no ISO-8859-15");
        // In ISO-8859-15 byte 0xA4 is the euro sign, where in windows-1252 it is U+00A4.
        QCOMPARE(latin9->decode("\xA4"), QString(QChar(0x20AC)));
        QCOMPARE(latin9->encode(QString(QChar(0x20AC))), QByteArray("\xA4"));
    }

    // Sites that want every character kept name UTF-8: written without a byte-order mark.
    void utf8()
    {
        // The lower-case name is accepted, and name() gives back the spelling "UTF-8".
        const auto page = LegacyCodePage::named(QStringLiteral("utf-8"));
        QVERIFY(page);
        QCOMPARE(page->name(), QStringLiteral("UTF-8"));
        const QString text = QString::fromUtf8("Ren\u00e9e \u20ac \u65e5\u672c \U0001F600");
        qsizetype unmappable = -1;
        // The result equals toUtf8(), which has no byte-order mark, so none is written.
        QCOMPARE(page->encode(text, &unmappable), text.toUtf8());
        QCOMPARE(unmappable, 0);
        QCOMPARE(page->decode(text.toUtf8()), text);
        // A lone high surrogate cannot be written as UTF-8, so it is counted as one unmappable
        // character.
        const QString loneHalf = QString(QChar(0xD800)) + QLatin1Char('x');
        QCOMPARE(page->unmappable(loneHalf), 1);
    }

    void unmappableCountsWhatEncodeLoses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral("AB12");
        QTest::newRow("page characters") << QString::fromUtf8("Ren\u00e9e \u20ac\u00df");
        QTest::newRow("outside the page") << QString::fromUtf8("\u65e5\u672c x \U0001F600 \u0100");
    }
    void unmappableCountsWhatEncodeLoses()
    {
        QFETCH(QString, text);
        qsizetype lost = -1;
        LegacyCodePage::current().encode(text, &lost);
        // unmappable() must give the same count as encode reports for the same text, including
        // zero for text within the page.
        QCOMPARE(LegacyCodePage::current().unmappable(text), lost);
    }

    // A text file's bytes: UTF-8 when they are valid UTF-8, otherwise the code page.
    void decodeText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The literal is split so that "e" is not read as one more hex digit of the "\xA9" escape;
        // the mark itself does not appear in the text.
        QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBFRen\xC3\xA9"
                                                         "e")
                                           << QStringLiteral("Renée");
        QTest::newRow("UTF-8 without a mark") << QByteArray("\xE6\x97\xA5") << QStringLiteral("日");
        // "\xE9" and "e" are split for the same reason: "\xE9e" would be a single escape.
        QTest::newRow("code page") << QByteArray("Ren\xE9"
                                                 "e \x80")
                                   << QStringLiteral("Renée €");
        // These bytes alone are not valid UTF-8, so the code page decodes them, to C1 code points.
        QTest::newRow("undefined bytes are C1 characters")
            << QByteArray("\x81\x8D\x8F\x90\x9D") << QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D");
        // A mark followed by bytes that are not valid UTF-8: the mark is dropped and the rest is
        // read with the code page.
        QTest::newRow("mark before code-page bytes") << QByteArray("\xEF\xBB\xBFRen\xE9"
                                                                   "e")
                                                     << QStringLiteral("Renée");
    }
    void decodeText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(LegacyCodePage::decodeText(bytes), text);
    }

    void unknownNameKeepsThePageInForce()
    {
        // A failed setCurrent leaves the earlier page current.
        QVERIFY(!LegacyCodePage::setCurrent(QStringLiteral("no-such-page")));
        QCOMPARE(LegacyCodePage::current().name(), QStringLiteral("windows-1252"));
        if (!LegacyCodePage::setCurrent(QStringLiteral("ISO-8859-15")))
            QSKIP("the platform's converters know no ISO-8859-15");
        QCOMPARE(LegacyCodePage::current().decode("\xA4"), QString(QChar(0x20AC)));
        // Switches back so later tests in the same process see windows-1252 again, where 0xA4 is
        // U+00A4.
        QVERIFY(LegacyCodePage::setCurrent(QStringLiteral("windows-1252")));
        QCOMPARE(LegacyCodePage::current().decode("\xA4"), QString(QChar(0xA4)));
    }
};

QTEST_GUILESS_MAIN(tst_LegacyCodePage)
#include "tst_legacycodepage.moc"

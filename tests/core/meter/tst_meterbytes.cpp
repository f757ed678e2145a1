// The byte helpers, the reading date and the names of the saved copies.

#include "core/meter/MeterDecoder.h"
#include "core/meter/MeterError.h"
#include "core/meter/QueltCommon.h"
#include "core/meter/ReadingDate.h"

#include <QTest>

using namespace quelt::meter;

// Table-driven tests of the decoder's free helpers: each _data slot lists input bytes and the
// value the helper must give, and the slot of the same name checks them.
class tst_MeterBytes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bcdToByte_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("expected");
        QTest::newRow("zero") << 0x00 << 0;
        QTest::newRow("packed 59") << 0x59 << 59;
        QTest::newRow("packed 99") << 0x99 << 99;
        // Nibbles above 9 are not refused: the high nibble counts ten times, so A5 gives 10 * 10 +
        // 5 = 105, FF gives 165 and 1C gives 10 + 12 = 22.
        QTest::newRow("not packed A5") << 0xA5 << 105;
        QTest::newRow("all ones") << 0xFF << 165;
        QTest::newRow("low nibble over 9") << 0x1C << 22;
    }
    void bcdToByte()
    {
        QFETCH(int, byte);
        QFETCH(int, expected);
        QCOMPARE(BcdToByte(std::uint8_t(byte)), expected);
    }

    void swapLongAndWord_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("long small") << QByteArray::fromHex("00000102") << qint64(258);
        // All ones is the one long mapped to 0; every other long is a signed big-endian value, so
        // FFFFFFFE is -2 and 80000000 the smallest int.
        QTest::newRow("long all ones reads 0") << QByteArray::fromHex("ffffffff") << qint64(0);
        QTest::newRow("long sign bit") << QByteArray::fromHex("80000000") << qint64(-2147483648LL);
        QTest::newRow("long largest") << QByteArray::fromHex("7fffffff") << qint64(2147483647);
        QTest::newRow("long minus two") << QByteArray::fromHex("fffffffe") << qint64(-2);
        QTest::newRow("word small") << QByteArray::fromHex("0102") << qint64(258);
        QTest::newRow("word all ones reads 0") << QByteArray::fromHex("ffff") << qint64(0);
        // A word is unsigned: only FFFF reads 0, while FFFE stays 65534 and 8000 gives 32768.
        QTest::newRow("word FFFE") << QByteArray::fromHex("fffe") << qint64(65534);
        QTest::newRow("word high bit is unsigned") << QByteArray::fromHex("8000") << qint64(32768);
    }
    void swapLongAndWord()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, expected);
        const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.constData());
        // The row's length picks the helper: four bytes for SwapLong, otherwise SwapWord.
        const qint64 actual = bytes.size() == 4 ? qint64(SwapLong(p)) : qint64(SwapWord(p));
        QCOMPARE(actual, expected);
    }

    void textToIntOrMinusOne_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("digits") << QByteArray("00123") << 123;
        QTest::newRow("trailing NULs") << QByteArray("123\0\0", 5) << 123;
        // Reading stops at the first NUL, so the "23" after it is never looked at.
        QTest::newRow("NUL ends the text") << QByteArray("1\0x23", 5) << 1;
        QTest::newRow("leading blanks") << QByteArray("  42") << 42;
        // Blanks are skipped in front only; one after the digits makes the whole text invalid.
        QTest::newRow("trailing blank") << QByteArray("123  ") << -1;
        QTest::newRow("all NUL") << QByteArray(5, '\0') << -1;
        QTest::newRow("empty") << QByteArray() << -1;
        QTest::newRow("blanks alone") << QByteArray("   ") << -1;
        QTest::newRow("sign alone") << QByteArray("-") << -1;
        // The parsed value -1 equals the failure result, so a code of -1 cannot be told from an
        // invalid one.
        QTest::newRow("minus 1 is the invalid value") << QByteArray("-0001") << -1;
        QTest::newRow("plus") << QByteArray("+17") << 17;
        QTest::newRow("minus") << QByteArray("-17") << -17;
        QTest::newRow("two signs") << QByteArray("--1") << -1;
        QTest::newRow("blank after sign") << QByteArray("- 1") << -1;
        // Hex is marked by "$", "x", "X", "0x" or "0X", and a sign may come before the mark.
        QTest::newRow("dollar hex") << QByteArray("$1F") << 31;
        QTest::newRow("x hex") << QByteArray("x1f") << 31;
        QTest::newRow("X hex") << QByteArray("X10") << 16;
        QTest::newRow("0x hex") << QByteArray("0x10") << 16;
        QTest::newRow("0X hex") << QByteArray("0XfF") << 255;
        QTest::newRow("signed hex") << QByteArray("-$10") << -16;
        QTest::newRow("hex prefix alone") << QByteArray("$") << -1;
        QTest::newRow("0x alone") << QByteArray("0x") << -1;
        QTest::newRow("hex digit in decimal") << QByteArray("12A") << -1;
        // Values must fit a signed 32-bit int in decimal and in hex; anything beyond, such as
        // 2147483648 or $80000000, is refused rather than wrapped.
        QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
        QTest::newRow("one too large") << QByteArray("2147483648") << -1;
        QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483647 - 1);
        QTest::newRow("one too small") << QByteArray("-2147483649") << -1;
        QTest::newRow("hex largest") << QByteArray("$7FFFFFFF") << 2147483647;
        QTest::newRow("hex too large") << QByteArray("$80000000") << -1;
        // Leading zeros add no magnitude, so twenty of them before 7 do not count as an overflow.
        QTest::newRow("many leading zeros") << QByteArray("000000000000000000007") << 7;
        QTest::newRow("huge") << QByteArray("99999999999999999999999") << -1;
        QTest::newRow("high byte") << QByteArray("1\xB2") << -1;
    }
    void textToIntOrMinusOne()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, expected);
        QCOMPARE(TextToIntOrMinusOne(QByteArrayView(text)), expected);
        // The text form reads the same.
        QCOMPARE(TextToIntOrMinusOne(QStringView(QString::fromLatin1(text))), expected);
    }

    void fixedText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded with NUL") << QByteArray("AB12345\0\0\0\0\0\0\0\0\0", 16) << "AB12345";
        QTest::newRow("trimmed") << QByteArray("  MX 2600 \t     ") << "MX 2600";
        // Whatever follows the first NUL is dropped, even printable text such as "DEF".
        QTest::newRow("cut at first NUL") << QByteArray("ABC\0DEF\0\0\0\0\0\0\0\0\0", 16) << "ABC";
        // Control bytes at either end are trimmed like blanks.
        QTest::newRow("control characters trimmed") << QByteArray("\x01\x02X\x1f            ") << "X";
        QTest::newRow("full width") << QByteArray("0123456789ABCDEF") << "0123456789ABCDEF";
        // Bytes are read as Latin-1, so F6 gives "ö".
        QTest::newRow("latin-1") << QByteArray("K\xF6ln            ") << QString::fromUtf8("Köln");
    }
    void fixedText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(FixedText16(reinterpret_cast<const std::uint8_t *>(bytes.constData())), expected);
    }

    // Account names: trimmed first (NULs count as blanks), then cut at a NUL inside.
    void trimmedText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank padded") << QByteArray("  Alice  ") << "Alice";
        QTest::newRow("NULs in front") << QByteArray("\0\0Bob\0\0", 7) << "Bob";
        // Traced: trimming drops the leading 01 and blank and the trailing NUL, leaving "Ann ", a
        // NUL and "Old"; the cut at the inner NUL then keeps "Ann " with its blank.
        QTest::newRow("NUL inside") << QByteArray("\x01 Ann \0Old\0", 10) << "Ann ";
        QTest::newRow("only NULs") << QByteArray(8, '\0') << "";
        // The byte FF is kept and read as Latin-1, while the trailing blank is trimmed.
        QTest::newRow("8-bit byte kept") << QByteArray("\xFFname ") << QString::fromLatin1("\xFFname");
    }
    void trimmedText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(TrimmedText(bytes), expected);
    }

    void starToDollar()
    {
        QCOMPARE(StarToDollar(QStringLiteral("*AB*12")), QStringLiteral("$AB$12"));
        QCOMPARE(StarToDollar(QString()), QString());
    }

    void readingDate_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QDateTime>("expected");
        auto dt = [](int y, int mo, int d, int h, int mi, int s) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
        };
        QTest::newRow("example") << QByteArray::fromHex("090307140509") << true << dt(2009, 3, 7, 14, 5, 9);
        // The two-digit year is windowed: 61 and above fall in the 1900s, 60 and below in the
        // 2000s.
        QTest::newRow("61 is 1961") << QByteArray::fromHex("610101000000") << true << dt(1961, 1, 1, 0, 0, 0);
        QTest::newRow("60 is 2060") << QByteArray::fromHex("601231235959") << true << dt(2060, 12, 31, 23, 59, 59);
        // 2000 is a leap year, so 29 February is accepted here but refused for year 09 below.
        QTest::newRow("00 is 2000") << QByteArray::fromHex("000229000000") << true << dt(2000, 2, 29, 0, 0, 0);
        // A5 decodes to 105, which lies outside 0 to 99 and is used as the year 105 as it stands.
        QTest::newRow("not packed year stays")
            << QByteArray::fromHex("a50615120000") << true << dt(105, 6, 15, 12, 0, 0);
        QTest::newRow("month 13") << QByteArray::fromHex("091307000000") << false << QDateTime();
        QTest::newRow("month 0") << QByteArray::fromHex("090007000000") << false << QDateTime();
        QTest::newRow("29 Feb of a common year") << QByteArray::fromHex("090229000000") << false << QDateTime();
        QTest::newRow("day 0") << QByteArray::fromHex("090300000000") << false << QDateTime();
        QTest::newRow("hour 24") << QByteArray::fromHex("090307240000") << false << QDateTime();
        QTest::newRow("minute 60") << QByteArray::fromHex("090307006000") << false << QDateTime();
        QTest::newRow("second 60") << QByteArray::fromHex("090307000060") << false << QDateTime();
        // All zero has month 0 and day 0, and all ones decodes every field to 165; both throw.
        QTest::newRow("all zero") << QByteArray(6, '\0') << false << QDateTime();
        QTest::newRow("all ones") << QByteArray(6, '\xFF') << false << QDateTime();
    }
    void readingDate()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(QDateTime, expected);
        const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.constData());
        if (!valid) {
            // An invalid date throws ReadingDateError instead of returning a date marked unknown.
            QVERIFY_THROWS_EXCEPTION(ReadingDateError, ReadingDate::fromPackedBytes(p));
            return;
        }
        const ReadingDate d = ReadingDate::fromPackedBytes(p);
        QVERIFY(d.known);
        // Dates come back in UTC.
        QCOMPARE(d.dateTime(), expected);
    }

    void copyNames()
    {
        const auto *p = reinterpret_cast<const std::uint8_t *>("\x09\x03\x07\x14\x05\x09");
        // A copy is named by serial, the date as year-month-day-hour-minute-second, and the
        // report's extension.
        QCOMPARE(MeterDecoder::copyName(QStringLiteral("AB12345"), ReadingDate::fromPackedBytes(p), ReportType::R01),
                 QStringLiteral("AB12345-2009-03-07-14-05-09.R01"));
        // Before any date every part is 0 and the year is right-aligned in four places.
        QCOMPARE(MeterDecoder::copyName(QStringLiteral("X1"), ReadingDate(), ReportType::R06),
                 QStringLiteral("X1-   0-00-00-00-00-00.R06"));
        // The year 105 is right-aligned in four places as " 105", and an empty serial still leaves
        // the leading "-".
        const auto *y105 = reinterpret_cast<const std::uint8_t *>("\xA5\x01\x02\x03\x04\x05");
        QCOMPARE(MeterDecoder::copyName(QString(), ReadingDate::fromPackedBytes(y105), ReportType::R08),
                 QStringLiteral("- 105-01-02-03-04-05.R08"));
    }
};

QTEST_GUILESS_MAIN(tst_MeterBytes)
#include "tst_meterbytes.moc"

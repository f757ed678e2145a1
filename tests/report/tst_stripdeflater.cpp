// The TIFF's strip compression checked by zlib, which wrote none of it: the checksum against
// zlib's own, and every strip inflated back to its bytes.

#include "report/export/Adler32.h"
#include "report/export/StripDeflater.h"

#include <QRandomGenerator>
#include <QTest>

#include <zlib.h>

using namespace quelt::report;

namespace {

enum class Fill {
    White,
    Noise,
    Stripes
};

// The same fill and length always give the same bytes, because the generator is seeded with the
// length. Stripes leaves 0xFF everywhere except every third run of 97 bytes, which gets i % 7 *
// 30: for example i = 5 gets 150, while bytes 97 to 290 stay 0xFF.
QByteArray bytesOf(Fill fill, qsizetype length)
{
    QByteArray bytes(length, '\xFF');
    QRandomGenerator random(length);
    for (qsizetype i = 0; i < length; ++i) {
        if (fill == Fill::Noise)
            bytes[i] = char(random.bounded(256));
        else if (fill == Fill::Stripes && (i / 97) % 3 == 0)
            bytes[i] = char(i % 7 * 30);
    }
    return bytes;
}

// zlib's own Adler-32 over the same bytes, the reference that both implementations are compared
// with.
quint32 zlibAdler(quint32 adler, const QByteArray &bytes)
{
    return quint32(adler32_z(adler, reinterpret_cast<const Bytef *>(bytes.constData()), size_t(bytes.size())));
}

} // namespace

class tst_StripDeflater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Lengths around the 32-byte blocks and the reduction interval, all-0xFF bytes (the largest
    // sums), and a start at the largest sums a checksum can hold.
    void checksumIsZlibs_data()
    {
        QTest::addColumn<int>("fill");
        QTest::addColumn<int>("length");
        QTest::addColumn<quint32>("start");
        // 65520 is the largest value each 16-bit half can reach, since both sums are kept below
        // 65521.
        const quint32 largest = (65520u << 16) | 65520u;
        for (int length : {0, 1, 31, 32, 33, 5551, 5552, 5553, 5584, 3 * 5552 + 17, 1 << 20}) {
            QTest::addRow("white %d", length) << int(Fill::White) << length << 1u;
            QTest::addRow("white %d from the largest", length) << int(Fill::White) << length << largest;
            // Reducing the constant below 65521 keeps it a valid start: its high half is 0 and its
            // low half is under 65521.
            QTest::addRow("noise %d", length) << int(Fill::Noise) << length << 0x12345678u % 65521u;
        }
    }

    void checksumIsZlibs()
    {
        QFETCH(int, fill);
        QFETCH(int, length);
        QFETCH(quint32, start);
        const QByteArray bytes = bytesOf(Fill(fill), length);
        QCOMPARE(adler32(start, bytes), zlibAdler(start, bytes));
        QCOMPARE(adler32Portable(start, bytes), zlibAdler(start, bytes));
        // Unaligned, and continued across a cut.
        const QByteArrayView tail = QByteArrayView(bytes).sliced(qMin<qsizetype>(length, 3));
        QCOMPARE(adler32(adler32(start, QByteArrayView(bytes).first(length - tail.size())), tail),
                 zlibAdler(start, bytes));
    }

    void stripsInflateToTheirBytes_data()
    {
        QTest::addColumn<int>("fill");
        QTest::addColumn<int>("length");
        QTest::newRow("one byte") << int(Fill::White) << 1;
        QTest::newRow("white page strip") << int(Fill::White) << 74 * 7017;
        QTest::newRow("stripes") << int(Fill::Stripes) << 300001;
        QTest::newRow("noise (stored)") << int(Fill::Noise) << 200003;
    }

    void stripsInflateToTheirBytes()
    {
        QFETCH(int, fill);
        QFETCH(int, length);
        const QByteArray bytes = bytesOf(Fill(fill), length);
        StripDeflater deflater;
        for (int round = 0; round < 2; ++round) { // the deflater is used again for each strip
            const QByteArrayView packed = deflater.compress(bytes);
            QVERIFY(!packed.isEmpty());
            QByteArray back(length, Qt::Uninitialized);
            // backLength goes in as the buffer's capacity and comes out as the inflated size,
            // which must equal the input length exactly.
            uLongf backLength = uLongf(length);
            // uncompress reads the zlib format, with its header and Adler-32 trailer, so this also
            // checks the deflater's framing and checksum.
            QCOMPARE(uncompress(reinterpret_cast<Bytef *>(back.data()), &backLength,
                                reinterpret_cast<const Bytef *>(packed.data()), uLong(packed.size())),
                     Z_OK);
            QCOMPARE(qsizetype(backLength), qsizetype(length));
            QVERIFY(back == bytes);
        }
    }
};

QTEST_GUILESS_MAIN(tst_StripDeflater)
#include "tst_stripdeflater.moc"

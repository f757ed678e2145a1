// Text files read line by line: the three line ends, a CR LF split between two blocks.
#include "core/common/LineReader.h"

#include <QBuffer>
#include <QTest>

using quelt::LineReader;

class tst_LineReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArrayList>("lines");
        // 65535 bytes: with 64 KiB blocks, an appended "\r\n" puts the CR as the last byte of the
        // first block and the LF first in the next, and the pair must still count as one end.
        const QByteArray block(64 * 1024 - 1, 'x'); // a CR as the last byte of the first block
        QTest::newRow("empty file") << QByteArray() << QByteArrayList{};
        QTest::newRow("no end on the last line") << QByteArray("a") << QByteArrayList{"a"};
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QByteArrayList{"a", "b"};
        QTest::newRow("LF") << QByteArray("a\nb") << QByteArrayList{"a", "b"};
        QTest::newRow("CR") << QByteArray("a\rb\r") << QByteArrayList{"a", "b"};
        // LF followed by CR is not one pair: it ends a line and then an empty one.
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QByteArrayList{"a", "", "b"};
        // CR LF, then LF, then CR: three empty lines.
        QTest::newRow("empty lines") << QByteArray("\r\n\n\r") << QByteArrayList{"", "", ""};
        QTest::newRow("NUL kept") << QByteArray("a\0b\n", 4) << QByteArrayList{QByteArray("a\0b", 3)};
        QTest::newRow("CR LF across blocks") << block + "\r\ny" << QByteArrayList{block, "y"};
        // The CR is the last byte of both the block and the file; no empty line follows it.
        QTest::newRow("CR at the end of a block and the file") << block + "\r" << QByteArrayList{block};
        // A line of 131070 bytes crosses block boundaries and is still returned whole.
        QTest::newRow("line longer than a block") << block + block + "\nz" << QByteArrayList{block + block, "z"};
    }
    void lines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArrayList, lines);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        LineReader reader(buffer);
        QByteArrayList read;
        QByteArray line;
        while (reader.next(line)) {
            read << line;
            // lineNumber() counts the lines returned so far, so it is 1 after the first line.
            QCOMPARE(reader.lineNumber(), read.size());
        }
        QCOMPARE(read, lines);
        // After the end, next keeps returning false.
        QVERIFY(!reader.next(line));
    }
};

QTEST_GUILESS_MAIN(tst_LineReader)
#include "tst_linereader.moc"

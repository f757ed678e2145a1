// The fuzz target's inputs in every build: the seed corpus, and hostile files of every size
// under the control bytes that matter. Nothing may crash or break the target's invariants.

#include "core/meter/fuzz/MeterFuzzInput.h"
#include "support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

class tst_MeterFuzzCorpus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void seedCorpus()
    {
        const QDir corpus(quelt::test::sourceDir() + QStringLiteral("/tests/core/meter/corpus"));
        const QStringList seeds = corpus.entryList(QDir::Files);
        QVERIFY(seeds.size() >= 10);
        for (const QString &name : seeds) {
            QFile f(corpus.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            quelt::meter::runMeterFuzzInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                            std::size_t(bytes.size()));
        }
    }

    void hostileFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QRandomGenerator random(4711);
        QByteArray noise(191100, '\0');
        for (char &c : noise)
            c = char(random.bounded(256));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray(1, '\x12');
        QTest::newRow("header only, all ones") << QByteArray(60, '\xFF');
        QTest::newRow("all ones, longer than any layout") << QByteArray(191100, '\xFF');
        QTest::newRow("all zero, longer than any layout") << QByteArray(191100, '\0');
        QTest::newRow("digits everywhere") << QByteArray(191100, '7');
        QTest::newRow("noise") << noise;
        QTest::newRow("noise cut at a record") << noise.left(2518 + 377);
    }
    void hostileFiles()
    {
        QFETCH(QByteArray, file);
        // Every report (and all at once), plain, with a known date and matching serial number,
        // with unwritable copies, and with a refused row.
        for (int selector = 0; selector < 8; ++selector) {
            for (int flags : {0x00, 0x18, 0x38, 0x58}) {
                const QByteArray input = QByteArray(1, char(selector | flags)) + file;
                quelt::meter::runMeterFuzzInput(reinterpret_cast<const std::uint8_t *>(input.constData()),
                                                std::size_t(input.size()));
            }
        }
    }
};

QTEST_GUILESS_MAIN(tst_MeterFuzzCorpus)
#include "tst_meterfuzzcorpus.moc"

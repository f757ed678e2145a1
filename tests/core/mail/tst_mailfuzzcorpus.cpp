// The fuzz target's inputs in every build: the seed corpus under every control byte, whole and
// cut short. Nothing may crash or break the target's invariants.

#include "core/mail/fuzz/MailFuzzInput.h"
#include "support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QTest>

class tst_MailFuzzCorpus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void seedsUnderEveryControlByte()
    {
        const QDir corpus(quelt::test::sourceDir() + QStringLiteral("/tests/core/mail/corpus"));
        const QStringList seeds = corpus.entryList(QDir::Files);
        QVERIFY(seeds.size() >= 8);
        for (const QString &name : seeds) {
            QFile f(corpus.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray seed = f.readAll();
            for (int control = 0; control < 16; ++control) {
                for (const qsizetype cut : {seed.size(), seed.size() * 2 / 3, seed.size() / 3, qsizetype(7)}) {
                    const QByteArray input = QByteArray(1, char(control)) + seed.mid(1, cut);
                    quelt::mail::runMailFuzzInput(reinterpret_cast<const std::uint8_t *>(input.constData()),
                                                  std::size_t(input.size()));
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(tst_MailFuzzCorpus)
#include "tst_mailfuzzcorpus.moc"

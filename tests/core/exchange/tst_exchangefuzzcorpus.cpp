// The fuzz targets' inputs in every build: the seed corpora of the export-set, alias-file and
// language-file readers, and a few hostile inputs. Nothing may crash or break an invariant.

#include "core/exchange/fuzz/ExchangeFuzzInput.h"
#include "support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace quelt::exchange;

namespace {

using Reader = void (*)(const std::uint8_t *, std::size_t);
// The reader column in seeds_data indexes this array: 0 is the export-set reader, 1 the alias
// reader and 2 the language-file reader. The order must stay in step with those rows.
const Reader Readers[] = {&runExportSetFuzzInput, &runAliasFuzzInput, &runLanguageFileFuzzInput};

void run(Reader reader, const QByteArray &bytes)
{
    // Hands over the QByteArray's own bytes as the unsigned pointer and length the fuzz entry
    // points take.
    reader(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
}

} // namespace

class tst_ExchangeFuzzCorpus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void seeds_data()
    {
        QTest::addColumn<QString>("corpus");
        QTest::addColumn<int>("reader"); // in Readers
        QTest::newRow("export sets") << "exportset" << 0;
        QTest::newRow("alias files") << "alias" << 1;
        QTest::newRow("language files") << "langfile" << 2;
    }
    void seeds()
    {
        QFETCH(QString, corpus);
        QFETCH(int, reader);
        // Each reader's seed corpus is a folder under tests/core/exchange/corpus in the source
        // tree.
        const QDir dir(quelt::test::sourceDir() + QStringLiteral("/tests/core/exchange/corpus/") + corpus);
        const QStringList seeds = dir.entryList(QDir::Files);
        // Requiring at least two seeds keeps an empty or misnamed corpus folder from passing with
        // nothing run.
        QVERIFY(seeds.size() >= 2);
        for (const QString &name : seeds) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            run(Readers[reader], f.readAll());
        }
        // Every reader also gets these inputs: empty, a lone CR, a UTF-8 mark alone, 70000 CRs,
        // 70000 bytes ending in NUL, and the set-file keywords with no names. Each must return
        // without crashing.
        for (const QByteArray &hostile :
             {QByteArray(), QByteArray("\r"), QByteArray("\xEF\xBB\xBF"), QByteArray(70000, '\r'),
              QByteArray(70000, 'x') + '\0', QByteArray("SELECT ,,,\nFROM\nWHERE =\nORDER BY")})
            run(Readers[reader], hostile);
    }
};

QTEST_GUILESS_MAIN(tst_ExchangeFuzzCorpus)
#include "tst_exchangefuzzcorpus.moc"

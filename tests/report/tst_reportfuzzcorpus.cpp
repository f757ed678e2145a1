// The report fuzz targets' seeds in every build: the built-in templates and the fixtures through
// the template reader, the expression seeds through the expression language. Nothing may crash
// or break the targets' invariants.

#include "report/engine/fuzz/ReportFuzzInput.h"
#include "support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QTest>

class tst_ReportFuzzCorpus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void seeds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isTemplate");
        const QString root = quelt::test::sourceDir();
        for (const QString &folder : {QStringLiteral("/tests/report/fixtures"), QStringLiteral("/src/quelt/reports")}) {
            for (const QFileInfo &file : QDir(root + folder).entryInfoList({QStringLiteral("*.fr3")}, QDir::Files))
                QTest::newRow(qPrintable(file.fileName())) << file.filePath() << true;
        }
        for (const QFileInfo &file :
             QDir(root + QStringLiteral("/tests/report/expression-corpus")).entryInfoList(QDir::Files))
            QTest::newRow(qPrintable(file.fileName())) << file.filePath() << false;
    }
    void seeds()
    {
        QFETCH(QString, path);
        QFETCH(bool, isTemplate);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.constData());
        if (isTemplate)
            quelt::report::runTemplateFuzzInput(data, std::size_t(bytes.size()));
        else
            quelt::report::runExpressionFuzzInput(data, std::size_t(bytes.size()));
    }
};

QTEST_GUILESS_MAIN(tst_ReportFuzzCorpus)
#include "tst_reportfuzzcorpus.moc"

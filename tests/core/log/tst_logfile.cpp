/*
 * Checks that LogFile writes each message as a whole line ended by CRLF, throws std::runtime_error
 * when the log's folder does not exist, and that oneLine turns line breaks and tabs into spaces.
 */
#include "core/log/LogFile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quelt;

class tst_LogFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void appendsWholeLinesWithCrLf()
    {
        QTemporaryDir dir;
        LogFile log(dir.filePath(QStringLiteral("EmailLog.log")));
        log.ensureExists();
        log.logMessage(QStringLiteral("first"));
        log.logMessage(QStringLiteral("second"));
        QFile f(log.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("first\r\nsecond\r\n"));
    }

    void missingFolderFails()
    {
        QTemporaryDir dir;
        // The "Log" folder is never created inside the temporary directory, so both writing and
        // ensureExists must throw.
        LogFile log(dir.filePath(QStringLiteral("Log/EmailLog.log")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, log.logMessage(QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, log.ensureExists());
    }

    void outsideTextStaysOnOneLine()
    {
        // Each of CR, LF and tab becomes one space, so the CRLF after "Meter" leaves two spaces.
        QCOMPARE(LogFile::oneLine(QStringLiteral("Meter\r\n01-01-2020, FROM: x\tend")),
                 QStringLiteral("Meter  01-01-2020, FROM: x end"));
    }
};

QTEST_GUILESS_MAIN(tst_LogFile)
#include "tst_logfile.moc"

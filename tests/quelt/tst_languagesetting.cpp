/*
 * Tests LanguageSetting::read against the machine settings file that each QueltTestEnvironment
 * provides, reading the Quelt/Language key back with IniFile after each call. The rows show that
 * values from 0 to 42 are returned as stored. Anything else reads as 0 and stays stored unchanged,
 * and a missing key or file is written as "0".
 */
#include "QueltTestEnvironment.h"

#include "quelt/LanguageSetting.h"
#include "core/settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace quelt;
using namespace quelt::test;

class tst_LanguageSetting : public QObject
{
    Q_OBJECT

private:
    static QString storedValue(const QueltTestEnvironment &env)
    {
        const auto ini = IniFile::load(env.machineSettingsPath());
        // "<absent>" tells a missing key or unreadable file apart from an empty value.
        if (!ini || !ini->contains(QStringLiteral("Quelt"), QStringLiteral("Language")))
            return QStringLiteral("<absent>");
        return ini->value(QStringLiteral("Quelt"), QStringLiteral("Language"));
    }

private Q_SLOTS:
    void freshInstallationCreatesTheKeyWithLanguageZero()
    {
        QueltTestEnvironment env;
        QVERIFY(!QFile::exists(env.machineSettingsPath()));
        QCOMPARE(LanguageSetting::read(), 0);
        QCOMPARE(storedValue(env), QStringLiteral("0"));
    }

    void storedValues_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("storedAfterwards");
        QTest::newRow("no value") << QByteArray("Other=1\r\n") << 0 << QStringLiteral("0");
        QTest::newRow("0") << QByteArray("Language=0\r\n") << 0 << QStringLiteral("0");
        QTest::newRow("7") << QByteArray("Language=7\r\n") << 7 << QStringLiteral("7");
        QTest::newRow("42 stays") << QByteArray("Language=42\r\n") << 42 << QStringLiteral("42");
        // 43 is just past the accepted range, so read gives 0 while the stored 43 stays.
        QTest::newRow("43 gives 0") << QByteArray("Language=43\r\n") << 0 << QStringLiteral("43");
        QTest::newRow("-1 gives 0") << QByteArray("Language=-1\r\n") << 0 << QStringLiteral("-1");
        // A value of another kind is a failed read: 0, and the value is left as it is.
        QTest::newRow("text gives 0") << QByteArray("Language=French\r\n") << 0 << QStringLiteral("French");
        // An empty value reads back as an empty QString, not as "<absent>".
        QTest::newRow("empty gives 0") << QByteArray("Language=\r\n") << 0 << QString();
    }

    void storedValues()
    {
        QFETCH(QByteArray, lines);
        QFETCH(int, language);
        QFETCH(QString, storedAfterwards);
        QueltTestEnvironment env;
        env.writeMachineSettings(lines);
        QCOMPARE(LanguageSetting::read(), language);
        QCOMPARE(storedValue(env), storedAfterwards);
    }

    void storeThatCannotBeMadeGivesZero()
    {
        QueltTestEnvironment env;
        // The store's folder is a file: the key can neither be created nor opened.
        QFile blocker(QFileInfo(env.machineSettingsPath()).absolutePath());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(LanguageSetting::read(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_LanguageSetting)
#include "tst_languagesetting.moc"

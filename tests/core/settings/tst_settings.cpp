/*
 * Qt Test cases for the settings layer: reading and saving INI text, the database connection
 * settings read from QueltDB.ini in a folder, the machine settings store, the code page choice,
 * the ODBC data source list and the program folder path. Each data-driven slot has a _data
 * function that fills rows and a body that fetches the columns and compares. The machine store
 * tests point QUELT_MACHINE_SETTINGS at a file in a temporary folder before MachineSettings::open
 * and unset it at the end, so no slot sees another's file. The code page test resets the current
 * page to windows-1252 before it returns, because that page is shared by every later slot.
 */
#include "core/common/LegacyCodePage.h"
#include "core/settings/AppPath.h"
#include "core/settings/CodePageSetting.h"
#include "core/settings/IniFile.h"
#include "core/settings/MachineSettings.h"
#include "core/settings/OdbcDataSources.h"
#include "core/settings/QueltDbSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quelt;

class tst_Settings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void iniValues_data();
    void iniValues();
    void iniWriteRoundTrip();
    void queltDbDefaults();
    void queltDbFromFile_data();
    void queltDbFromFile();
    void serverPort_data();
    void serverPort();
    void machineSettingsOpenWithoutCreating();
    void machineSettingsValues();
    void machineSettingsWriteFailure();
    void codePageSetting();
    void odbcDataSources();
    void appPath();
};

// Each row gives raw file bytes, a section and key to look up, and the text IniFile::value must
// return; "<default>" marks rows where the lookup must miss and return the default that iniValues
// passes.
void tst_Settings::iniValues_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // CR LF line ends, as in files written on Windows; the first three rows share this text.
    const QByteArray basic = "[QueltDatabase]\r\nServerName=MYPC\\SQLExpress\r\nDatabaseName=NORV_Quelt\r\n";
    QTest::newRow("backslash stays literal") << basic << "QueltDatabase"
                                             << "ServerName"
                                             << "MYPC\\SQLExpress";
    QTest::newRow("section without case") << basic << "QUELTDATABASE"
                                          << "DatabaseName"
                                          << "NORV_Quelt";
    QTest::newRow("key without case") << basic << "QueltDatabase"
                                      << "servername"
                                      << "MYPC\\SQLExpress";
    // Only the first '=' splits key from value, so the later ones stay in the value.
    QTest::newRow("value after first equals") << QByteArray("[s]\nPassword=a=b==c\n") << "s"
                                              << "Password"
                                              << "a=b==c";
    QTest::newRow("commas do not split") << QByteArray("[s]\nk=one, two,three\n") << "s"
                                         << "k"
                                         << "one, two,three";
    // Blanks are trimmed from the section name, the key and both ends of the value, but the blank
    // inside "v w" stays.
    QTest::newRow("blanks around key and value") << QByteArray("[ s ]\n  k  =  v w  \n") << "s"
                                                 << "k"
                                                 << "v w";
    // A line starting with ';' is skipped, so only k=real is read.
    QTest::newRow("semicolon comment line") << QByteArray("[s]\n;k=commented\nk=real\n") << "s"
                                            << "k"
                                            << "real";
    // Keys match without case, so K=second repeats k, and the earlier value is the one returned.
    QTest::newRow("first occurrence wins") << QByteArray("[s]\nk=first\nK=second\n") << "s"
                                           << "k"
                                           << "first";
    // [S] reopens section s without case, so c is found in s although [t] comes between.
    QTest::newRow("repeated section merges") << QByteArray("[s]\na=1\n[t]\nb=2\n[S]\nc=3\n") << "s"
                                             << "c"
                                             << "3";
    // The three-byte UTF-8 byte order mark before the first section is skipped and does not become
    // part of the section name.
    QTest::newRow("utf-8 byte order mark") << QByteArray("\xEF\xBB\xBF[s]\nk=v\n") << "s"
                                           << "k"
                                           << "v";
    // The expected text shows byte 0xFC read as ü and 0x80 as the euro sign, as windows-1252 maps
    // them.
    QTest::newRow("8-bit file") << QByteArray("[s]\nk=M\xFCnchen \x80\n") << "s"
                                << "k" << QString::fromUtf8("München €");
    // An empty value is found as empty, not as missing, so the default is not returned.
    QTest::newRow("empty value") << QByteArray("[s]\nk=\n") << "s"
                                 << "k"
                                 << "";
    // One enclosing pair of double quotes is removed, but backslash sequences inside are not
    // interpreted: \t stays two characters.
    QTest::newRow("double quotes dropped, escapes stay") << QByteArray("[s]\nk=\"a\\tb\"\n") << "s"
                                                         << "k"
                                                         << "a\\tb";
    // Inside quotes the semicolon is kept as part of the value.
    QTest::newRow("quoted password") << QByteArray("[s]\nPassword=\"a;b\"\n") << "s"
                                     << "Password"
                                     << "a;b";
    // Trimming comes before quote removal: " 'x y' " trims to 'x y', then the single quotes go.
    QTest::newRow("single quotes dropped") << QByteArray("[s]\nk= 'x y' \n") << "s"
                                           << "k"
                                           << "x y";
    // Only the outermost pair is stripped: ""v"" becomes "v".
    QTest::newRow("one pair only") << QByteArray("[s]\nk=\"\"v\"\"\n") << "s"
                                   << "k"
                                   << "\"v\"";
    QTest::newRow("inner quote stays") << QByteArray("[s]\nk=\"a\"b\"\n") << "s"
                                       << "k"
                                       << "a\"b";
    // A double quote at one end and a single quote at the other are no pair, so both stay.
    QTest::newRow("quotes that do not match stay") << QByteArray("[s]\nk=\"v'\n") << "s"
                                                   << "k"
                                                   << "\"v'";
    // A lone quote is both first and last character, yet it is not taken as a pair.
    QTest::newRow("a lone quote stays") << QByteArray("[s]\nk=\"\n") << "s"
                                        << "k"
                                        << "\"";
    // Two single quotes give an empty value, not the default.
    QTest::newRow("empty quotes") << QByteArray("[s]\nk=''\n") << "s"
                                  << "k"
                                  << "";
    // A key under another section, or before any section header, is not in section s, so the
    // lookup misses.
    QTest::newRow("key in other section") << QByteArray("[t]\nk=v\n") << "s"
                                          << "k"
                                          << "<default>";
    QTest::newRow("key before any section") << QByteArray("k=v\n[s]\n") << "s"
                                            << "k"
                                            << "<default>";
}

void tst_Settings::iniValues()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // parse works on bytes in memory, so no file is involved here.
    const IniFile ini = IniFile::parse(text);
    QCOMPARE(ini.value(section, key, QStringLiteral("<default>")), expected);
}

// Section and key names spelled in other cases must land on the same entries, and a value with a
// backslash, '=' and ',' must survive save and load unchanged.
void tst_Settings::iniWriteRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.ini"));
    IniFile ini;
    ini.setValue(QStringLiteral("Quelt"), QStringLiteral("Language"), QStringLiteral("3"));
    ini.setValue(QStringLiteral("quelt"), QStringLiteral("OperatingMode"), QStringLiteral("A\\B=C,D"));
    // Same section and key as the first call in other case; reading back 4 shows this call
    // replaced the earlier value instead of adding a second entry.
    ini.setValue(QStringLiteral("QUELT"), QStringLiteral("language"), QStringLiteral("4"));
    QVERIFY(ini.save(path));
    const auto back = IniFile::load(path);
    QVERIFY(back);
    QCOMPARE(back->value(QStringLiteral("Quelt"), QStringLiteral("Language")), QStringLiteral("4"));
    QCOMPARE(back->value(QStringLiteral("Quelt"), QStringLiteral("OperatingMode")), QStringLiteral("A\\B=C,D"));
    // load gives an empty result for a file that does not exist.
    QVERIFY(!IniFile::load(dir.filePath(QStringLiteral("missing.ini"))));
}

// The temporary folder holds no QueltDB.ini, so every field takes its default; the server default
// is the given computer name followed by \SQLExpress.
void tst_Settings::queltDbDefaults()
{
    QTemporaryDir dir;
    const QueltDbSettings s = QueltDbSettings::readFromFolder(dir.path(), QStringLiteral("MYPC"));
    QCOMPARE(s.serverName, QStringLiteral("MYPC\\SQLExpress"));
    QCOMPARE(s.databaseName, QStringLiteral("NORV_Quelt"));
    QVERIFY(s.userName.isEmpty());
    QVERIFY(s.usesIntegratedAuthentication());
    // Starting from Sqlite makes the compare prove that engine() wrote SqlServer through the
    // pointer.
    DbEngine engine = DbEngine::Sqlite;
    QVERIFY(s.engine(&engine));
    QCOMPARE(engine, DbEngine::SqlServer);
}

// Rows of QueltDB.ini content with the fields expected after reading; defaults are built from the
// computer name "MYPC".
void tst_Settings::queltDbFromFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("integrated");

    QTest::newRow("all keys") << QByteArray("[QueltDatabase]\r\nServerName=SRV\\INST\r\nDatabaseName=Billing\r\n"
                                            "UserName=sa\r\nPassword=pw;x\r\n")
                              << "SQLServer"
                              << "SRV\\INST"
                              << "Billing"
                              << "sa" << false;
    QTest::newRow("missing keys take defaults")
        << QByteArray("[QueltDatabase]\r\nDatabaseName=Other\r\n") << "SQLServer"
        << "MYPC\\SQLExpress"
        << "Other"
        << "" << true;
    // Integrated authentication follows the user name: an empty UserName gives true even when a
    // password is set.
    QTest::newRow("password without user: integrated")
        << QByteArray("[QueltDatabase]\r\nUserName=\r\nPassword=secret\r\n") << "SQLServer"
        << "MYPC\\SQLExpress"
        << "NORV_Quelt"
        << "" << true;
    // Section and key names match without case, while the driver value keeps its own spelling.
    QTest::newRow("driver key without case")
        << QByteArray("[queltdatabase]\r\ndriver=sqlite\r\ndatabasename=q.db\r\n") << "sqlite"
        << "MYPC\\SQLExpress"
        << "q.db"
        << "" << true;
    // Keys outside [QueltDatabase] are ignored, so every field keeps its default.
    QTest::newRow("other section ignored") << QByteArray("[Other]\r\nDatabaseName=X\r\n") << "SQLServer"
                                           << "MYPC\\SQLExpress"
                                           << "NORV_Quelt"
                                           << "" << true;
}

void tst_Settings::queltDbFromFile()
{
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("QueltDB.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // The file must be named QueltDB.ini inside the folder passed here.
    const QueltDbSettings s = QueltDbSettings::readFromFolder(dir.path(), QStringLiteral("MYPC"));
    QTEST(s.driver, "driver");
    QTEST(s.serverName, "server");
    QTEST(s.databaseName, "database");
    QTEST(s.userName, "user");
    QTEST(s.usesIntegratedAuthentication(), "integrated");
    // Every row's driver must be known; nullptr asks only whether it is, without writing an
    // engine.
    QVERIFY(s.engine(nullptr));
}

// Rows split a server name into host and port; the driver name matches without case, as
// "postgresql" shows.
void tst_Settings::serverPort_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("known");
    QTest::newRow("host only") << "PostgreSQL"
                               << "db.example"
                               << "db.example" << 0 << true;
    // Either ':' or ',' separates host from port.
    QTest::newRow("host colon port") << "postgresql"
                                     << "127.0.0.1:5433"
                                     << "127.0.0.1" << 5433 << true;
    QTest::newRow("host comma port") << "PostgreSQL"
                                     << "srv,1433"
                                     << "srv" << 1433 << true;
    // A port that is not a number gives 0, but the host is still split off.
    QTest::newRow("bad port") << "PostgreSQL"
                              << "srv:http"
                              << "srv" << 0 << true;
    // Oracle is no known engine, so engine() returns false, while host and port still work.
    QTest::newRow("unknown driver") << "Oracle"
                                    << "srv"
                                    << "srv" << 0 << false;
}

void tst_Settings::serverPort()
{
    QFETCH(QString, driver);
    QFETCH(QString, server);
    // Settings are filled in directly, without any file.
    QueltDbSettings s;
    s.driver = driver;
    s.serverName = server;
    QTEST(s.host(), "host");
    QTEST(s.port(), "port");
    QTEST(s.engine(nullptr), "known");
}

// storePath returns the path named by QUELT_MACHINE_SETTINGS as given; open(false) on a missing
// file fails without creating anything, and open(true) creates the file together with the missing
// etc/quelt folders.
void tst_Settings::machineSettingsOpenWithoutCreating()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("etc/quelt/machine.conf"));
    qputenv("QUELT_MACHINE_SETTINGS", path.toLocal8Bit());
    QCOMPARE(MachineSettings::storePath(), path);

    QVERIFY(!MachineSettings::open(false));
    QVERIFY(!QFile::exists(path)); // opening without creating leaves nothing behind

    auto created = MachineSettings::open(true);
    QVERIFY(created);
    QVERIFY(QFile::exists(path));
    // readInteger returns an empty optional when the store has no such value.
    QVERIFY(!created->readInteger(QStringLiteral("Language"))); // a new key holds no value
    QVERIFY(MachineSettings::open(false));
    qunsetenv("QUELT_MACHINE_SETTINGS");
}

void tst_Settings::machineSettingsValues()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("machine.conf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Language is an integer, OperatingMode holds a backslash and '=', Bad is not a number, and
    // Stored is quoted.
    file.write("[Quelt]\nLanguage=2\nOperatingMode=AbC\\1=x\nBad=twelve\nStored=\"q\"\n");
    file.close();
    qputenv("QUELT_MACHINE_SETTINGS", path.toLocal8Bit());

    auto store = MachineSettings::open(false);
    QVERIFY(store);
    // Key names match without case here too.
    QCOMPARE(store->readInteger(QStringLiteral("language")), std::optional<int>(2));
    QCOMPARE(store->readString(QStringLiteral("OperatingMode")), std::optional<QString>(QStringLiteral("AbC\\1=x")));
    QVERIFY(!store->readInteger(QStringLiteral("Bad"))); // not an integer: a failed read
    QVERIFY(!store->readString(QStringLiteral("Missing")));
    // The store keeps values exactly: quotes are the value's own.
    QCOMPARE(store->readString(QStringLiteral("Stored")), std::optional<QString>(QStringLiteral("\"q\"")));
    QVERIFY(store->writeString(QStringLiteral("OperatingMode"), QStringLiteral("NEW")));
    QVERIFY(store->writeInteger(QStringLiteral("Language"), 4));
    // A value with a line break is refused and leaves the stored value as it was, as the reads
    // below show.
    QVERIFY(!store->writeString(QStringLiteral("OperatingMode"), QStringLiteral("two\nlines")));

    // A fresh handle shows the writes reached the file and left the other keys, such as Bad,
    // unchanged.
    auto again = MachineSettings::open(false);
    QCOMPARE(again->readString(QStringLiteral("OperatingMode")), std::optional<QString>(QStringLiteral("NEW")));
    QCOMPARE(again->readInteger(QStringLiteral("Language")), std::optional<int>(4));
    QCOMPARE(again->readString(QStringLiteral("Bad")), std::optional<QString>(QStringLiteral("twelve")));

    // The key removed after opening: a write never creates it again.
    QVERIFY(QFile::remove(path));
    // With the file gone the write fails instead of creating it again.
    QVERIFY(!again->writeInteger(QStringLiteral("Language"), 1));
    QVERIFY(!QFile::exists(path));
    qunsetenv("QUELT_MACHINE_SETTINGS");
}

// apply reads CodePage from the given store and sets the page in force; it returns an empty string
// on success or a message naming a bad value, and windows-1252 is used when the value is missing
// or unknown or the store is null.
void tst_Settings::codePageSetting()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("machine.conf"));
    qputenv("QUELT_MACHINE_SETTINGS", path.toLocal8Bit());
    auto key = MachineSettings::open(true);
    QVERIFY(key);
    // Decoding the single byte 0x80 tells which page is in force: windows-1252 maps it to the euro
    // sign U+20AC.
    const auto inForce = [] { return LegacyCodePage::current().decode("\x80"); };
    const QString euro(QChar(0x20AC));

    QCOMPARE(CodePageSetting::apply(key.get()), QString()); // no value: windows-1252
    QCOMPARE(inForce(), euro);
    QCOMPARE(CodePageSetting::apply(nullptr), QString()); // no key at all
    QCOMPARE(inForce(), euro);

    QVERIFY(key->writeString(QStringLiteral("CodePage"), QStringLiteral("no-such-page")));
    QVERIFY(CodePageSetting::apply(key.get()).contains(QStringLiteral("no-such-page")));
    QCOMPARE(inForce(), euro);

    // Sites that want every character kept name UTF-8.
    QVERIFY(key->writeString(QStringLiteral("CodePage"), QStringLiteral("UTF-8")));
    QCOMPARE(CodePageSetting::apply(key.get()), QString());
    QVERIFY(LegacyCodePage::current().isUtf8());
    // In UTF-8 the euro sign takes the three bytes E2 82 AC.
    QCOMPARE(LegacyCodePage::current().encode(euro), QByteArray("\xE2\x82\xAC"));

    // ISO-8859-5 may not be available, so this part runs only when named() finds it.
    if (LegacyCodePage::named(QStringLiteral("ISO-8859-5"))) {
        QVERIFY(key->writeString(QStringLiteral("CodePage"), QStringLiteral("ISO-8859-5")));
        QCOMPARE(CodePageSetting::apply(key.get()), QString());
        // In ISO-8859-5 byte 0xB0 is Cyrillic capital A, U+0410.
        QCOMPARE(LegacyCodePage::current().decode("\xB0"), QString(QChar(0x0410)));
        // A name that turns unknown later falls back to windows-1252, not to the page of before.
        QVERIFY(key->writeString(QStringLiteral("CodePage"), QStringLiteral("none")));
        QVERIFY(!CodePageSetting::apply(key.get()).isEmpty());
        QCOMPARE(inForce(), euro);
    }
    // Restores the shared default so later slots see windows-1252.
    LegacyCodePage::setCurrent(QStringLiteral("windows-1252"));
    qunsetenv("QUELT_MACHINE_SETTINGS");
}

void tst_Settings::machineSettingsWriteFailure()
{
    // A file name so long that no temporary file can be made beside it: every write fails, also
    // for root, and the file must stay as it was.
    QTemporaryDir dir;
    // A 250-character name leaves no room for a longer temporary file name beside it.
    const QString path = dir.filePath(QString(250, QLatin1Char('m')));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Quelt]\nLanguage=1\n");
    file.close();
    qputenv("QUELT_MACHINE_SETTINGS", path.toLocal8Bit());
    auto store = MachineSettings::open(false);
    QVERIFY(store);
    QVERIFY(!store->writeInteger(QStringLiteral("Language"), 2));
    // The value read back is still 1 after the failed write.
    QCOMPARE(store->readInteger(QStringLiteral("Language")), std::optional<int>(1));
    qunsetenv("QUELT_MACHINE_SETTINGS");
}

// Points ODBCSYSINI at a temporary folder holding an odbc.ini with two sections and an empty
// odbcinst.ini, then checks the names found; isRegistered matches without case.
void tst_Settings::odbcDataSources()
{
    // unixODBC reads the system data sources from $ODBCSYSINI/odbc.ini.
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("odbc.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[QueltMSSQL]\nDriver=FreeTDS\nServer=127.0.0.1\n\n[Other]\nDriver=FreeTDS\n");
    ini.close();
    QFile inst(dir.filePath(QStringLiteral("odbcinst.ini")));
    QVERIFY(inst.open(QIODevice::WriteOnly));
    inst.close();
    const QByteArray saved = qgetenv("ODBCSYSINI");
    qputenv("ODBCSYSINI", dir.path().toLocal8Bit());
    const QStringList names = OdbcDataSources::systemDataSources();
    QVERIFY2(names.contains(QStringLiteral("QueltMSSQL")), qPrintable(names.join(QLatin1Char(','))));
    QVERIFY(OdbcDataSources::isRegistered(QStringLiteral("queltmssql")));
    QVERIFY(!OdbcDataSources::isRegistered(QStringLiteral("QueltPG")));
    // qgetenv returns a null array when the variable was unset, so this restores unset and empty
    // values alike.
    if (saved.isNull())
        qunsetenv("ODBCSYSINI");
    else
        qputenv("ODBCSYSINI", saved);
}

// set with an empty string goes back to the application folder; get always ends with '/', adding
// one to "/opt/quelt"; sqliteFilePath puts a relative database name under that folder and keeps an
// absolute one as it is.
void tst_Settings::appPath()
{
    AppPath::set(QString());
    QVERIFY(AppPath::get().endsWith(QLatin1Char('/')));
    QCOMPARE(QDir(AppPath::get()).absolutePath(), QDir(QCoreApplication::applicationDirPath()).absolutePath());
    AppPath::set(QStringLiteral("/opt/quelt"));
    QCOMPARE(AppPath::get(), QStringLiteral("/opt/quelt/"));
    QCOMPARE(AppPath::file(QStringLiteral("Log/EmailLog.log")), QStringLiteral("/opt/quelt/Log/EmailLog.log"));
    QueltDbSettings s;
    s.databaseName = QStringLiteral("Quelt.sqlite");
    QCOMPARE(s.sqliteFilePath(AppPath::get()), QStringLiteral("/opt/quelt/Quelt.sqlite"));
    s.databaseName = QStringLiteral("/var/lib/quelt/q.sqlite");
    QCOMPARE(s.sqliteFilePath(AppPath::get()), QStringLiteral("/var/lib/quelt/q.sqlite"));
    AppPath::set(QString());
    QVERIFY(!AppPath::computerName().isEmpty());
}

// The macro creates a QCoreApplication, which applicationDirPath in appPath needs.
QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"

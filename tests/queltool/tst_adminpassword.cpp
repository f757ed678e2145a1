// The administrator password: its stored hash, the start-up read of the language and the password
// (hashed, legacy scrambled, absent, unreadable), the initial password beside the tool, the rules of
// the new-password and serial-number entries, and the password change's store.
#include "core/settings/MachineSettings.h"
#include "queltool/core/AdminPassword.h"
#include "queltool/core/InstallationSettings.h"
#include "queltool/core/LibraryUnscrambler.h"
#include "queltool/core/PasswordHash.h"
#include "queltool/core/PasswordRules.h"
#include "queltool/core/PasswordStore.h"
#include "queltool/core/StartupRead.h"
#include "vtl_utility/vtl_utility.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace quelt;
using namespace quelt::tool;

namespace {

// A few iterations keep the tests quick; the stored count is what verification uses.
constexpr int TestIterations = 1000;

// Produces the legacy scrambled form of a password by running it through Encrypt and reading the
// bytes as Latin-1. The startup read then sees a value it classes as StoredLegacy and decodes with
// libraryUnscramble.
QString scrambled(const char *password)
{
    return QString::fromLatin1(Encrypt(password));
}

// Replaces the whole file with the given bytes. QVERIFY inside a void helper returns only from the
// helper, so a failed open records the failure and the caller carries on.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

} // namespace

class tst_AdminPassword : public QObject
{
    Q_OBJECT

private:
    // A single temporary folder serves the whole run. Once initTestCase points
    // QUELT_MACHINE_SETTINGS at machine.conf inside it, every MachineSettings::open and
    // PasswordStore::store in these tests works on that file.
    QTemporaryDir m_dir;
    QString storePath() const { return m_dir.filePath(QStringLiteral("machine.conf")); }
    // Writes the content as the entire settings file, then opens it the same way the startup tests
    // read it. Callers check the pointer, because a null result stands for a key that could not be
    // opened.
    std::unique_ptr<MachineSettings> openStore(const QByteArray &content)
    {
        writeFile(storePath(), content);
        return MachineSettings::open(false);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The variable is set once, before any test runs. storeReportsAWriteFailure is the only
        // test that changes it, and its scope guard puts this path back.
        qputenv("QUELT_MACHINE_SETTINGS", storePath().toLocal8Bit());
    }
    // Each test starts with no settings file at all. This is the "key missing" state that
    // storeNeverCreatesTheKey and the "-" rows of startupPassword depend on.
    void init() { QFile::remove(storePath()); }

    void hashMatchesOnlyItsPassword()
    {
        const PasswordHash hash = PasswordHash::create(QStringLiteral("SECRET1"), TestIterations);
        // matches compares exactly. The lower-case form and the prefix "SECRET" are both refused,
        // so any upper-casing has to happen before the hash is asked.
        QVERIFY(hash.matches(QStringLiteral("SECRET1")));
        QVERIFY(!hash.matches(QStringLiteral("secret1")));
        QVERIFY(!hash.matches(QStringLiteral("SECRET")));
        QVERIFY(!hash.matches(QString()));

        // The stored text starts with the marker and never holds the password itself. parse turns
        // that text back into a hash that still accepts SECRET1.
        const QString stored = hash.toString();
        QVERIFY(stored.startsWith(PasswordHash::marker()));
        QVERIFY(!stored.contains(QStringLiteral("SECRET1")));
        const auto parsed = PasswordHash::parse(stored);
        QVERIFY(parsed);
        QVERIFY(parsed->matches(QStringLiteral("SECRET1")));
        // A fresh salt each time: the same password never gives the same stored text.
        QVERIFY(PasswordHash::create(QStringLiteral("SECRET1"), TestIterations).toString() != stored);
    }

    void damagedHashIsRefused_data()
    {
        QTest::addColumn<QString>("stored");
        const QString good = PasswordHash::create(QStringLiteral("SECRET1"), TestIterations).toString();
        // After the marker, the stored text splits on '$' into three parts: parts[0] is the
        // iteration count, parts[1] the salt and parts[2] the key. Each broken row below swaps out
        // or drops exactly one of them.
        const QStringList parts = good.mid(PasswordHash::marker().size()).split(QLatin1Char('$'));
        const QString m = PasswordHash::marker();
        QTest::newRow("marker only") << m;
        QTest::newRow("missing key") << m + parts[0] + QLatin1Char('$') + parts[1];
        QTest::newRow("extra part") << good + QStringLiteral("$x");
        QTest::newRow("iterations not a number")
            << m + QStringLiteral("many$") + parts[1] + QLatin1Char('$') + parts[2];
        // Both a count of 1 and 999999999 are refused, so parse holds the count within a range.
        // The good hash made with 1000 iterations parses, which places 1000 inside that range.
        QTest::newRow("too few iterations") << m + QStringLiteral("1$") + parts[1] + QLatin1Char('$') + parts[2];
        QTest::newRow("too many iterations")
            << m + QStringLiteral("999999999$") + parts[1] + QLatin1Char('$') + parts[2];
        QTest::newRow("salt not base64") << m + parts[0] + QStringLiteral("$***$") + parts[2];
        // Dropping the last 8 characters leaves a key part that parse no longer accepts, even
        // though the marker and the other two parts are intact.
        QTest::newRow("key cut short") << good.left(good.size() - 8);
    }
    void damagedHashIsRefused()
    {
        QFETCH(QString, stored);
        // Every row still begins with the marker. The refusal therefore has to come from parse's
        // own checks and not from the text being taken for another format.
        QVERIFY(PasswordHash::hasMarker(stored));
        QVERIFY(!PasswordHash::parse(stored));
    }

    // The start-up read: every way "OperatingMode" can stand, and who then opens the gate.
    void startupPassword_data()
    {
        QTest::addColumn<QByteArray>("store"); // content of the key; "-" = the key is missing
        QTest::addColumn<int>("source"); // AdminPassword::Source
        QTest::addColumn<QString>("opens"); // an entry that opens the gate
        QTest::addColumn<QStringList>("refused"); // entries that must not

        const QByteArray hashed = PasswordHash::create(QStringLiteral("STORED1"), TestIterations).toString().toLatin1();
        // These entries are refused in every row that falls back to the initial password: the
        // empty entry, an unrelated word, and INITPW in lower case.
        const QStringList common{QString(), QStringLiteral("INITIAL"), QStringLiteral("initpw")};
        const int initial = int(AdminPassword::Source::Initial);

        // With no file, readStartupValues receives a null key. The AdminPassword passed in as
        // fallback then applies, with source Initial.
        QTest::newRow("key missing") << QByteArray("-") << initial << QStringLiteral("INITPW") << common;
        QTest::newRow("value absent") << QByteArray("[Quelt]\r\nLanguage=2\r\n") << initial << QStringLiteral("INITPW")
                                      << common;
        QTest::newRow("value empty") << QByteArray("[Quelt]\r\nOperatingMode=\r\n") << initial
                                     << QStringLiteral("INITPW") << common;
        // A readable stored hash takes the place of the initial password completely, so INITPW no
        // longer opens the gate. stored1 is refused because the hash compares case-sensitively.
        QTest::newRow("hashed") << QByteArray("[Quelt]\r\nOperatingMode=" + hashed + "\r\n")
                                << int(AdminPassword::Source::StoredHash) << QStringLiteral("STORED1")
                                << QStringList{QString(), QStringLiteral("INITPW"), QStringLiteral("stored1")};
        // The prefix LEGACY is refused, so the decoded legacy value is compared as a whole and not
        // by its start.
        QTest::newRow("legacy scrambled")
            << QByteArray("[Quelt]\r\nOperatingMode=" + scrambled("LEGACY7").toLatin1() + "\r\n")
            << int(AdminPassword::Source::StoredLegacy) << QStringLiteral("LEGACY7")
            << QStringList{QString(), QStringLiteral("INITPW"), QStringLiteral("LEGACY")};
        // Values that cannot be read count as absent: the initial password applies, never the empty entry.
        QTest::newRow("damaged hash") << QByteArray("[Quelt]\r\nOperatingMode=$pbkdf2-sha256$1000$abc$def\r\n")
                                      << initial << QStringLiteral("INITPW") << common;
        // The value has 11 characters. Scrambled text is read in pairs, so an odd length cannot be
        // decoded and counts as absent.
        QTest::newRow("scrambled, odd length")
            << QByteArray("[Quelt]\r\nOperatingMode=ABCDEFGHIJK\r\n") << initial << QStringLiteral("INITPW") << common;
        // The value decodes to "ABCD", four characters. The read refuses it as it would an
        // unreadable value, so "ABCD" itself must not open the gate either.
        QTest::newRow("scrambled, too short")
            << QByteArray("[Quelt]\r\nOperatingMode=" + scrambled("ABCD").toLatin1() + "\r\n") << initial
            << QStringLiteral("INITPW") << (QStringList(common) << QStringLiteral("ABCD"));
        // The decoded text contains a blank and a '-'. The new-password rules also refuse such
        // characters, and the read treats the value as absent.
        QTest::newRow("scrambled, not a password")
            << QByteArray("[Quelt]\r\nOperatingMode=" + scrambled("AB CD-12").toLatin1() + "\r\n") << initial
            << QStringLiteral("INITPW") << (QStringList(common) << QStringLiteral("AB CD-12"));
        // Pairs that decode to a NUL byte would cut the password short.
        QTest::newRow("scrambled, NUL inside")
            << QByteArray("[Quelt]\r\nOperatingMode=4Q4Q0000000000\r\n") << initial << QStringLiteral("INITPW")
            << (QStringList(common) << QStringLiteral("AA"));
        // The value is the two-byte UTF-8 form of é repeated ten times: an even length of 20
        // bytes, but no printable ASCII.
        QTest::newRow("not printable") << QByteArray("[Quelt]\r\nOperatingMode=") + QByteArray("\xc3\xa9").repeated(10)
                + "\r\n" << initial << QStringLiteral("INITPW")
                                       << common;
    }
    void startupPassword()
    {
        QFETCH(QByteArray, store);
        QFETCH(int, source);
        QFETCH(QString, opens);
        QFETCH(QStringList, refused);

        std::unique_ptr<MachineSettings> key;
        // "-" leaves the key null, so the read gets nullptr exactly as when no settings file
        // exists.
        if (store != "-") {
            key = openStore(store);
            QVERIFY(key);
        }
        // INITPW is given as the Initial fallback, and libraryUnscramble is the decoder for legacy
        // values. Each row checks the resulting source, one entry that opens the gate and the
        // entries that must not.
        const StartupValues values = readStartupValues(
            key.get(), AdminPassword::plain(QStringLiteral("INITPW"), AdminPassword::Source::Initial),
            &libraryUnscramble);
        QCOMPARE(int(values.adminPassword.source()), source);
        QVERIFY(values.adminPassword.accepts(opens));
        for (const QString &entry : refused)
            QVERIFY2(!values.adminPassword.accepts(entry), qPrintable(entry));
        // Only the "-" row can show this: reading with a null key must not leave a settings file
        // behind.
        if (store == "-")
            QVERIFY(!QFile::exists(storePath())); // the read never creates the key
    }

    void startupLanguage_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("language");
        // The accepted range runs from 0 to 42. 42 is kept, while 43, -1 and a non-numeric value
        // all give 0, the same result as an absent line.
        QTest::newRow("absent") << QByteArray() << 0;
        QTest::newRow("2") << QByteArray("Language=2") << 2;
        QTest::newRow("42") << QByteArray("Language=42") << 42;
        QTest::newRow("43") << QByteArray("Language=43") << 0;
        QTest::newRow("-1") << QByteArray("Language=-1") << 0;
        QTest::newRow("unreadable") << QByteArray("Language=French") << 0;
    }
    void startupLanguage()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, language);
        const auto key = openStore("[Quelt]\r\n" + line + "\r\n");
        QVERIFY(key);
        // An empty AdminPassword is enough as the fallback, because only the language is compared.
        QCOMPARE(readStartupValues(key.get(), AdminPassword(), &libraryUnscramble).language, language);
    }

    // No initial password installed and nothing stored: nothing opens the gate, the empty entry least of all.
    void noPasswordAnywhereOpensNothing()
    {
        // m_dir holds no installation file, and init has removed machine.conf. The fallback is
        // therefore NotSet, and with a null key it stays NotSet.
        const StartupValues values = readStartupValues(
            nullptr, InstallationSettings::initialPassword(m_dir.path() + QLatin1Char('/')), &libraryUnscramble);
        QCOMPARE(values.adminPassword.source(), AdminPassword::Source::NotSet);
        QVERIFY(!values.adminPassword.accepts(QString()));
        QVERIFY(!values.adminPassword.accepts(QStringLiteral("ADMIN")));
    }

    void initialPasswordBesideTheTool_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("opens"); // "-": nothing opens the gate
        QTest::addColumn<QStringList>("refused");
        const QByteArray hashed = PasswordHash::create(QStringLiteral("HIDDEN"), TestIterations).toString().toLatin1();
        // Each file has a [QueltTool] section with an InitialPassword entry. Rows whose opens
        // value is "-" expect the source NotSet instead of an entry that opens the gate.
        QTest::newRow("plain") << QByteArray("[QueltTool]\r\nInitialPassword=SETUP\r\n") << QStringLiteral("SETUP")
                               << QStringList{QString(), QStringLiteral("setup")};
        // The prompt upper-cases what is typed, so a password written in lower case is one typed in any case.
        QTest::newRow("written in lower case")
            << QByteArray("[QueltTool]\r\nInitialPassword=Setup\r\n") << QStringLiteral("SETUP")
            << QStringList{QString(), QStringLiteral("Setup")};
        // The hashed value opens the gate with HIDDEN but not with its own stored text, so it is
        // verified as a hash and never compared as plain text.
        QTest::newRow("hashed") << QByteArray("[QueltTool]\r\nInitialPassword=" + hashed + "\r\n")
                                << QStringLiteral("HIDDEN") << QStringList{QString(), QString::fromLatin1(hashed)};
        // An empty value counts as an empty password that was chosen on purpose: the empty entry
        // opens the gate and SETUP is refused. Compare the "damaged hash" and "key missing" rows,
        // which both give NotSet.
        QTest::newRow("chosen empty") << QByteArray("[QueltTool]\r\nInitialPassword=\r\n") << QString()
                                      << QStringList{QStringLiteral("SETUP")};
        QTest::newRow("damaged hash") << QByteArray("[QueltTool]\r\nInitialPassword=$pbkdf2-sha256$x\r\n")
                                      << QStringLiteral("-")
                                      << QStringList{QString(), QStringLiteral("$pbkdf2-sha256$x")};
        QTest::newRow("key missing") << QByteArray("[QueltTool]\r\n") << QStringLiteral("-") << QStringList{QString()};
    }
    void initialPasswordBesideTheTool()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, opens);
        QFETCH(QStringList, refused);
        QTemporaryDir folder;
        // The file goes into a fresh folder under InstallationSettings::FileName. The folder path
        // is passed with a trailing '/', the same form ToolFixture::folder returns.
        writeFile(folder.filePath(QLatin1String(InstallationSettings::FileName)), file);
        const AdminPassword initial = InstallationSettings::initialPassword(folder.path() + QLatin1Char('/'));
        if (opens == QLatin1String("-"))
            QCOMPARE(initial.source(), AdminPassword::Source::NotSet);
        else
            QVERIFY(initial.accepts(opens));
        for (const QString &entry : refused)
            QVERIFY2(!initial.accepts(entry), qPrintable(entry));
    }

    void newPasswordRules_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("check");
        const int ok = int(PasswordRules::Check::Ok);
        const int shortOrDifferent = int(PasswordRules::Check::TooShortOrDifferent);
        const int notAllowed = int(PasswordRules::Check::NotAllowed);
        // Ok requires both entries to be identical and 5 to 20 characters long. A length of 4, a
        // mismatch, a case difference or an empty pair all give TooShortOrDifferent.
        QTest::newRow("5 characters") << "ABCDE"
                                      << "ABCDE" << ok;
        QTest::newRow("20 characters") << "ABCDEFGHIJ0123456789"
                                       << "ABCDEFGHIJ0123456789" << ok;
        QTest::newRow("4 characters") << "ABCD"
                                      << "ABCD" << shortOrDifferent;
        QTest::newRow("different") << "ABCDE"
                                   << "ABCDF" << shortOrDifferent;
        QTest::newRow("case differs") << "ABCDE"
                                      << "abcde" << shortOrDifferent;
        QTest::newRow("empty") << ""
                               << "" << shortOrDifferent;
        // Blanks, signs, accented letters and a length of 21 all give NotAllowed. Too long is
        // therefore grouped with bad characters and not with too short.
        QTest::newRow("pasted blank") << "ABC DE"
                                      << "ABC DE" << notAllowed;
        QTest::newRow("pasted sign") << "ABCDE!"
                                     << "ABCDE!" << notAllowed;
        QTest::newRow("pasted accent") << QStringLiteral("ABCDÉ") << QStringLiteral("ABCDÉ") << notAllowed;
        QTest::newRow("21 characters") << "ABCDEFGHIJ01234567890"
                                       << "ABCDEFGHIJ01234567890" << notAllowed;
    }
    void newPasswordRules()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, check);
        QCOMPARE(int(PasswordRules::checkNewPassword(first, second)), check);
    }

    void newSerialRules_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("trimmed");
        QTest::addColumn<int>("check");
        const int ok = int(PasswordRules::Check::Ok);
        const int tooShort = int(PasswordRules::Check::TooShortOrDifferent);
        const int notAllowed = int(PasswordRules::Check::NotAllowed);
        // A serial number is Ok at 6 to 16 characters, and lower case and '$' are allowed. Five
        // characters give TooShortOrDifferent, while a blank, '*', a quote or 17 characters give
        // NotAllowed.
        QTest::newRow("6 characters") << "ab$123"
                                      << "ab$123" << ok;
        QTest::newRow("16 characters") << "ABCDEFGHIJKLMNOP"
                                       << "ABCDEFGHIJKLMNOP" << ok;
        QTest::newRow("5 characters") << "AB123"
                                      << "AB123" << tooShort;
        // Trimming happens before the length check. "  AB12  " trims to the 4 characters "AB12"
        // and so counts as too short, and tabs and line ends around ABC123 are removed the same
        // way.
        QTest::newRow("4 with blanks around") << "  AB12  "
                                              << "AB12" << tooShort;
        QTest::newRow("control characters around") << "\tABC123\r\n"
                                                   << "ABC123" << ok;
        QTest::newRow("blank inside") << "ABC 123"
                                      << "ABC 123" << notAllowed;
        QTest::newRow("asterisk") << "ABC*123"
                                  << "ABC*123" << notAllowed;
        QTest::newRow("quote") << "AB'123"
                               << "AB'123" << notAllowed;
        QTest::newRow("17 characters") << "ABCDEFGHIJKLMNOPQ"
                                       << "ABCDEFGHIJKLMNOPQ" << notAllowed;
    }
    void newSerialRules()
    {
        QFETCH(QString, entry);
        QFETCH(QString, trimmed);
        QFETCH(int, check);
        // checkNewSerial gets the trimmed text, not the raw entry, so every row checks both steps
        // in the order the tool applies them.
        QCOMPARE(PasswordRules::trimmedSerial(entry), trimmed);
        QCOMPARE(int(PasswordRules::checkNewSerial(trimmed)), check);
    }

    void storedPasswordIsAHashOfTheUpperCasedEntry()
    {
        // The file starts with Language=3 and the legacy value of OLDPW1. The test checks that
        // storing replaces only the password and keeps the language.
        writeFile(storePath(), "[Quelt]\r\nLanguage=3\r\nOperatingMode=" + scrambled("OLDPW1").toLatin1() + "\r\n");
        QCOMPARE(PasswordStore::store(QStringLiteral("newpw2")), PasswordStore::Result::Stored);

        QFile file(storePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // The content is upper-cased before the search, so the new password can appear in neither
        // the typed lower case nor upper case.
        QVERIFY(!content.toUpper().contains("NEWPW2"));
        QVERIFY(content.contains("Language=3"));

        const auto key = MachineSettings::open(false);
        const StartupValues values = readStartupValues(key.get(), AdminPassword(), &libraryUnscramble);
        QCOMPARE(values.adminPassword.source(), AdminPassword::Source::StoredHash);
        // The entry was stored as "newpw2" and is accepted as NEWPW2, so store upper-cases what it
        // hashes. OLDPW1 stops working because the new hash replaces the legacy value.
        QVERIFY(values.adminPassword.accepts(QStringLiteral("NEWPW2")));
        QVERIFY(!values.adminPassword.accepts(QStringLiteral("OLDPW1")));

        // A second change in the same run replaces the first.
        QCOMPARE(PasswordStore::store(QStringLiteral("THIRD3")), PasswordStore::Result::Stored);
        const auto again = MachineSettings::open(false);
        QVERIFY(readStartupValues(again.get(), AdminPassword(), &libraryUnscramble)
                    .adminPassword.accepts(QStringLiteral("THIRD3")));
    }

    void storeNeverCreatesTheKey()
    {
        // init has removed the settings file, so store finds no key. It reports KeyMissing and
        // does not create the file.
        QCOMPARE(PasswordStore::store(QStringLiteral("NEWPW2")), PasswordStore::Result::KeyMissing);
        QVERIFY(!QFile::exists(storePath()));
    }

    void storeReportsAWriteFailure()
    {
        // A key that opens for reading but takes no write: a file the system refuses to replace.
        qputenv("QUELT_MACHINE_SETTINGS", "/proc/version");
        // The guard restores the temporary path even when the test fails or skips, so
        // MachineSettings in later tests does not read /proc/version.
        const auto restore = qScopeGuard([this] { qputenv("QUELT_MACHINE_SETTINGS", storePath().toLocal8Bit()); });
        // /proc/version can be read but not replaced. Where it cannot be opened at all, the case
        // cannot be built and the test is skipped.
        if (!MachineSettings::open(false))
            QSKIP("/proc/version cannot stand in for a read-only key here");
        QCOMPARE(PasswordStore::store(QStringLiteral("NEWPW2")), PasswordStore::Result::WriteFailed);
    }
};

// No GUI is needed, so the test runs under a core application.
QTEST_GUILESS_MAIN(tst_AdminPassword)
#include "tst_adminpassword.moc"

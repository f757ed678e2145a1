/*
 * Tests the program's start sequence. Each test makes a QueltTestEnvironment (program folder,
 * services, recorded platform errors and messages) and a QUELT_TEST_DATABASE, then writes the
 * database ini into the program folder. Only then does it build a QueltStartup on the
 * environment's services and call start(). The tests then check the recorded step names, the forms
 * and data module it made, and what reached the database, the log and the language catalogue.
 */
#include "MainWindowFixture.h"
#include "QueltTestEnvironment.h"

#include "quelt/DbGrid.h"
#include "quelt/DbEdit.h"
#include "quelt/TfrmDeviceReports.h"
#include "quelt/TfrmLastInList.h"
#include "quelt/TfrmMain.h"
#include "quelt/ProgramValues.h"
#include "quelt/QueltStartup.h"
#include "support/TestDatabase.h"
#include "core/db/TdmADOQuelt.h"
#include "core/settings/AppPath.h"
#include "core/texts/TextCatalogue.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

using namespace quelt;
using namespace quelt::test;

class tst_Startup : public QObject
{
    Q_OBJECT

private:
private Q_SLOTS:
    // With departments present, start runs every step and lands on the head office, with both
    // master grids on their first row.
    void startsInItsOrderOnTheFirstDepartment()
    {
        QueltTestEnvironment env;
        QUELT_TEST_DATABASE(tdb, QStringLiteral("QSQLITE"));
        MainWindowFixture fixture;
        // An empty result counts as success; any other text fails the comparison and is shown.
        QCOMPARE(fixture.fill(tdb.db()), QString());
        // The ini must exist before start(), because the start reads its connection settings from
        // the program folder.
        tdb.writeIni(env.programFolder());

        QueltStartup startup(env.services);
        QVERIFY(startup.start());
        // The full order is checked. The group forms are made after the device-report form, and
        // the language is read before any window.
        QCOMPARE(startup.steps(),
                 (QStringList{"odbc", "language", "title", "dmADOQuelt", "frmMain", "frmLastInList", "frmDeviceReports",
                              "frmAddGroup", "frmEditGroup"}));
        QVERIFY(startup.frmDeviceReports() && startup.frmAddGroup() && startup.frmEditGroup());
        // The later forms are created but left hidden; only the main window is shown.
        QVERIFY(startup.frmDeviceReports()->isHidden());
        QVERIFY(startup.frmLastInList()->isHidden());
        QVERIFY(env.platformErrors.isEmpty());
        // The main window's creation set the program folder before the database started.
        QCOMPARE(startup.dmADOQuelt()->programFolder(), env.programFolder());
        QCOMPARE(env.services.values.appPath, env.programFolder());
        // The data module reports to the main window itself, so that window must exist before the
        // data module is used.
        QVERIFY(startup.dmADOQuelt()->observer() == startup.frmMain());

        TfrmMain *form = startup.frmMain();
        QCOMPARE(startup.dmADOQuelt()->currentDepartmentId(), fixture.headOffice);
        QCOMPARE(form->dbeDName->text(), QStringLiteral("Head Office"));
        QCOMPARE(form->dbeDDepartmentID->text(), QString::number(fixture.headOffice));
        QCOMPARE(form->dbgMachinesMaster->currentRow(), 0);
        QCOMPARE(form->dbgAccountsMaster->currentRow(), 0);
        // Three departments remain, so start added no default department to a filled database;
        // compare emptyDatabaseGetsTheDefaultDepartment.
        QCOMPARE(MainWindowFixture::count(tdb.db(), QStringLiteral("Departments")), 3);
        QVERIFY(QFileInfo(env.programFolder() + QStringLiteral("Log/EmailLog.log")).size() > 0);

        // The program's title as the start set it; the main window then takes text 26.
        QCOMPARE(QString::fromLatin1(QueltStartup::ApplicationTitle),
                 QStringLiteral("Quelt - Accounting Information System"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), tx(26));
    }

    // An empty store means no machine settings file is written. A language outside the known range
    // falls back to 0.
    void languageIsReadBeforeTheWindowsAreMade_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<int>("language");
        QTest::newRow("fresh installation") << QByteArray() << 0;
        QTest::newRow("language 3") << QByteArray("Language=3\r\n") << 3;
        QTest::newRow("out of range") << QByteArray("Language=43\r\n") << 0;
    }

    void languageIsReadBeforeTheWindowsAreMade()
    {
        QFETCH(QByteArray, store);
        QFETCH(int, language);
        QueltTestEnvironment env;
        QUELT_TEST_DATABASE(tdb, QStringLiteral("QSQLITE"));
        tdb.writeIni(env.programFolder());
        if (!store.isEmpty())
            env.writeMachineSettings(store);
        // Both language files exist, so the out-of-range row falls back to 0 because of the value
        // 43, not because a file is missing.
        for (int n : {3, 43}) {
            QFile texts(env.programFolder() + TextCatalogue::languageFileName(n));
            QVERIFY(texts.open(QIODevice::WriteOnly));
            // Each line holds a text number and its text, separated by a tab; here the numbers are
            // 26 and 4.
            texts.write(QStringLiteral("26\tQuelt %1\n4\tAbteilung %1\n").arg(n).toUtf8());
        }

        QueltStartup startup(env.services);
        QVERIFY(startup.start());
        QCOMPARE(env.services.values.language, language);
        QCOMPARE(TextCatalogue::instance().language(), language);
        // The title begins with text 26 in the chosen language, followed by the engine label.
        const QString title = language == 0 ? QStringLiteral("Quelt") : QStringLiteral("Quelt %1").arg(language);
        QVERIFY2(startup.frmMain()->windowTitle().startsWith(title + QStringLiteral(" - [ SQLite ]")),
                 qPrintable(startup.frmMain()->windowTitle()));
        // The default department of the empty database took its name in that language too.
        QCOMPARE(startup.frmMain()->dbeDName->text(),
                 language == 0 ? tx(4) : QStringLiteral("Abteilung %1").arg(language));
        // The settings file exists afterwards even on a fresh installation, so start writes it.
        QVERIFY(QFile::exists(env.machineSettingsPath()));
    }

    void emptyDatabaseGetsTheDefaultDepartment()
    {
        QueltTestEnvironment env;
        QUELT_TEST_DATABASE(tdb, QStringLiteral("QSQLITE"));
        tdb.writeIni(env.programFolder());
        QueltStartup startup(env.services);
        QVERIFY(startup.start());
        QCOMPARE(MainWindowFixture::count(tdb.db(), QStringLiteral("Departments")), 1);
        QSqlQuery q(tdb.db());
        QVERIFY(
            q.exec(QStringLiteral("SELECT DepartmentID, Name, ArchiveDirectory, TemporaryDirectory FROM Departments")));
        QVERIFY(q.next());
        QCOMPARE(startup.dmADOQuelt()->currentDepartmentId(), q.value(0).toInt());
        QCOMPARE(q.value(1).toString(), tx(4));
        // The folders come straight from the program folder, which ends with a separator. For
        // example, a folder "/p/" gives "/p/Archive".
        QCOMPARE(q.value(2).toString(), env.programFolder() + QStringLiteral("Archive"));
        QCOMPARE(q.value(3).toString(), env.programFolder() + QStringLiteral("Temporary"));
        QCOMPARE(startup.frmMain()->dbeDName->text(), tx(4));
        QCOMPARE(startup.frmMain()->dbgMachinesMaster->model()->rowCount(), 0);
    }

    void failedConnectionShowsItsMessageAndEndsTheStart()
    {
        QueltTestEnvironment env;
        QFile ini(env.programFolder() + QStringLiteral("QueltDB.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(
            "[QueltDatabase]\r\nDriver=SQLite\r\nDatabaseName=Missing.sqlite\r\nServerName=DBHOST\\SQLExpress\r\n");
        ini.close();

        QueltStartup startup(env.services);
        QVERIFY(!startup.start());
        // One platform error joins texts 338 to 341 with the database name and the server.
        QCOMPARE(env.platformErrors,
                 QStringList{tx(338) + QStringLiteral("Missing.sqlite") + tx(339) + QStringLiteral("DBHOST\\SQLExpress")
                             + QLatin1Char('\n') + tx(340) + QLatin1Char('\n') + tx(341)});
        QVERIFY(env.messages.shown.isEmpty()); // the platform's own box, not the localized dialog
        // The last step is frmLastInList and there is no device-report form, so the failed
        // connection ends the start between those two steps.
        QCOMPARE(startup.steps().last(), QStringLiteral("frmLastInList"));
        QVERIFY(!startup.frmDeviceReports());
        QVERIFY(!startup.dmADOQuelt()->isConnected());
        // The failed open did not create the missing SQLite file.
        QVERIFY(!QFile::exists(env.programFolder() + QStringLiteral("Missing.sqlite")));
        // The main window had been made: its start line is in the log.
        QVERIFY(QFileInfo(env.programFolder() + QStringLiteral("Log/EmailLog.log")).size() > 0);
    }
};

// QTEST_MAIN makes the application object and runs each private slot as a test. The moc include is
// needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"

// The alias import dialog, offscreen, on a data module connected to SQLite.

#include "QueltTestEnvironment.h"

#include "core/db/TdmADOQuelt.h"
#include "quelt/TfrmImportAliases.h"
#include "support/FileBytes.h"
#include "support/TestDatabase.h"
#include "widgets/GuardedCommand.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace quelt;
using quelt::test::execSql;
using quelt::test::QueltTestEnvironment;
using quelt::test::TestDatabase;

// init gives each test a fresh environment, SQLite database and data module. cleanup resets them
// in reverse order, the module before the database and the database before the environment.
class tst_ImportAliases : public QObject
{
    Q_OBJECT

    std::unique_ptr<QueltTestEnvironment> env;
    std::unique_ptr<TestDatabase> tdb;
    std::unique_ptr<db::TdmADOQuelt> dm;
    // Collects what GuardedCommand would have shown, through the presenter set in init.
    QStringList guardShown;

    // Departments 1 and 2, each with the codes 1000 to 1000 + codes - 1 named "old".
    void fill(int codes)
    {
        QSqlDatabase db = tdb->db();
        QCOMPARE(execSql(db, "INSERT INTO Departments (DepartmentID, Name) VALUES (1, 'First'), (2, 'Second')"),
                 QString());
        // BEGIN and COMMIT put the inserts in one transaction; fill(250) writes 500 rows.
        QCOMPARE(execSql(db, "BEGIN"), QString());
        for (int department : {1, 2}) {
            for (int i = 0; i < codes; ++i)
                QCOMPARE(
                    execSql(db, "INSERT INTO AccountCodes (DepartmentID, AccountCode, UserName) VALUES (:d, :c, 'old')",
                            {{"d", department}, {"c", QString::number(1000 + i)}}),
                    QString());
        }
        QCOMPARE(execSql(db, "COMMIT"), QString());
        // The module connects only after the rows exist. Department 2 is made current because the
        // imports apply to the current department.
        QVERIFY(dm->ConnectDatabase());
        QVERIFY(dm->setCurrentDepartment(2));
    }

    // The names of a department's codes that are no longer "old".
    int renamed(int department)
    {
        QSqlQuery query(tdb->db());
        query.prepare("SELECT COUNT(*) FROM AccountCodes WHERE DepartmentID = ? AND UserName <> 'old'");
        query.addBindValue(department);
        // Gives -1 when the query fails, which no real count can be, so a failed read cannot pass
        // as 0.
        return query.exec() && query.next() ? query.value(0).toInt() : -1;
    }

    QString aliasFile(int codes)
    {
        QByteArray bytes;
        for (int i = 0; i < codes; ++i)
            bytes += QByteArray::number(1000 + i) + ",Name " + QByteArray::number(i) + "\r\n";
        const QString path = env->programFolder() + QStringLiteral("aliases.csv");
        quelt::test::writeFileBytes(path, bytes);
        return path;
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<QueltTestEnvironment>();
        tdb = std::make_unique<TestDatabase>(QStringLiteral("QSQLITE"));
        QVERIFY2(tdb->open(), qPrintable(tdb->errorText()));
        tdb->writeIni(env->programFolder());
        dm = std::make_unique<db::TdmADOQuelt>(nullptr, QStringLiteral("aliases-under-test"));
        dm->setProgramFolder(env->programFolder());
        guardShown.clear();
        GuardedCommand::setPresenter([this](const QString &m) { guardShown << m; });
    }
    void cleanup()
    {
        GuardedCommand::setPresenter({});
        dm.reset();
        tdb.reset();
        env.reset();
    }

    void checks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        // An empty name, a missing file and the folder "." are all rejected before anything is
        // written.
        QTest::newRow("no file") << ""
                                 << "Please choose a file name.";
        QTest::newRow("missing file") << "missing.csv"
                                      << "The file does not exist.";
        QTest::newRow("a folder") << "."
                                  << "The file does not exist.";
    }
    void checks()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        fill(3);
        TfrmImportAliases dialog(*dm, env->messages, env->programFolder());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Import Aliases...")); // text 265, as the menu
        // The "no file" row leaves the field untouched, so Import runs with no name.
        if (!file.isEmpty())
            dialog.ebFileName->setText(env->programFolder() + file);
        dialog.btnImport->click();
        QCOMPARE(env->messages.texts(), QStringList{message});
        QCOMPARE(env->messages.shown.first().type, MsgDlgType::mtError);
        QCOMPARE(renamed(2), 0);
    }

    // The current department's codes get their names; the reconnect returns to that department
    // and the dialog stays open for another file.
    void importsAndReconnects()
    {
        fill(40);
        TfrmImportAliases dialog(*dm, env->messages, env->programFolder());
        dialog.show();
        dialog.ebFileName->setText(aliasFile(40));
        int reconnects = 0;
        // Connected after fill(), so only the reconnect that the import makes is counted.
        connect(dm.get(), &db::TdmADOQuelt::connected, this, [&] { ++reconnects; });
        dialog.btnImport->click();
        QCOMPARE(guardShown, QStringList());
        QCOMPARE(renamed(2), 40);
        // Department 1 has the same codes, yet none of them change.
        QCOMPARE(renamed(1), 0);
        QCOMPARE(reconnects, 1);
        QCOMPARE(dm->currentDepartmentId(), 2);
        // The progress bar ends at the number of codes handled, 40 here.
        QCOMPARE(dialog.ProgressBar->value(), 40);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.btnImport->isEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // Stopping during the loop: the code being handled finishes, the rest keep their names, the
    // reconnect runs and the dialog closes with result 1.
    void stopDuringTheLoop_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Close") << "close button";
        QTest::newRow("title bar") << "title bar";
        QTest::newRow("Esc") << "escape";
    }
    void stopDuringTheLoop()
    {
        QFETCH(QString, how);
        // 250 codes keep the loop running when the stop arrives.
        fill(250);
        TfrmImportAliases dialog(*dm, env->messages, env->programFolder());
        dialog.ebFileName->setText(aliasFile(250));
        bool disabledWhileRunning = false;
        bool hourglass = false;
        int reconnects = 0;
        connect(dm.get(), &db::TdmADOQuelt::connected, this, [&] { ++reconnects; });
        const auto stop = [&] {
            disabledWhileRunning
                = !dialog.btnImport->isEnabled() && !dialog.sbtnBrowse->isEnabled() && dialog.running();
            hourglass = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            if (how == QLatin1String("close button"))
                dialog.btnClose->click();
            else if (how == QLatin1String("title bar"))
                dialog.close();
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        };
        // The stop comes with the window messages that the import lets run after its first code.
        QTimer::singleShot(0, &dialog, [&] {
            // Queued before the click, this stop runs only when the import lets queued events run,
            // which the test relies on happening after the first code.
            QTimer::singleShot(0, &dialog, stop);
            dialog.btnImport->click();
        });
        QCOMPARE(dialog.exec(), int(mrOk));
        QVERIFY(disabledWhileRunning);
        QVERIFY(hourglass);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        const int done = renamed(2);
        // At least 1 because the code being handled finishes, and below 250 because the stop took
        // effect.
        QVERIFY2(done >= 1 && done < 250, qPrintable(QString::number(done)));
        QCOMPARE(reconnects, 1);
        QCOMPARE(dm->currentDepartmentId(), 2);
    }

    void closeBeforeAnyImportOnlyCloses()
    {
        fill(3);
        TfrmImportAliases dialog(*dm, env->messages, env->programFolder());
        // The click is queued so that it runs inside the modal loop that exec() starts.
        QTimer::singleShot(0, dialog.btnClose, &QPushButton::click);
        QCOMPARE(dialog.exec(), int(mrOk));
        QCOMPARE(env->messages.texts(), QStringList());
        QCOMPARE(renamed(2), 0);
    }
};

QTEST_MAIN(tst_ImportAliases)
#include "tst_importaliases.moc"

// What a dialog gathered, written at OK by EditSaver against a second connection that changes the
// same rows: questions only for columns both changed, asked again when the other connection
// changes the column during the question, and nothing written when a row is gone.
#include "core/common/MessageSink.h"
#include "core/db/EditSaver.h"
#include "core/db/RecordWriter.h"
#include "core/db/Schema.h"
#include "core/texts/TextCatalogue.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QTest>

using namespace quelt;
using namespace quelt::db;
using namespace quelt::test;

namespace {

// Columns read into each EditedRow: Location is the one the tests edit, DeviceName the one the
// other connection may change instead, and ModelName one that is set back to its read value, so it
// must not count as a change.
const QStringList Columns = {QStringLiteral("Location"), QStringLiteral("DeviceName"), QStringLiteral("ModelName")};

} // namespace

class tst_EditSaver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the text catalogue's language for the whole run, so message texts built during the
    // tests, such as the one rowGone compares with tx(417), come from one known language.
    void initTestCase() { TextCatalogue::instance().setLanguage(0); }

    // Five rows per engine. In each, our edit sets Location to 'Ours', and the other connection
    // runs theirs after the read. location and deviceName are the committed values expected
    // afterwards, where "NULL" is what valueOf gives for an unset column. For example, in "same
    // column, keep theirs" both sides changed Location, so there is one question; it is answered
    // No, and Location stays 'Theirs'.
    void conflicts_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("theirs"); // statement of the other connection after the read
        QTest::addColumn<QString>("during"); // and while the first question is shown
        QTest::addColumn<int>("answers"); // Yes (overwrite) for every question
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("deviceName");
        // QSQLITE and QPSQL are the Qt driver names; e turns each into the short label that starts
        // its row names, such as "postgresql, same value".
        for (const QString engine : {"QSQLITE", "QPSQL"}) {
            const QByteArray e = engine == QLatin1String("QSQLITE") ? "sqlite" : "postgresql";
            QTest::addRow("%s, another column", e.data()) << engine << "UPDATE Machines SET DeviceName = 'Theirs'"
                                                          << "" << int(mrYes) << 0 << "Ours"
                                                          << "Theirs";
            QTest::addRow("%s, same value", e.data()) << engine << "UPDATE Machines SET Location = 'Ours'"
                                                      << "" << int(mrYes) << 0 << "Ours"
                                                      << "NULL";
            QTest::addRow("%s, same column, keep theirs", e.data())
                << engine << "UPDATE Machines SET Location = 'Theirs'"
                << "" << int(mrNo) << 1 << "Theirs"
                << "NULL";
            QTest::addRow("%s, same column, overwrite", e.data()) << engine << "UPDATE Machines SET Location = 'Theirs'"
                                                                  << "" << int(mrYes) << 1 << "Ours"
                                                                  << "NULL";
            // Changed once more while the user answered: the write sees it and asks again.
            QTest::addRow("%s, changed during the question", e.data())
                << engine << "UPDATE Machines SET Location = 'Theirs'"
                << "UPDATE Machines SET Location = 'Theirs again'" << int(mrYes) << 2 << "Ours"
                << "NULL";
        }
    }
    // The order matters: read, edit, run the other connection's statement, then save, so the other
    // change lands between what the row was read as and what is written.
    void conflicts()
    {
        QFETCH(QString, engine);
        QFETCH(QString, theirs);
        QFETCH(QString, during);
        QFETCH(int, answers);
        QFETCH(int, questions);
        QFETCH(QString, location);
        QFETCH(QString, deviceName);
        QUELT_TEST_DATABASE(tdb, engine);
        // A second connection whose statements play the other user; the results are also read
        // through it, so they show only what the save committed.
        QSqlDatabase other = tdb.openConnection(QStringLiteral("other"));
        QCOMPARE(execSql(tdb.db(), "INSERT INTO Departments (Name) VALUES ('D')"), QString());
        const QVariant department = valueOf(tdb.db(), "SELECT DepartmentID FROM Departments");
        QCOMPARE(execSql(tdb.db(),
                         "INSERT INTO Machines (DepartmentID, SerialNumber, ModelName) VALUES (:d, 'S1', 'M')",
                         {{"d", department}}),
                 QString());
        // Department and serial number together identify the row, both for reading and for the
        // save.
        const QVariantMap key = {{"DepartmentID", department}, {"SerialNumber", "S1"}};

        const auto read = RecordWriter::read(tdb.db(), schema::Machines, key, Columns);
        QVERIFY(read);
        QList<EditedRow> rows{EditedRow(schema::Machines, key, *read)};
        rows.first().setValue("Location", "Ours");
        rows.first().setValue("ModelName", "M"); // as read: no change, not written
        // Only Location counts as changed, because ModelName was set to the value it was read
        // with.
        QCOMPARE(rows.first().changes().keys(), QStringList{"Location"});
        QCOMPARE(execSql(other, theirs), QString());

        int asked = 0;
        // Counts every question. On the first question it runs during on the other connection, so
        // the column changes again while the question is open. The row "changed during the
        // question" expects 2 questions, which shows the saver checks again before writing. mrYes
        // maps to Overwrite and anything else to KeepTheirs.
        EditSaver saver(tdb.db(), [&](const EditSaver::Conflict &) {
            ++asked;
            if (asked == 1 && !during.isEmpty())
                execSql(other, during);
            return answers == mrYes ? EditSaver::Choice::Overwrite : EditSaver::Choice::KeepTheirs;
        });
        saver.save(rows);
        QCOMPARE(asked, questions);
        QCOMPARE(valueOf(other, "SELECT Location FROM Machines"), location);
        QCOMPARE(valueOf(other, "SELECT DeviceName FROM Machines"), deviceName);
    }

    void rowGone_data() { addEngineRows(); }

    // A row that the other connection deleted fails the save, and nothing else is written.
    void rowGone()
    {
        QFETCH(QString, engine);
        QUELT_TEST_DATABASE(tdb, engine);
        QSqlDatabase other = tdb.openConnection(QStringLiteral("other"));
        QCOMPARE(execSql(tdb.db(), "INSERT INTO Departments (Name) VALUES ('D')"), QString());
        const QVariant department = valueOf(tdb.db(), "SELECT DepartmentID FROM Departments");
        // S1 and S2 are edited below, and S3 is only named in the second argument to save. The
        // count of 2 at the end (S1 and S3) shows that argument had no effect either once the save
        // failed.
        for (const char *serial : {"S1", "S2", "S3"})
            QCOMPARE(execSql(tdb.db(), "INSERT INTO Machines (DepartmentID, SerialNumber) VALUES (:d, :s)",
                             {{"d", department}, {"s", serial}}),
                     QString());
        QList<EditedRow> rows;
        for (const char *serial : {"S1", "S2"}) {
            const QVariantMap key = {{"DepartmentID", department}, {"SerialNumber", serial}};
            rows.append(
                EditedRow(schema::Machines, key, *RecordWriter::read(tdb.db(), schema::Machines, key, Columns)));
            rows.last().setValue("Location", "Ours");
        }
        // S2 disappears after it was read but before the save.
        QCOMPARE(execSql(other, "DELETE FROM Machines WHERE SerialNumber = 'S2'"), QString());

        int asked = 0;
        EditSaver saver(tdb.db(), [&](const EditSaver::Conflict &) {
            ++asked;
            return EditSaver::Choice::Overwrite;
        });
        try {
            saver.save(rows, {{schema::Machines, {{"DepartmentID", department}, {"SerialNumber", "S3"}}}});
            QFAIL("saved a row that is gone");
        } catch (const std::exception &e) {
            const QString text = QString::fromUtf8(e.what());
            // The message must start with tx(417) and name the missing key, here "SerialNumber
            // S2".
            QVERIFY2(text.startsWith(tx(417)) && text.contains("SerialNumber S2"), qPrintable(text));
        }
        QCOMPARE(asked, 0);
        // S1 comes before S2 in rows and had no problem, yet its Location is still unset: the
        // failing row stops the whole save, not just its own write.
        QCOMPARE(valueOf(other, "SELECT Location FROM Machines WHERE SerialNumber = 'S1'"), QStringLiteral("NULL"));
        QCOMPARE(valueOf(other, "SELECT COUNT(*) FROM Machines"), QStringLiteral("2"));
    }
};

QTEST_GUILESS_MAIN(tst_EditSaver)
#include "tst_editsaver.moc"

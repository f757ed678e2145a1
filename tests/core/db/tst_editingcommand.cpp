// The editing pattern of the main window's editing commands and the pending row its dialogs edit:
// what stays in the database after OK, Cancel and a failure at each step, what is shown, and
// whether the masters are refreshed.
#include "core/common/MessageSink.h"
#include "core/db/DbError.h"
#include "core/db/EditingCommand.h"
#include "core/db/PendingRow.h"
#include "core/db/Transaction.h"
#include "core/texts/TextCatalogue.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>
#include <QSqlField>
#include <QSqlQuery>
#include <QTest>

using namespace quelt;
using namespace quelt::db;
using quelt::test::execSql;
using quelt::test::TestDatabase;

namespace {

class Messages : public MessageSink
{
public:
    int message(const QString &text, MsgDlgType, MsgDlgButtons) override
    {
        shown << text;
        return mrOk;
    }
    QStringList shown;
};

int departments(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM Departments")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

enum class Failing {
    Nothing,
    Prepare,
    Show,
    Post
};

} // namespace

Q_DECLARE_METATYPE(Failing)
Q_DECLARE_METATYPE(quelt::db::PendingRow::Verdict)
Q_DECLARE_METATYPE(quelt::db::PendingRow::State)

class tst_EditingCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outcome_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<Failing>("failing");
        QTest::addColumn<bool>("withCause");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("refreshed");
        QTest::addColumn<QStringList>("shown");

        const QString withCause = tx(146) + QStringLiteral("\nrefused\n") + tx(147);
        const QString withoutCause = tx(146) + QLatin1Char('\n') + tx(147);
        QTest::newRow("OK stores") << 1 << Failing::Nothing << true << 1 << 1 << QStringList();
        QTest::newRow("Cancel stores nothing") << 0 << Failing::Nothing << true << 0 << 1 << QStringList();
        QTest::newRow("close box is Cancel") << 2 << Failing::Nothing << true << 0 << 1 << QStringList();
        QTest::newRow("post fails, with cause") << 1 << Failing::Post << true << 0 << 0 << QStringList{withCause};
        QTest::newRow("post fails, without cause")
            << 1 << Failing::Post << false << 0 << 0 << QStringList{withoutCause};
        QTest::newRow("dialog fails") << 1 << Failing::Show << true << 0 << 0 << QStringList{withCause};
        QTest::newRow("preparation fails") << 1 << Failing::Prepare << true << 0 << 0 << QStringList{withCause};
    }

    // No transaction is open while the dialog shows; OK stores the row in a short transaction of
    // its own, which a failure rolls back.
    void outcome()
    {
        QFETCH(int, result);
        QFETCH(Failing, failing);
        QFETCH(bool, withCause);
        QFETCH(int, stored);
        QFETCH(int, refreshed);
        QFETCH(QStringList, shown);

        TestDatabase tdb(QStringLiteral("QSQLITE"));
        QVERIFY2(tdb.open(), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        Messages messages;
        int refreshes = 0;
        int cancels = 0;
        int seenAtCancel = -1;
        const auto failAt = [failing](Failing step) {
            if (failing == step)
                throw DbError(QStringLiteral("refused"));
        };

        bool openWhileShown = true;
        EditingCommand command(messages, [&] { ++refreshes; });
        EditingCommand::Steps steps;
        steps.prepare = [&] { failAt(Failing::Prepare); };
        steps.showModal = [&] {
            openWhileShown = Transaction::isOpen(db);
            failAt(Failing::Show);
            return result;
        };
        steps.post = [&] {
            Transaction transaction(db);
            const QString error = execSql(db, QStringLiteral("INSERT INTO Departments (Name) VALUES ('Sales')"));
            if (!error.isEmpty())
                throw DbError(error);
            failAt(Failing::Post);
            transaction.commit();
        };
        steps.cancel = [&] {
            ++cancels;
            seenAtCancel = departments(db);
        };
        steps.failureText = withCause ? &EditingCommand::failureWithCause : &EditingCommand::failureWithoutCause;

        command.run(steps);

        QCOMPARE(departments(db), stored);
        QVERIFY(!Transaction::isOpen(db));
        QVERIFY(failing == Failing::Prepare || !openWhileShown);
        QCOMPARE(refreshes, refreshed);
        QCOMPARE(messages.shown, shown);
        QCOMPARE(cancels, stored == 1 ? 0 : 1);
        // What is pending is dropped once the failed store is rolled back: re-reading shows the truth.
        if (cancels > 0)
            QCOMPARE(seenAtCancel, 0);
    }

    // A store that fails keeps the row pending with everything written into it, so that the user
    // can put it right; Cancel drops it.
    void pendingRow()
    {
        QSqlRecord record;
        record.append(QSqlField(QStringLiteral("Name")));
        record.append(QSqlField(QStringLiteral("DepartmentID")));
        bool refuse = true;
        QList<QSqlRecord> stored;
        PendingRow row([&](QSqlRecord &r) {
            if (refuse)
                throw DbError(QStringLiteral("refused"));
            r.setValue(QStringLiteral("DepartmentID"), 7);
            stored << r;
        });
        QSignalSpy changes(&row, &PendingRow::valueChanged);

        QVERIFY(!row.setValue(QStringLiteral("Name"), QStringLiteral("Sales"))); // nothing pending yet
        row.insert(record);
        QVERIFY(row.setValue(QStringLiteral("name"), QStringLiteral("Sales")));
        QVERIFY(!row.setValue(QStringLiteral("NoSuchField"), 1));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(0).toString(), QStringLiteral("Name"));

        QVERIFY_THROWS_EXCEPTION(DbError, row.post());
        QCOMPARE(row.state(), PendingRow::State::Insert);
        QCOMPARE(row.value(QStringLiteral("Name")).toString(), QStringLiteral("Sales"));

        refuse = false;
        row.post();
        QCOMPARE(row.state(), PendingRow::State::Browse);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(row.value(QStringLiteral("DepartmentID")).toInt(), 7); // the generated key comes back

        row.edit(stored.first());
        row.setValue(QStringLiteral("Name"), QStringLiteral("Other"));
        row.cancel();
        QCOMPARE(row.state(), PendingRow::State::Browse);
        row.post(); // nothing pending: nothing stored
        QCOMPARE(stored.size(), 1);
    }

    // A grid's rules decide before the store: a dropped row goes, a kept one stays as typed.
    void pendingRowRules_data()
    {
        QTest::addColumn<PendingRow::Verdict>("verdict");
        QTest::addColumn<PendingRow::State>("after");
        QTest::addColumn<int>("stores");
        QTest::newRow("store") << PendingRow::Verdict::Store << PendingRow::State::Browse << 1;
        QTest::newRow("drop") << PendingRow::Verdict::Drop << PendingRow::State::Browse << 0;
        QTest::newRow("keep") << PendingRow::Verdict::Keep << PendingRow::State::Insert << 0;
    }
    void pendingRowRules()
    {
        QFETCH(PendingRow::Verdict, verdict);
        QFETCH(PendingRow::State, after);
        QFETCH(int, stores);
        QSqlRecord record;
        record.append(QSqlField(QStringLiteral("Name")));
        record.append(QSqlField(QStringLiteral("DepartmentID")));
        int stored = 0;
        QString seenByRules;
        PendingRow row(
            [&](const QSqlRecord &r) {
                seenByRules = r.value(QStringLiteral("Name")).toString();
                return verdict;
            },
            [&](QSqlRecord &) { ++stored; });
        row.insert(record);
        row.setValue(QStringLiteral("Name"), QStringLiteral("Sales"));

        QCOMPARE(row.post(), verdict);
        QCOMPARE(seenByRules, QStringLiteral("Sales"));
        QCOMPARE(row.state(), after);
        QCOMPARE(stored, stores);
        QCOMPARE(row.value(QStringLiteral("Name")).toString(), QStringLiteral("Sales"));
        // Only what was given a value is written: the key is left to the table.
        QCOMPARE(PendingRow::givenValues(row.record()),
                 (QVariantMap{{QStringLiteral("Name"), QStringLiteral("Sales")}}));
    }

    // Only a new row that nothing was written into is dropped as untouched; writing the value a
    // field already holds counts as writing.
    void untouchedNewRow()
    {
        QSqlRecord record;
        record.append(QSqlField(QStringLiteral("Name"), QMetaType::fromType<QString>()));
        PendingRow row([](QSqlRecord &) {});

        row.insert(record);
        QVERIFY(!row.isTouched());
        QVERIFY(row.dropIfUntouched());
        QVERIFY(!row.isPending());

        row.insert(record);
        QVERIFY(row.setValue(QStringLiteral("Name"), row.value(QStringLiteral("Name"))));
        QVERIFY(row.isTouched());
        QVERIFY(!row.dropIfUntouched());
        QVERIFY(row.isNew());

        row.edit(record);
        QVERIFY(!row.isTouched()); // a fresh start forgets what was written before
        QVERIFY(!row.dropIfUntouched());
        QCOMPARE(row.state(), PendingRow::State::Edit);
    }
};

QTEST_GUILESS_MAIN(tst_EditingCommand)
#include "tst_editingcommand.moc"

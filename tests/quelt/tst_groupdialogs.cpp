// The Groups menu on the program's database: the group prompt behind Add Group and the member
// editor behind Edit Group Members.
#include "ProgramOnDatabase.h"

#include "quelt/QueltStartup.h"
#include "quelt/TfrmAddGroup.h"
#include "quelt/TfrmEditGroup.h"
#include "quelt/TfrmMain.h"
#include "core/db/DataSet.h"
#include "core/db/TdmADOQuelt.h"
#include "core/texts/TextCatalogue.h"
#include "widgets/GuardedCommand.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace quelt;
using namespace quelt::test;

namespace {

// Reads a list through the editor's own entries(), so the test sees the lists the same way the
// editor does.
QStringList entries(const QListWidget *list)
{
    return TfrmEditGroup::entries(list);
}

// Returns the stored names in GroupID order. A failed query gives a single "<error>" entry, so any
// comparison against real names fails.
QStringList groupNames(QSqlDatabase db)
{
    QSqlQuery q(db);
    QStringList names;
    if (!q.exec(QStringLiteral("SELECT Name FROM Groups ORDER BY GroupID")))
        return {QStringLiteral("<error>")};
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Runs the Add Group command with the name typed and the prompt's OK (or Cancel) pressed.
void addGroup(ProgramOnDatabase &r, const QString &name, bool ok = true)
{
    TfrmAddGroup *prompt = r.startup->frmAddGroup();
    // The zero-delay shot runs inside the modal loop that the menu trigger starts. The
    // activeModalWidget check makes it do nothing when the prompt is not the window shown.
    QTimer::singleShot(0, [=] {
        if (QApplication::activeModalWidget() != prompt)
            return;
        QVERIFY(prompt->Edit1->text().isEmpty()); // emptied every time it shows
        prompt->Edit1->setText(name);
        (ok ? prompt->Button2 : prompt->Button1)->click();
        // A refused name leaves the prompt open after its notice, so Cancel ends the modal loop
        // and lets trigger() return.
        if (prompt->isVisible())
            prompt->Button1->click(); // refused: cancel after looking
    });
    r.form->mnuAddGroup->trigger();
}

} // namespace

class tst_GroupDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clears the presenter so that the lambda editMembers installs, which captures a local list,
    // does not outlive that test.
    void cleanup() { GuardedCommand::setPresenter({}); }

    void addGroup()
    {
        ProgramOnDatabase r;
        if (!r.start(QStringLiteral("QSQLITE")))
            return;
        r.form->show();
        TfrmAddGroup *prompt = r.startup->frmAddGroup();
        QCOMPARE(prompt->windowTitle(), tx(360));
        QCOMPARE(prompt->Edit1->maxLength(), 50);

        ::addGroup(r, QString());
        ::addGroup(r, QStringLiteral("Sales"));
        ::addGroup(r, QStringLiteral("Sales"));
        ::addGroup(r, QStringLiteral("sales"));
        ::addGroup(r, QStringLiteral("Sales "));
        ::addGroup(r, QStringLiteral("Cancelled"), false);
        // The empty name gives text 371 and the second "Sales" gives the duplicate notice. "sales"
        // and "Sales " are accepted, so names are compared with case and with trailing spaces, and
        // the cancelled name adds nothing.
        QCOMPARE(r.env.platformNotices, (QStringList{tx(371), QStringLiteral("Group already exists")}));
        QCOMPARE(groupNames(r.tdb->db()), (QStringList{"Sales", "sales", "Sales "}));
        // The group lists of the program show them at once.
        QCOMPARE(r.dm->atblGroups->count(), 3);
    }

    void editMembers()
    {
        ProgramOnDatabase r;
        if (!r.start(QStringLiteral("QSQLITE")))
            return;
        r.form->show();
        ::addGroup(r, QStringLiteral("Sales"));
        QStringList shownMessages;
        GuardedCommand::setPresenter([&](const QString &message) { shownMessages << message; });
        TfrmEditGroup *editor = r.startup->frmEditGroup();
        editor->show();
        QCOMPARE(editor->windowTitle(), tx(361));
        // No group is chosen when the editor opens, so both lists start empty.
        QCOMPARE(editor->DBLookupComboBox1->currentIndex(), -1);
        QVERIFY(entries(editor->lbAvailableAccounts).isEmpty() && entries(editor->lbSelectedAccounts).isEmpty());

        editor->DBLookupComboBox1->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, so the test emits it itself to run the editor's
        // handler for a chosen group.
        Q_EMIT editor->DBLookupComboBox1->activated(0);
        QCOMPARE(entries(editor->lbAvailableAccounts), (QStringList{"1001", "1002", "2001"}));

        // Repeated clicks move consecutive entries; the last one leaves nothing selected.
        editor->lbAvailableAccounts->setCurrentRow(0);
        editor->sbtnSelectField->click();
        // After row 0 is moved, the next entry takes row 0, so the second click moves 1002.
        QCOMPARE(editor->lbAvailableAccounts->currentRow(), 0);
        editor->sbtnSelectField->click();
        QCOMPARE(entries(editor->lbAvailableAccounts), QStringList{"2001"});
        QCOMPARE(entries(editor->lbSelectedAccounts), (QStringList{"1001", "1002"}));
        editor->lbAvailableAccounts->setCurrentRow(0);
        editor->sbtnSelectField->click();
        // Moving the last available entry leaves no current row, and the three members are in
        // qryGroupMembers.
        QCOMPARE(editor->lbAvailableAccounts->currentRow(), -1);
        QCOMPARE(r.dm->qryGroupMembers->count(), 3);

        // Back again, by double click; nothing is left behind.
        editor->lbSelectedAccounts->setCurrentRow(1);
        // The double click moves 1002, at row 1, back. The current row stays 1, which is now 2001.
        Q_EMIT editor->lbSelectedAccounts->itemDoubleClicked(editor->lbSelectedAccounts->item(1));
        QCOMPARE(entries(editor->lbSelectedAccounts), (QStringList{"1001", "2001"}));
        QCOMPARE(entries(editor->lbAvailableAccounts), QStringList{"1002"});
        QCOMPARE(editor->lbSelectedAccounts->currentRow(), 1);

        // A write that fails shows the server's message and moves nothing.
        QVERIFY(r.tdb->exec(QStringLiteral("ALTER TABLE GroupMembers RENAME TO GroupMembersGone")).isEmpty());
        // With the table renamed the removal cannot be written: one message goes to the presenter
        // and both lists stay as they were.
        editor->sbtnUnselectField->click();
        QCOMPARE(shownMessages.size(), 1);
        QCOMPARE(entries(editor->lbSelectedAccounts), (QStringList{"1001", "2001"}));
        QCOMPARE(entries(editor->lbAvailableAccounts), QStringList{"1002"});
        editor->btnSave->click();
        QVERIFY(!editor->isVisible());
    }
};

QTEST_MAIN(tst_GroupDialogs)
#include "tst_groupdialogs.moc"

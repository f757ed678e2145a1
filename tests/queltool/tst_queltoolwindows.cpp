// The administrator tool's windows on the offscreen platform: the password gate and the locked
// main window, the captions, every command's confirmation, the rename and password dialogs with
// typed and pasted text, the purges, and the end of the tool when the connection fails.
#include "RecordingSink.h"
#include "ToolFixture.h"
#include "core/db/Schema.h"
#include "core/settings/AppPath.h"
#include "core/settings/MachineSettings.h"
#include "core/texts/TextCatalogue.h"
#include "queltool/FilteredLineEdit.h"
#include "queltool/TfrmChangePassword.h"
#include "queltool/TfrmEnterPassword.h"
#include "queltool/TfrmLastInList.h"
#include "queltool/TfrmMain.h"
#include "queltool/TfrmRenameSerialNumber.h"
#include "queltool/core/AdminPassword.h"
#include "queltool/core/PasswordHash.h"
#include "queltool/core/StartupRead.h"
#include "queltool/core/TdmADOQuelt.h"
#include "queltool/core/ToolTexts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quelt;
using namespace quelt::tool;
using namespace quelt::tool::test;
namespace schema = quelt::db::schema;

namespace {

// The one administrator password in this file: the gate is built with it, and the prompt tests
// compare every entry against it, so a lower-case "admin1" matches only because the prompt
// upper-cases what enters it.
const QString Password = QStringLiteral("ADMIN1");

// Runs `body`; the first modal dialog that opens meanwhile is handed to `act`, which must close it.
// Returns whether a dialog opened.
bool withDialog(const std::function<void(QDialog *)> &act, const std::function<void()> &body)
{
    // Set from inside the timer's lambda and read after body() returns; it stays false when body()
    // opens no modal dialog at all.
    bool seen = false;
    // A zero-interval timer fires on every pass of any event loop, including the nested loop a
    // modal dialog's exec() runs, so the lambda gets its turn while body() is still blocked inside
    // that dialog.
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Until a dialog is up there is no active modal widget, or it is not a QDialog, so the
        // lambda returns and the timer keeps polling.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The timer stops before act() runs, so only the first modal dialog is handed over; any
        // dialog opened later during body() is not seen here.
        timer.stop();
        seen = true;
        act(dialog);
        if (dialog->isVisible())
            dialog->reject(); // never leave a test waiting on a dialog
    });
    // Started before body() so that polling is already under way when body() opens its dialog and
    // blocks.
    timer.start();
    body();
    return seen;
}

// The main window of a tool whose gate was passed (or not) with the given entry.
struct Tool
{
    // Members are built in declaration order (sink, connectionFailures, dm, frmMain, gate), which
    // is why dm can take sink and a lambda writing connectionFailures, and frmMain can take dm;
    // reordering the fields would hand out members that are not yet built. The tests read
    // gate.passed() right after construction, so the gate settles its prompt inside its
    // constructor through the callback given here.
    explicit Tool(bool givePassword)
        : dm(sink, [this](const QString &t) { connectionFailures.append(t); })
        , frmMain(dm, sink)
        , gate(frmMain, dm, AdminPassword::plain(Password, AdminPassword::Source::Initial), sink,
               [givePassword](TfrmEnterPassword &prompt) {
                   // Rejecting stands for the user pressing Cancel; the gate is handed
                   // QDialog::Rejected and the tests expect the window to stay locked.
                   if (!givePassword) {
                       prompt.reject();
                       return prompt.result();
                   }
                   // The right password is put in the entry and the dialog accepted, so the gate
                   // is handed QDialog::Accepted.
                   prompt.ebPassword->setText(Password);
                   prompt.accept();
                   return prompt.result();
               })
    {
    }
    // Declared before dm because dm's constructor receives it.
    RecordingSink sink;
    // Every text dm reports through its connection-failure callback is appended here, one entry
    // per failure.
    QStringList connectionFailures;
    TdmADOQuelt dm;
    TfrmMain frmMain;
    // Built last, from the finished frmMain and dm.
    TfrmLastInList gate;
};

// True only when all five controls the gate governs are enabled.
bool unlocked(const TfrmMain &w)
{
    return w.pcMaster->isEnabled() && w.mnuChangePassword->isEnabled() && w.mnuRefreshData->isEnabled()
        && w.mnuDatabase->menuAction()->isEnabled() && w.mnuTools->menuAction()->isEnabled();
}

// Not simply !unlocked: every one of the five must be disabled, so a window left half enabled
// fails both locked() and unlocked().
bool locked(const TfrmMain &w)
{
    return !w.pcMaster->isEnabled() && !w.mnuChangePassword->isEnabled() && !w.mnuRefreshData->isEnabled()
        && !w.mnuDatabase->menuAction()->isEnabled() && !w.mnuTools->menuAction()->isEnabled();
}

void writeFile(const QString &path, const QByteArray &content)
{
    // Opened with Truncate, so an existing file is replaced rather than appended to.
    QFile file(path);
    // QVERIFY inside a helper returns only from the helper: a failed open is recorded as a failure
    // and nothing is written, but the calling test keeps running.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

// Declares a fixture named `f` in the caller's scope on the SQLite driver and fails the test with
// the fixture's own error text if it cannot open; since QVERIFY2 returns, it may only be used in a
// void test function.
#define OPEN_SQLITE(f)                        \
    ToolFixture f(QStringLiteral("QSQLITE")); \
    QVERIFY2(f.open(), qPrintable(f.errorText()))

class tst_QueltToolWindows : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for the whole run; it holds the machine settings store file and is
    // removed when the test object is destroyed.
    QTemporaryDir m_machine;
    QString storePath() const { return m_machine.filePath(QStringLiteral("machine.conf")); }

private Q_SLOTS:
    // Runs once before any test, pointing the machine settings at the file inside m_machine.
    void initTestCase() { qputenv("QUELT_MACHINE_SETTINGS", storePath().toLocal8Bit()); }
    // Runs before each test, so each starts with no store; tests that need one write it
    // themselves, and the "key missing" refusal depends on its absence.
    void init() { QFile::remove(storePath()); }

    void cancelLeavesTheWindowLockedForTheRun()
    {
        OPEN_SQLITE(f);
        // The gate's prompt is cancelled.
        Tool tool(false);
        QVERIFY(!tool.gate.passed());
        QVERIFY(locked(tool.frmMain));
        // Cancelling also skips the connection, so the department grid holds no rows.
        QVERIFY(!tool.dm.isConnected());
        QCOMPARE(tool.frmMain.dbgCustomers->model()->rowCount(), 0);
        // Exit, the Help menu and About stay usable while everything else is locked.
        QVERIFY(tool.frmMain.mnuExit->isEnabled());
        QVERIFY(tool.frmMain.mnuHelp->menuAction()->isEnabled());
        QVERIFY(tool.frmMain.mnuAbout->isEnabled());
        // Refresh Data's F5 does nothing while it is disabled.
        tool.frmMain.show();
        // The key click below only reaches the window once it is shown and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&tool.frmMain));
        QTest::keyClick(&tool.frmMain, Qt::Key_F5);
        QVERIFY(!tool.dm.isConnected());
        // Nothing was shown to the user: no error, no question.
        QVERIFY(tool.sink.shown.isEmpty());
    }

    void rightPasswordConnectsAndUnlocks()
    {
        OPEN_SQLITE(f);
        Tool tool(true);
        QVERIFY(tool.gate.passed());
        QVERIFY(tool.dm.isConnected());
        QVERIFY(unlocked(tool.frmMain));
        // These counts come from the fixture's sample rows: three departments, two machines and
        // two groups for the first, current department.
        QCOMPARE(tool.frmMain.dbgCustomers->model()->rowCount(), 3);
        QCOMPARE(tool.frmMain.dbgMachinesMaster->model()->rowCount(), 2);
        QCOMPARE(tool.frmMain.dbgGroups->model()->rowCount(), 2);
        QVERIFY(tool.sink.shown.isEmpty());

        // Choosing a department in its list re-scopes the other lists.
        tool.frmMain.dbgCustomers->selectRow(1);
        QCOMPARE(tool.dm.MSTblDepartments().currentRow(), 1);
        QCOMPARE(tool.frmMain.dbgMachinesMaster->model()->rowCount(), 1);
        QCOMPARE(tool.frmMain.dbgGroups->model()->index(0, 0).data().toString(), QStringLiteral("Yard"));
        // After re-scoping, the first machine row is current.
        QCOMPARE(tool.frmMain.dbgMachinesMaster->currentIndex().row(), 0);
    }

    void promptTestsTheWholeEntry_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right") << "ADMIN1" << true;
        QTest::newRow("pasted in lower case") << "admin1" << true; // the prompt upper-cases what enters it
        QTest::newRow("wrong") << "ADMIN2" << false;
        QTest::newRow("empty") << "" << false;
        // One character too many: the entry is compared whole, not by prefix.
        QTest::newRow("longer") << "ADMIN12" << false;
        // A trailing blank is not trimmed off before the comparison.
        QTest::newRow("blank after") << "ADMIN1 " << false;
    }
    void promptTestsTheWholeEntry()
    {
        QFETCH(QString, pasted);
        QFETCH(bool, opens);
        RecordingSink sink;
        const AdminPassword password = AdminPassword::plain(Password, AdminPassword::Source::Initial);
        TfrmEnterPassword prompt(password, sink);
        QCOMPARE(prompt.windowTitle(), tx(178));
        QCOMPARE(prompt.lblPassword->text(), tx(179));
        QCOMPARE(prompt.ebPassword->echoMode(), QLineEdit::Password);
        prompt.show();
        // insert() stands for a paste, as opposed to keyClicks, which types key by key.
        prompt.ebPassword->insert(pasted);
        prompt.btnOK->click();
        QCOMPARE(prompt.result() == QDialog::Accepted, opens);
        // Acceptance closes the prompt; a refusal leaves it open for another try.
        QCOMPARE(prompt.isVisible(), !opens);
        if (!opens) {
            // A refusal shows exactly one message, the wrong-password text, as an error.
            QCOMPARE(sink.texts(), QStringList{tx(ToolTexts::WrongPassword)});
            QCOMPARE(sink.shown.first().type, MsgDlgType::mtError);
            // The refused entry is cleared.
            QCOMPARE(prompt.ebPassword->text(), QString());
            // Retries are unlimited.
            QTest::keyClicks(prompt.ebPassword, QStringLiteral("admin1"));
            prompt.btnOK->click();
            QCOMPARE(prompt.result(), int(QDialog::Accepted));
        } else {
            QVERIFY(sink.shown.isEmpty());
        }
    }

    void cancelOnThePromptTestsNothing()
    {
        RecordingSink sink;
        const AdminPassword password = AdminPassword::plain(Password, AdminPassword::Source::Initial);
        TfrmEnterPassword prompt(password, sink);
        prompt.show();
        // A wrong entry is in the box, yet Cancel neither checks it nor shows a message.
        prompt.ebPassword->setText(QStringLiteral("WRONG"));
        prompt.btnCancel->click();
        QCOMPARE(prompt.result(), int(QDialog::Rejected));
        QVERIFY(sink.shown.isEmpty());
    }

    void captionsComeFromTheTexts()
    {
        OPEN_SQLITE(f);
        Tool tool(true);
        const TfrmMain &w = tool.frmMain;
        // The title is the caption text, then " - [ MS SQL ] - V" and a version, then " (" and
        // another text, ending in ")"; the platform label reads the same although the fixture runs
        // on SQLite.
        QVERIFY2(w.windowTitle().startsWith(tx(164) + QStringLiteral(" - [ MS SQL ] - V")),
                 qPrintable(w.windowTitle()));
        QVERIFY(w.windowTitle().endsWith(QLatin1Char(')')));
        QVERIFY(w.windowTitle().contains(QStringLiteral(" (") + tx(83) + QLatin1Char(' ')));
        // Each pair is a caption read from the window and the text number it must equal.
        const QList<QPair<QString, int>> captions{{w.mnuFile->title(), 1},
                                                  {w.mnuChangePassword->text(), 150},
                                                  {w.mnuRefreshData->text(), 35},
                                                  {w.mnuDatabase->title(), 151},
                                                  {w.mnuRenameSerialNumber->text(), 155},
                                                  {w.mnuDeleteAllGroups->text(), 374},
                                                  {w.mnuTools->title(), 158},
                                                  {w.mnuPurgeArchiveDirectory->text(), 160},
                                                  {w.mnuAbout->text(), 17},
                                                  {w.btnEditDepartment->text(), 4},
                                                  {w.Button1->text(), 359},
                                                  {w.btnResetMachine->text(), 186},
                                                  {w.btnResetAccount->text(), 187},
                                                  {w.pcMaster->tabText(0), 188}};
        for (const auto &c : captions)
            QCOMPARE(c.first, tx(c.second));
        QCOMPARE(w.dbgMachinesMaster->model()->headerData(0, Qt::Horizontal).toString(), tx(55));
        QCOMPARE(w.dbgAccountCodes->model()->headerData(1, Qt::Horizontal).toString(), tx(66));
        QCOMPARE(w.dbgCustomers->model()->headerData(0, Qt::Horizontal).toString(), tx(28));
        // The department grid shows its first column and hides the second.
        QVERIFY(!w.dbgCustomers->isColumnHidden(0));
        QVERIFY(w.dbgCustomers->isColumnHidden(1));
        QCOMPARE(w.mnuRefreshData->shortcut(), QKeySequence(Qt::Key_F5));
        // The Temp folder under the fixture's folder must exist once the tool has started.
        QVERIFY(QFileInfo(f.folder() + QStringLiteral("Temp")).isDir());
        // The database tab is the current tab.
        QCOMPARE(w.pcMaster->currentWidget(), w.tsDatabase);
    }

    // Deletes, resets and the rename go on only on Yes; closing the question is no consent.
    void commandsGoOnOnlyOnYes_data()
    {
        // Each of the twelve commands gets three rows, Yes, No and closed, 36 in all; mrCancel
        // stands for a question closed without an answer.
        QTest::addColumn<QString>("handler");
        QTest::addColumn<int>("question");
        QTest::addColumn<int>("answer");
        const QList<QPair<const char *, int>> commands{
            {"btnResetMachineClick", 165},       {"btnResetAccountClick", 166},
            {"mnuDeleteDepartmentClick", 167},   {"mnuDeleteMachineClick", 168},
            {"mnuDeleteAllMachinesClick", 169},  {"mnuRenameSerialNumberClick", 207},
            {"mnuDeleteAccountClick", 170},      {"mnuDeleteAllAccountsClick", 171},
            {"mnuDeleteGroupClick", 375},        {"mnuDeleteAllGroupsClick", 376},
            {"mnuPurgeTempDirectoryClick", 212}, {"mnuPurgeArchiveDirectoryClick", 213}};
        for (const auto &c : commands) {
            // Row names read like "btnResetMachineClick yes".
            QTest::addRow("%s yes", c.first) << QString::fromLatin1(c.first) << c.second << int(mrYes);
            QTest::addRow("%s no", c.first) << QString::fromLatin1(c.first) << c.second << int(mrNo);
            QTest::addRow("%s closed", c.first) << QString::fromLatin1(c.first) << c.second << int(mrCancel);
        }
    }
    void commandsGoOnOnlyOnYes()
    {
        QFETCH(QString, handler);
        QFETCH(int, question);
        QFETCH(int, answer);
        OPEN_SQLITE(f);
        Tool tool(true);
        // The purges are checked by their folder, every other command by the database.
        const bool purge = handler.startsWith(QStringLiteral("mnuPurge"));
        // The purge folder is read from the current department's row: TemporaryDirectory when the
        // handler's name contains "Temp", otherwise ArchiveDirectory.
        const QString folder
            = tool.dm.MSTblDepartments()
                  .currentValue(handler.contains(QStringLiteral("Temp")) ? QStringLiteral("TemporaryDirectory")
                                                                         : QStringLiteral("ArchiveDirectory"))
                  .toString();
        if (purge)
            writeFile(folder + QStringLiteral("/SN0001-2024-01-02-03-04-05.R01"), "report");
        // Taken after the file is written and before the command runs.
        const QStringList before = f.snapshot();

        // The sink answers the confirmation question with this row's button.
        tool.sink.answers = {answer};
        const bool dialogShown = withDialog(
            [](QDialog *dialog) {
                // Only the rename opens a dialog; its act checks that the old number shows the
                // first machine's SN0001, read-only, and types NEW001 as the new one.
                auto *rename = qobject_cast<TfrmRenameSerialNumber *>(dialog);
                QVERIFY(rename);
                QCOMPARE(rename->ebOldSerialNumber->text(), QStringLiteral("SN0001"));
                QVERIFY(rename->ebOldSerialNumber->isReadOnly());
                QTest::keyClicks(rename->ebNewSerialNumber, QStringLiteral("NEW001"));
                rename->btnOk->click();
            },
            [&] { QVERIFY(QMetaObject::invokeMethod(&tool.frmMain, handler.toLatin1().constData())); });

        QVERIFY(!tool.sink.shown.isEmpty());
        const RecordingSink::Shown &asked = tool.sink.shown.first();
        QCOMPARE(asked.type, MsgDlgType::mtConfirmation);
        // Every command asks with a Yes/No confirmation.
        QCOMPARE(asked.buttons, MsgDlgButtons(mbYes | mbNo));
        QVERIFY(asked.text.startsWith(tx(question)));
        // For a purge the question is followed by a newline and the folder path, cleaned and in
        // native separators.
        if (purge)
            QCOMPARE(asked.text, tx(question) + QLatin1Char('\n') + QDir::toNativeSeparators(QDir::cleanPath(folder)));
        // Exactly one message: the question, and no error after either answer.
        QCOMPARE(tool.sink.shown.size(), 1); // no error either way

        const bool goesOn = answer == mrYes;
        // A dialog opens only for the rename, and only after Yes. For example
        // "mnuPurgeTempDirectoryClick no" gives goesOn false, so no dialog is expected and the
        // .R01 file must still be there, leaving the folder not empty.
        QCOMPARE(dialogShown, goesOn && handler == QLatin1String("mnuRenameSerialNumberClick"));
        if (purge)
            QCOMPARE(QDir(folder).isEmpty(), goesOn);
        else
            QCOMPARE(f.snapshot() != before, goesOn);
    }

    void renameWithNoMachineAsksNothing()
    {
        OPEN_SQLITE(f);
        Tool tool(true);
        // Called on the data module directly, so no question is asked.
        tool.dm.DeleteAllMachines();
        QVERIFY(tool.dm.mstblMachines().isEmpty());
        const QStringList before = f.snapshot();
        // The act does nothing: with no machine the rename must open no dialog, ask no question
        // and change nothing.
        const bool dialogShown = withDialog([](QDialog *) {}, [&] { tool.frmMain.mnuRenameSerialNumberClick(); });
        QVERIFY(!dialogShown);
        QVERIFY(tool.sink.shown.isEmpty());
        QCOMPARE(f.snapshot(), before);
    }

    void renameDialogChecksTheWholeEntry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("entry"); // the edit's text after OK
        // Holds a text number; 0 means the dialog accepted the entry.
        QTest::addColumn<int>("refusedWith"); // 0: accepted
        // Typed key by key, the edit drops '-', ' ' and '*' but keeps '$' and lower case, leaving
        // the seven characters "abc12$3".
        QTest::newRow("typed, filtered") << "ab-c 1*2$3"
                                         << ""
                                         << "abc12$3" << 0;
        QTest::newRow("exactly 6, lower case kept") << "abc12$"
                                                    << ""
                                                    << "abc12$" << 0;
        // Five characters are one short of the six the dialog requires.
        QTest::newRow("5 characters") << "ABC12"
                                      << ""
                                      << "ABC12" << ToolTexts::SerialTooShort;
        // The paste is trimmed in the edit itself, leaving the four characters "AB12", which is
        // too short.
        QTest::newRow("pasted with blanks around") << ""
                                                   << "  AB12  "
                                                   << "AB12" << ToolTexts::SerialTooShort;
        QTest::newRow("pasted, trimmed to 6") << ""
                                              << " \tABC123 "
                                              << "ABC123" << 0;
        // Trimming removes only outer blanks; the inner blank stays in the edit and is refused.
        QTest::newRow("pasted blank inside") << ""
                                             << "ABC 123"
                                             << "ABC 123" << ToolTexts::SerialCharacters;
        QTest::newRow("pasted quote") << ""
                                      << "AB'; --1"
                                      << "AB'; --1" << ToolTexts::SerialCharacters;
        // Nineteen letters typed, sixteen kept.
        QTest::newRow("at most 16 kept") << "ABCDEFGHIJKLMNOPQRS"
                                         << ""
                                         << "ABCDEFGHIJKLMNOP" << 0;
    }
    void renameDialogChecksTheWholeEntry()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, entry);
        QFETCH(int, refusedWith);
        RecordingSink sink;
        TfrmRenameSerialNumber dialog(sink);
        QCOMPARE(dialog.windowTitle(), tx(180));
        QCOMPARE(dialog.lblText1->text(), tx(183));
        dialog.show();
        // A row supplies either typed or pasted text; the other column is empty and adds nothing.
        QTest::keyClicks(dialog.ebNewSerialNumber, typed);
        dialog.ebNewSerialNumber->insert(pasted);
        dialog.btnOk->click();
        // The edit's text after OK shows that any trimming has been applied to the edit itself,
        // not just to the checked value.
        QCOMPARE(dialog.ebNewSerialNumber->text(), entry);
        if (refusedWith) {
            // A refused entry leaves the dialog open, with exactly one message.
            QVERIFY(dialog.isVisible());
            QCOMPARE(sink.texts(), QStringList{tx(refusedWith)});
        } else {
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(sink.shown.isEmpty());
        }
    }

    void renameOntoANumberInUseChangesNothing()
    {
        OPEN_SQLITE(f);
        Tool tool(true);
        const QStringList before = f.snapshot();
        withDialog(
            [](QDialog *dialog) {
                auto *rename = qobject_cast<TfrmRenameSerialNumber *>(dialog);
                // SN0002 is already taken in the fixture's data, so the dialog is accepted but the
                // rename must be refused.
                QTest::keyClicks(rename->ebNewSerialNumber, QStringLiteral("SN0002"));
                rename->btnOk->click();
            },
            [&] { tool.frmMain.mnuRenameSerialNumberClick(); });
        // The sink records the confirmation question and then the in-use message, and the database
        // still matches its earlier snapshot.
        QCOMPARE(tool.sink.texts(), (QStringList{tx(207), tx(ToolTexts::SerialNumberInUse)}));
        QCOMPARE(f.snapshot(), before);
    }

    void purgeRefusesUnsafeFolders_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shownPath");
        // An empty shownPath means the refusal message carries no path line.
        QTest::newRow("null") << QVariant() << QString();
        QTest::newRow("empty") << QVariant(QString()) << QString();
        QTest::newRow("root") << QVariant(QStringLiteral("/")) << QStringLiteral("/");
        QTest::newRow("relative") << QVariant(QStringLiteral("Temporary")) << QStringLiteral("Temporary");
        // "{link}" is a placeholder: the symlink's path is known only once the fixture's folder
        // exists, so the test body puts it in.
        QTest::newRow("link") << QVariant(QStringLiteral("{link}")) << QStringLiteral("{link}");
    }
    void purgeRefusesUnsafeFolders()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, shownPath);
        OPEN_SQLITE(f);
        QTemporaryDir outside;
        // A file outside the fixture that must survive, whichever folder the purge is pointed at.
        writeFile(outside.filePath(QStringLiteral("keep.txt")), "keep");
        const QString link = f.folder() + QStringLiteral("TempLink");
        // A symbolic link inside the fixture's folder pointing at the outside folder; the test
        // fails where links cannot be made.
        QVERIFY(QFile::link(outside.path(), link));
        if (value.toString() == QLatin1String("{link}"))
            value = link;
        shownPath.replace(QStringLiteral("{link}"), link);
        // A null row is bound as a typed null QString, so the column is set to NULL rather than to
        // an empty string.
        f.exec(QStringLiteral("UPDATE Departments SET TemporaryDirectory = :t WHERE DepartmentID = :d"),
               {{QStringLiteral(":t"), value.isNull() ? QVariant(QMetaType::fromType<QString>()) : value},
                {QStringLiteral(":d"), f.sample().north}});
        // Built after the update so the tool loads the changed row; the test relies on the north
        // department being current once loaded.
        Tool tool(true);
        tool.frmMain.mnuPurgeTempDirectoryClick();
        const QString expected = shownPath.isEmpty()
            ? tx(ToolTexts::FolderCannotBePurged)
            : tx(ToolTexts::FolderCannotBePurged) + QLatin1Char('\n') + shownPath;
        QCOMPARE(tool.sink.texts(), QStringList{expected}); // refused before anything is asked
        QCOMPARE(tool.sink.shown.first().type, MsgDlgType::mtError);
        // The file reached through the link, or below the root, is still there.
        QVERIFY(QFile::exists(outside.filePath(QStringLiteral("keep.txt"))));
    }

    void changePasswordStoresTheHash()
    {
        // A store containing only the section and Language, so the dialog has somewhere to write.
        writeFile(storePath(), "[Quelt]\r\nLanguage=0\r\n");
        RecordingSink sink;
        TfrmChangePassword dialog(sink);
        QCOMPARE(dialog.windowTitle(), tx(173));
        // An entry is capped at 20 characters.
        QCOMPARE(dialog.ebNewPassword->maxLength(), 20);
        dialog.show();
        QTest::keyClicks(dialog.ebNewPassword, QStringLiteral("new-pw 9!"));
        // Typing "new-pw 9!" drops '-', ' ' and '!' and upper-cases the rest, giving "NEWPW9".
        QCOMPARE(dialog.ebNewPassword->text(), QStringLiteral("NEWPW9")); // filtered and upper-cased as typed
        dialog.ebConfirmPassword->insert(QStringLiteral("newpw9")); // pasted: upper-cased too
        dialog.btnOK->click();
        QVERIFY(sink.shown.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The store is opened afresh to read what the dialog wrote.
        const auto key = MachineSettings::open(false);
        const auto stored = key->readString(QStringLiteral("OperatingMode"));
        // OperatingMode holds a value with the hash marker, not the plain password.
        QVERIFY(stored && PasswordHash::hasMarker(*stored));
        // Read back the way the tool reads it at startup, the stored value must accept the new
        // password, closing the round trip.
        QVERIFY(readStartupValues(key.get(), AdminPassword(), {}).adminPassword.accepts(QStringLiteral("NEWPW9")));
    }

    void changePasswordRefusals_data()
    {
        QTest::addColumn<QByteArray>("store"); // "-": the key is missing
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        // A too-short entry and a mismatch share one two-line message.
        const QString shortOrDifferent = tx(176) + QLatin1Char('\n') + tx(177);
        const QByteArray key("[Quelt]\r\nLanguage=0\r\n");
        // Four characters are refused, while the five-character rows below get past the length
        // check.
        QTest::newRow("4 characters") << key << "ABCD"
                                      << "ABCD" << shortOrDifferent;
        QTest::newRow("different") << key << "ABCDE"
                                   << "ABCDF" << shortOrDifferent;
        QTest::newRow("pasted blank") << key << "ABC DE"
                                      << "ABC DE" << tx(ToolTexts::PasswordCharacters);
        QTest::newRow("key missing") << QByteArray("-") << "ABCDE"
                                     << "ABCDE" << tx(ToolTexts::PasswordNotStored);
    }
    void changePasswordRefusals()
    {
        QFETCH(QByteArray, store);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        // With "-" nothing is written, and since init() removed the store, the key is missing.
        if (store != "-")
            writeFile(storePath(), store);
        RecordingSink sink;
        TfrmChangePassword dialog(sink);
        dialog.show();
        dialog.ebNewPassword->insert(first);
        dialog.ebConfirmPassword->insert(second);
        dialog.btnOK->click();
        QCOMPARE(sink.texts(), QStringList{message});
        QVERIFY(dialog.isVisible());
        // Unlike the password prompt, a refusal keeps the entries.
        QCOMPARE(dialog.ebNewPassword->text(), first); // the entries stay as typed
        if (store == "-") {
            // The refused change must not bring the store into being.
            QVERIFY(!QFile::exists(storePath())); // no key is created
        } else {
            const auto key = MachineSettings::open(false);
            // Nor is any password value written into an existing store.
            QVERIFY(!key->readString(QStringLiteral("OperatingMode")));
        }
    }

    void refreshDataMakesTheFirstDepartmentCurrent()
    {
        OPEN_SQLITE(f);
        Tool tool(true);
        // Makes the third department current before the refresh.
        tool.frmMain.dbgCustomers->selectRow(2);
        QCOMPARE(tool.dm.MSTblDepartments().currentRow(), 2);
        // Refresh Data is triggered through its action, the same path its F5 shortcut takes.
        tool.frmMain.mnuRefreshData->trigger();
        QCOMPARE(tool.dm.MSTblDepartments().currentRow(), 0);
        QCOMPARE(tool.frmMain.dbgCustomers->currentIndex().row(), 0);
        // Back on the first department, whose two machines are shown again.
        QCOMPARE(tool.frmMain.dbgMachinesMaster->model()->rowCount(), 2);
    }

    void failedReconnectionClosesTheWindow()
    {
        OPEN_SQLITE(f);
        Tool tool(true);
        tool.frmMain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tool.frmMain));
        // Points the database settings at a file that does not exist, so reconnecting on refresh
        // must fail.
        writeFile(f.folder() + QStringLiteral("QueltDB.ini"),
                  "[QueltDatabase]\r\nDriver=SQLite\r\nServerName=HOST\r\nDatabaseName=gone.sqlite\r\n");
        tool.frmMain.mnuRefreshData->trigger();
        // The failure is reported once through the data module's callback, naming the database and
        // the server from the file.
        QCOMPARE(tool.connectionFailures.size(), 1);
        QVERIFY(tool.connectionFailures.first().startsWith(
            QStringLiteral("Error connecting to database gone.sqlite on server HOST\n")));
        // After a failed reconnection the main window no longer shows.
        QVERIFY(!tool.frmMain.isVisible());
    }

    void headingButtonsDoNothing()
    {
        OPEN_SQLITE(f);
        Tool tool(true);
        const QStringList before = f.snapshot();
        // Both heading buttons are clicked; neither may show a message or change the database.
        tool.frmMain.btnEditDepartment->click();
        tool.frmMain.Button1->click();
        QVERIFY(tool.sink.shown.isEmpty());
        QCOMPARE(f.snapshot(), before);
    }
};

// Provides main(), which creates the QApplication these widgets need and runs every private slot
// as a test.
QTEST_MAIN(tst_QueltToolWindows)
#include "tst_queltoolwindows.moc"

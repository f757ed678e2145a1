// The department dialog: its filters and limits, the IMAP/POP3 controls, the checks on OK, the
// folder buttons and the connection test; Add and Edit Department through the main window's
// menu with OK, Cancel and a failed store; the department chooser.
#include "ProgramOnDatabase.h"

#include "core/db/EditingCommand.h"
#include "core/db/PendingRow.h"
#include "core/db/Schema.h"
#include "core/db/TdmADOQuelt.h"
#include "core/mail/MailError.h"
#include "core/mail/MailboxClientFactory.h"
#include "core/settings/AppPath.h"
#include "core/texts/TextCatalogue.h"
#include "quelt/DbEdit.h"
#include "quelt/DbGrid.h"
#include "quelt/TfrmAddDepartment.h"
#include "quelt/TfrmMain.h"
#include "quelt/TfrmSelectCustomer.h"
#include "widgets/TFolderDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlField>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QPointer>
#include <QTimer>

#include <optional>

using namespace quelt;
using namespace quelt::test;

namespace {

// Mailboxes that fail as told, recording the settings each was opened with.
class FakeMailboxes : public mail::MailboxClientFactory
{
public:
    // open appends its settings to the owner's list before deciding whether to fail, so failed
    // attempts are counted as well. close counts in the owner's closes.
    class Client : public mail::MailboxClient
    {
    public:
        Client(const FakeMailboxes &owner, mail::MailboxSettings settings)
            : m_owner(owner)
            , m_settings(std::move(settings))
        {
        }
        mail::MailProtocol protocol() const override { return m_settings.protocol; }
        void open() override
        {
            // Recording happens through the owner, so tests read every attempt from the factory
            // after the dialog has dropped its client.
            m_owner.opened << m_settings;
            // A copy of the scripted error is thrown, so one failure setting makes every open fail
            // the same way.
            if (m_owner.failure)
                throw *m_owner.failure;
            m_open = true;
        }
        bool isOpen() const override { return m_open; }
        int messageCount() const override { return 0; }
        QByteArray retrieve(int) override { return {}; }
        void deleteMessages(const QList<int> &) override {}
        void close() override
        {
            ++m_owner.closes;
            m_open = false;
        }

    private:
        // The client keeps a reference to its factory, so it must not outlive the factory.
        const FakeMailboxes &m_owner;
        mail::MailboxSettings m_settings;
        bool m_open = false;
    };

    // Each call gives a new client bound to this factory and to a copy of the settings.
    std::unique_ptr<mail::MailboxClient> create(const mail::MailboxSettings &settings) const override
    {
        return std::make_unique<Client>(*this, settings);
    }

    // When empty, open succeeds.
    std::optional<mail::MailError> failure;
    // These are mutable because create and the clients only hold a const factory.
    mutable QList<mail::MailboxSettings> opened;
    mutable int closes = 0;
};

// Starts from every Departments column as a null field, then sets the given values. Columns not in
// the map therefore stay NULL.
QSqlRecord departmentRecord(const QVariantMap &values)
{
    QSqlRecord record;
    for (const QString &name : db::schema::columnNames(db::schema::Departments))
        record.append(QSqlField(name));
    for (auto it = values.begin(); it != values.end(); ++it)
        record.setValue(it.key(), it.value());
    return record;
}

// A department whose every mandatory field is filled.
QVariantMap completeDepartment()
{
    return {{"Name", "Sales"},
            {"MailBoxID", "meters"},
            {"Password", "secret"},
            {"MailServer", "mail.example.org"},
            {"ArchiveDirectory", "/srv/quelt/Archive"},
            {"TemporaryDirectory", "/srv/quelt/Temporary"},
            {"DefaultChargeBW", "0.0100"},
            {"DefaultChargeColour", "0.0800"},
            {"MailType", 0},
            {"PopPort", 110},
            {"ImapPort", 143},
            {"IMAPFolder", "INBOX"},
            {"UseSSL", true}};
}

// The dialog on a pending row, outside any command.
struct DialogOnRow
{
    // Member order matters: env, mailboxes and stored are built before row and dialog, which use
    // them. Storing the row appends to stored instead of writing anywhere. The record is put into
    // the row only after the dialog exists.
    explicit DialogOnRow(const QVariantMap &values = completeDepartment())
        : row([this](QSqlRecord &r) { stored << r; })
        , dialog(row, env.messages, mailboxes)
    {
        row.edit(departmentRecord(values));
    }

    QueltTestEnvironment env;
    FakeMailboxes mailboxes;
    QList<QSqlRecord> stored;
    db::PendingRow row;
    TfrmAddDepartment dialog;
};

QLineEdit *editNamed(TfrmAddDepartment &dialog, const QString &name)
{
    return dialog.findChild<QLineEdit *>(name);
}

// The character is sent as key text with Key_unknown, so the edit's input filtering sees it
// exactly as a typed key.
void typeCharacter(QWidget *widget, QChar c)
{
    // QTest::keyClicks cannot send characters outside ASCII.
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The old text is selected and deleted first. The new text then goes in one key at a time, so
// per-key filters and limits apply to each character.
void typeText(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text)
        typeCharacter(edit, c);
}

QString departmentName(QSqlDatabase db, int id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Name FROM Departments WHERE DepartmentID = :id"));
    q.bindValue(QStringLiteral(":id"), id);
    if (!q.exec() || !q.next())
        return QStringLiteral("<none>");
    return q.value(0).toString();
}

} // namespace

class tst_AddDepartment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Language 0 is set so the tx() texts the tests compare against are the design texts.
    void initTestCase()
    {
        // Tests see the design's texts.
        TextCatalogue::instance().setLanguage(0);
    }

    // "shown" is the edit's text afterwards, and "stored" is the value that reaches the pending
    // row. A typed but null QVariant means the field must be NULL.
    void filters_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("stored");

        // The letters a to e are separated by control codes. Dropping every control code leaves
        // "abcde".
        const QString controls = QStringLiteral("a\x16"
                                                "b\x18"
                                                "c\x1b"
                                                "d\x7f"
                                                "e");
        QTest::newRow("name takes blanks") << "dbeDName"
                                           << "North Wing ~1" << false << "North Wing ~1" << QVariant("North Wing ~1");
        QTest::newRow("name drops control and high codes")
            << "dbeDName" << controls + QStringLiteral("é€") << false << "abcde" << QVariant("abcde");
        // Pasting goes through the same filter: the tab, the control code and the non-ASCII letter
        // disappear.
        QTest::newRow("pasted name is filtered")
            << "dbeDName" << QStringLiteral("Main\tHall\x01é") << true << "MainHall" << QVariant("MainHall");
        QTest::newRow("name stops at 50") << "dbeDName" << QString(60, QLatin1Char('n')) << false
                                          << QString(50, QLatin1Char('n')) << QVariant(QString(50, QLatin1Char('n')));
        QTest::newRow("pasted name stops at 50")
            << "dbeDName" << QString(60, QLatin1Char('n')) << true << QString(50, QLatin1Char('n'))
            << QVariant(QString(50, QLatin1Char('n')));
        QTest::newRow("mailbox drops blanks") << "dbeDMailBoxID"
                                              << "me ters" << false << "meters" << QVariant("meters");
        QTest::newRow("pasted mailbox drops blanks") << "dbeDMailBoxID"
                                                     << " me ters " << true << "meters" << QVariant("meters");
        QTest::newRow("password drops blanks and codes")
            << "dbeDPassword" << controls + QStringLiteral(" ü") << false << "abcde" << QVariant("abcde");
        QTest::newRow("password stops at 20")
            << "dbeDPassword" << QString(25, QLatin1Char('p')) << false << QString(20, QLatin1Char('p'))
            << QVariant(QString(20, QLatin1Char('p')));
        QTest::newRow("server drops blanks")
            << "dbeDMailServer"
            << "mail .example.org" << false << "mail.example.org" << QVariant("mail.example.org");
        QTest::newRow("folder drops blanks") << "DBEdImapFolder"
                                             << "Meter Reports" << false << "MeterReports" << QVariant("MeterReports");
        QTest::newRow("port takes digits only") << "DBEdPopport"
                                                << "9 9x5" << false << "995" << QVariant(995);
        // A pasted port containing a letter is refused as a whole, so the fixture's 143 stays.
        QTest::newRow("pasted port with letters is refused") << "DBEdImapPort"
                                                             << "99a3" << true << "143" << QVariant(143);
        // Nine nines still fit an int, but a tenth digit (9999999999) would exceed 2147483647. The
        // last two keys are therefore refused.
        QTest::newRow("port beyond an integer is refused")
            << "DBEdPopport"
            << "99999999999" << false << "999999999" << QVariant(999999999);
        QTest::newRow("cleared port is NULL") << "DBEdPopport"
                                              << "" << false << "" << QVariant(QMetaType::fromType<int>());
        // The fifth decimal is refused, so 0.12345 stays 0.1234.
        QTest::newRow("charge with four decimals") << "dbeDDefaultCharge"
                                                   << "0.12345" << false << "0.1234" << QVariant("0.1234");
        // A comma is kept in the text, but the stored value uses a point and four decimals.
        QTest::newRow("charge with a comma") << "DBEdit1"
                                             << "1,5" << false << "1,5" << QVariant("1.5000");
        QTest::newRow("charge refuses letters") << "dbeDDefaultCharge"
                                                << "2x" << false << "2" << QVariant("2.0000");
        QTest::newRow("negative charge can be typed") << "DBEdit1"
                                                      << "-0.5" << false << "-0.5" << QVariant("-0.5000");
        // Clearing a charge stores a NULL string, just as clearing a port stores a NULL int.
        QTest::newRow("cleared charge is NULL") << "DBEdit1"
                                                << "" << false << "" << QVariant(QMetaType::fromType<QString>());
    }

    // What can be typed or pasted into each edit, and what reaches the pending row.
    void filters()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        QFETCH(QString, shown);
        QFETCH(QVariant, stored);

        DialogOnRow d;
        d.dialog.show();
        QLineEdit *e = editNamed(d.dialog, edit);
        QVERIFY(e);
        if (pasted) {
            QApplication::clipboard()->setText(typed);
            e->setFocus();
            e->selectAll();
            e->paste();
        } else {
            typeText(e, typed);
        }
        QCOMPARE(e->text(), shown);
        // Maps the edit's object name to its column. Any other name, here DBEdit1, falls through
        // to the colour charge.
        const QString field = edit == "dbeDName" ? "Name"
            : edit == "dbeDMailBoxID"            ? "MailBoxID"
            : edit == "dbeDPassword"             ? "Password"
            : edit == "dbeDMailServer"           ? "MailServer"
            : edit == "DBEdImapFolder"           ? "IMAPFolder"
            : edit == "DBEdPopport"              ? "PopPort"
            : edit == "DBEdImapPort"             ? "ImapPort"
            : edit == "dbeDDefaultCharge"        ? "DefaultChargeBW"
                                                 : "DefaultChargeColour";
        // Nullness is compared first, then the text. This lets an int such as 995 be compared with
        // the expected "995".
        const QVariant value = d.row.value(field);
        QCOMPARE(value.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(value.toString(), stored.toString());
    }

    // selected -1 means no radio button is checked. That is expected both for MailType 7 and for
    // NULL.
    void mailTypeVisibility_data()
    {
        QTest::addColumn<QVariant>("mailType");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("imapShown");

        QTest::newRow("POP3") << QVariant(0) << 0 << false;
        QTest::newRow("IMAP") << QVariant(1) << 1 << true;
        QTest::newRow("neither") << QVariant(7) << -1 << false;
        QTest::newRow("NULL") << QVariant(QMetaType::fromType<int>()) << -1 << false;
    }

    // The IMAP folder and port show for IMAP only, the POP3 port otherwise; on show and on every change.
    void mailTypeVisibility()
    {
        QFETCH(QVariant, mailType);
        QFETCH(int, selected);
        QFETCH(bool, imapShown);

        QVariantMap values = completeDepartment();
        values.insert("MailType", mailType);
        DialogOnRow d(values);
        d.dialog.show();
        QCOMPARE(d.dialog.mailTypeIndex(), selected);
        QCOMPARE(d.dialog.DBEdImapFolder->isVisible(), imapShown);
        QCOMPARE(d.dialog.lblIMAPFolder->isVisible(), imapShown);
        QCOMPARE(d.dialog.DBEdImapPort->isVisible(), imapShown);
        QCOMPARE(d.dialog.DBEdPopport->isVisible(), !imapShown);
        // Label1 stays visible whichever mail type is chosen.
        QVERIFY(d.dialog.Label1->isVisible());

        (imapShown ? d.dialog.rbPop3 : d.dialog.rbImap)->click();
        QCOMPARE(d.row.value("MailType").toInt(), imapShown ? 0 : 1);
        QCOMPARE(d.dialog.DBEdImapPort->isVisible(), !imapShown);
        QCOMPARE(d.dialog.DBEdPopport->isVisible(), imapShown);
    }

    void closeChecks_data()
    {
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<QStringList>("shown");

        // missing and negative are the only two expected messages. Each failing case shows exactly
        // one.
        const QStringList missing{tx(201)};
        const QStringList negative{tx(202)};
        QTest::newRow("complete") << QVariantMap() << QStringList();
        // Blanks count as filled, so the check tests for empty text, not trimmed text.
        QTest::newRow("name of blanks passes") << QVariantMap{{"Name", "   "}} << QStringList();
        for (const char *field :
             {"Name", "MailBoxID", "Password", "MailServer", "ArchiveDirectory", "TemporaryDirectory"})
            QTest::addRow("%s empty", field) << QVariantMap{{field, ""}} << missing;
        QTest::newRow("negative BW charge") << QVariantMap{{"DefaultChargeBW", "-0.0100"}} << negative;
        QTest::newRow("negative colour charge") << QVariantMap{{"DefaultChargeColour", "-0.0100"}} << negative;
        // An empty field together with a negative charge shows only the missing-field text, which
        // proves the mandatory fields are checked before the charges.
        QTest::newRow("empty field before negative charge")
            << QVariantMap{{"Password", ""}, {"DefaultChargeBW", "-1"}} << missing;
        QTest::newRow("empty charges pass")
            << QVariantMap{{"DefaultChargeBW", QVariant()}, {"DefaultChargeColour", QVariant()}} << QStringList();
    }

    // OK checks the mandatory fields, then the charges; a failed check keeps the dialog open with
    // what was typed. Cancel always closes.
    void closeChecks()
    {
        QFETCH(QVariantMap, changes);
        QFETCH(QStringList, shown);

        QVariantMap values = completeDepartment();
        // insert overwrites the complete department's values with the case's changes.
        values.insert(changes);
        DialogOnRow d(values);
        d.dialog.show();
        QTest::mouseClick(d.dialog.btnOK, Qt::LeftButton);
        QCOMPARE(d.env.messages.texts(), shown);
        QCOMPARE(d.dialog.isVisible(), !shown.isEmpty());
        // A failed check keeps result() at Rejected while the dialog stays open.
        QCOMPARE(d.dialog.result(), shown.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
        if (!shown.isEmpty()) {
            QTest::mouseClick(d.dialog.btnCancel, Qt::LeftButton);
            QVERIFY(!d.dialog.isVisible());
            // Cancel adds no message of its own.
            QCOMPARE(d.env.messages.shown.size(), 1);
        }
        QVERIFY(d.stored.isEmpty()); // the dialog stores nothing itself
    }

    void connectionTest_data()
    {
        using K = mail::MailErrorKind;
        // -1 means open succeeds. Other values are MailErrorKind values cast to int.
        QTest::addColumn<int>("failure"); // -1: none
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("information");

        QTest::newRow("success") << -1 << tx(163) << true;
        QTest::newRow("name does not resolve") << int(K::HostNotFound) << tx(216) << false;
        QTest::newRow("no answer in time") << int(K::Timeout) << tx(217) << false;
        QTest::newRow("refused") << int(K::ConnectionRefused) << tx(218) << false;
        QTest::newRow("log-in refused") << int(K::Authentication) << tx(116) + "\nthe reason" << false;
        QTest::newRow("certificate") << int(K::Certificate) << tx(116) + "\nthe reason" << false;
        // A settings error shows the general error text naming the handler, followed by the
        // reason.
        QTest::newRow("port out of range")
            << int(K::Settings) << "Error in frmAddDepartment.btnTestConnectionClick.\nthe reason" << false;
    }

    // The test uses the values as typed, shows one box for its outcome, and stores nothing.
    void connectionTest()
    {
        QFETCH(int, failure);
        QFETCH(QString, shown);
        QFETCH(bool, information);

        DialogOnRow d;
        if (failure >= 0)
            d.mailboxes.failure = mail::MailError(mail::MailErrorKind(failure), QStringLiteral("the reason"));
        d.dialog.show();
        // The server and port are typed but not stored. The test must use these edited values, not
        // the row's.
        typeText(d.dialog.dbeDMailServer, "pop.example.net");
        typeText(d.dialog.DBEdPopport, "995");
        d.dialog.dbckUseSPA->click();
        QTest::mouseClick(d.dialog.btnTestConnection, Qt::LeftButton);

        QCOMPARE(d.env.messages.texts(), QStringList{shown});
        QCOMPARE(d.env.messages.shown.first().type, information ? MsgDlgType::mtInformation : MsgDlgType::mtError);
        QCOMPARE(d.mailboxes.opened.size(), 1);
        const mail::MailboxSettings used = d.mailboxes.opened.first();
        QCOMPARE(used.protocol, mail::MailProtocol::Pop3);
        QCOMPARE(used.server, QStringLiteral("pop.example.net"));
        QCOMPARE(used.port, 995);
        QCOMPARE(used.userName, QStringLiteral("meters"));
        QCOMPARE(used.password, QStringLiteral("secret"));
        // The mailbox name and password come from the row's complete department.
        QCOMPARE(used.tls, mail::TlsMode::Automatic);
        QVERIFY(used.secureAuthentication);
        QCOMPARE(used.timeoutMs, 15000); // the test's own, not the collection's 60 s
        // The client is closed only after a successful open.
        QCOMPARE(d.mailboxes.closes, information ? 1 : 0);
        QVERIFY(d.stored.isEmpty());
        QVERIFY(d.row.isPending());
        // The busy cursor must be restored whether the test succeeds or fails.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // An empty port is no number: no connection is tried. With no button selected the test takes
    // the IMAP client and the IMAP port, hidden as it is.
    void connectionTestEntries()
    {
        DialogOnRow d;
        d.dialog.show();
        // An empty POP3 port stops the test before any client is created.
        typeText(d.dialog.DBEdPopport, "");
        QTest::mouseClick(d.dialog.btnTestConnection, Qt::LeftButton);
        QCOMPARE(d.env.messages.texts(),
                 QStringList{"Error in frmAddDepartment.btnTestConnectionClick.\n'' is not a valid integer value"});
        QVERIFY(d.mailboxes.opened.isEmpty());

        QVariantMap values = completeDepartment();
        // MailType 5 selects neither button. The test then uses IMAP with the IMAP port and
        // folder, even though those controls are hidden.
        values.insert("MailType", 5);
        values.insert("IMAPFolder", "Meters");
        DialogOnRow neither(values);
        neither.dialog.show();
        QTest::mouseClick(neither.dialog.btnTestConnection, Qt::LeftButton);
        QCOMPARE(neither.mailboxes.opened.size(), 1);
        QCOMPARE(neither.mailboxes.opened.first().protocol, mail::MailProtocol::Imap);
        QCOMPARE(neither.mailboxes.opened.first().port, 143);
        QCOMPARE(neither.mailboxes.opened.first().folder, QStringLiteral("Meters"));
    }

    // The folder buttons open the browser on the program's folder; a chosen folder goes into its
    // field, a cancelled browser or a folder too long for the column changes nothing.
    void folderButtons()
    {
        DialogOnRow d;
        QTemporaryDir chosen;
        // A 90-character folder name makes the path longer than the column allows. The message
        // checked below mentions 80.
        const QString longFolder = chosen.filePath(QString(90, QLatin1Char('f')));
        QVERIFY(QDir().mkpath(longFolder));
        std::optional<QString> answer = chosen.path();
        QStringList openedAt;
        // The chooser lambda captures answer by reference, so changing answer between clicks
        // scripts each browse. openedAt records where each browse started.
        d.dialog.BrowseForFolder->setChooser([&](const TFolderDialog::Request &request) {
            openedAt << request.directory;
            return answer;
        });
        d.dialog.show();

        QTest::mouseClick(d.dialog.btnChooseArchiveDir, Qt::LeftButton);
        QCOMPARE(d.row.value("ArchiveDirectory").toString(), QDir::toNativeSeparators(chosen.path()));
        QCOMPARE(d.dialog.dbeDArchiveDirectory->text(), QDir::toNativeSeparators(chosen.path()));
        QCOMPARE(openedAt, QStringList{AppPath::get()});

        // An empty answer acts as a cancelled browser.
        answer.reset();
        QTest::mouseClick(d.dialog.btnChooseTemporaryDir, Qt::LeftButton);
        QCOMPARE(d.row.value("TemporaryDirectory").toString(), QStringLiteral("/srv/quelt/Temporary"));

        answer = longFolder;
        QTest::mouseClick(d.dialog.btnChooseTemporaryDir, Qt::LeftButton);
        QCOMPARE(d.row.value("TemporaryDirectory").toString(), QStringLiteral("/srv/quelt/Temporary"));
        QCOMPARE(d.env.messages.shown.size(), 1);
        QVERIFY(d.env.messages.shown.first().text.contains(QStringLiteral("80")));

        // The folder of the embedded database is refused, however it is spelt.
        const QString dataFolder = chosen.filePath(QStringLiteral("Data"));
        QVERIFY(QDir().mkpath(dataFolder));
        d.dialog.setDatabaseFile(dataFolder + QStringLiteral("/Quelt.sqlite"));
        // The "/../Data/" spelling names the same folder as dataFolder. It is refused, and
        // ArchiveDirectory keeps the folder chosen first.
        answer = dataFolder + QStringLiteral("/../Data/");
        QTest::mouseClick(d.dialog.btnChooseArchiveDir, Qt::LeftButton);
        QCOMPARE(d.row.value("ArchiveDirectory").toString(), QDir::toNativeSeparators(chosen.path()));
        QCOMPARE(d.env.messages.shown.size(), 2);
        QCOMPARE(d.env.messages.shown.last().text, tx(400).arg(QDir::toNativeSeparators(dataFolder)));

        // The folders cannot be typed into.
        QVERIFY(d.dialog.dbeDArchiveDirectory->isReadOnly());
        QVERIFY(d.dialog.dbeDTemporaryDirectory->isReadOnly());
    }

    void addDepartment_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("failed store") << "fail";
    }

    // Add Department: a new department with the new-department defaults (TLS on); after OK it is
    // stored and current, after Cancel or a failed store the department before stays current.
    void addDepartment()
    {
        QFETCH(QString, outcome);
        ProgramOnDatabase p;
        if (!p.start(QStringLiteral("QSQLITE")))
            return;
        // Warehouse is made current so that after Cancel or a failure the test can tell it stayed
        // current instead of falling back to Head Office.
        QVERIFY(p.dm->setCurrentDepartment(p.fixture.warehouse));
        // The trigger makes SQLite abort every insert into Departments, so the dialog's OK reaches
        // a failing store.
        if (outcome == "fail")
            QCOMPARE(p.tdb->exec("CREATE TRIGGER refuse BEFORE INSERT ON Departments "
                                 "BEGIN SELECT RAISE(ABORT, 'no new departments'); END"),
                     QString());
        const int before = MainWindowFixture::count(p.tdb->db(), "Departments");

        QString caption;
        QStringList shownValues;
        // The check must be scheduled before trigger(), because trigger() does not return until
        // the modal dialog closes.
        onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmAddDepartment *>(modal);
            QVERIFY(dialog);
            QCOMPARE(p.env.liveForms.frmAddDepartment.data(), dialog);
            caption = dialog->windowTitle();
            shownValues << dialog->dbeDName->text() << dialog->dbeDDefaultCharge->text() << dialog->DBEdit1->text()
                        << dialog->DBEdPopport->text() << QString::number(dialog->mailTypeIndex())
                        << (dialog->dbckUseSSL->isChecked() ? "SSL" : "plain")
                        << (dialog->dbcbDAutoArchive->isChecked() ? "archive" : "keep")
                        << dialog->dbeDArchiveDirectory->text();
            typeText(dialog->dbeDName, "Sales");
            typeText(dialog->dbeDMailBoxID, "sales");
            typeText(dialog->dbeDPassword, "pw");
            typeText(dialog->dbeDMailServer, "mail.example.org");
            QTest::mouseClick(outcome == "cancel" ? dialog->btnCancel : dialog->btnOK, Qt::LeftButton);
        });
        p.form->mnuAddDepartment->trigger();

        QCOMPARE(caption, tx(52));
        // These are the new-department defaults: an empty name, both charges 0.01, POP3 port 110,
        // mail type 0, SSL on, automatic archiving, and the archive under the program folder.
        QCOMPARE(shownValues,
                 (QStringList{"", "0.01", "0.01", "110", "0", "SSL", "archive", AppPath::get() + "Archive"}));
        // The live form reference is cleared once the dialog is gone.
        QVERIFY(!p.env.liveForms.frmAddDepartment);
        const int after = MainWindowFixture::count(p.tdb->db(), "Departments");
        if (outcome == "ok") {
            QCOMPARE(after, before + 1);
            QVERIFY(p.dm->currentDepartmentId() != p.fixture.warehouse);
            QCOMPARE(departmentName(p.tdb->db(), p.dm->currentDepartmentId()), QStringLiteral("Sales"));
            QCOMPARE(p.form->dbeDName->text(), QStringLiteral("Sales"));
            QVERIFY(p.dm->currentDepartment().value("UseSSL").toBool());
            QVERIFY(p.env.messages.shown.isEmpty());
        } else {
            QCOMPARE(after, before);
            QCOMPARE(p.dm->currentDepartmentId(), p.fixture.warehouse);
            // The departments table model also keeps its row count, so the aborted row was not
            // left in it.
            QCOMPARE(p.dm->atblDepartments->count(), before);
            if (outcome == "fail") {
                QCOMPARE(p.env.messages.shown.size(), 1);
                // The message has three lines: text 146, the database's reason and text 147.
                const QStringList lines = p.env.messages.shown.first().text.split('\n');
                QCOMPARE(lines.size(), 3);
                QCOMPARE(lines.first(), tx(146));
                QVERIFY2(lines.at(1).contains("no new departments"), qPrintable(lines.at(1)));
                QCOMPARE(lines.last(), tx(147));
            }
        }
    }

    // Edit is tried with the same three outcomes as Add.
    void editDepartment_data() { addDepartment_data(); }

    // Edit Department on the current department: OK stores the change, Cancel and a failed store
    // (texts 146 and 147 alone) leave it as it was.
    void editDepartment()
    {
        QFETCH(QString, outcome);
        ProgramOnDatabase p;
        if (!p.start(QStringLiteral("QSQLITE")))
            return;
        // The mandatory fields the fixture leaves empty are filled for every department, so OK
        // passes the dialog's checks.
        QCOMPARE(
            p.tdb->exec(
                "UPDATE Departments SET Password = 'pw', ArchiveDirectory = '/srv/a', TemporaryDirectory = '/srv/t'"),
            QString());
        if (outcome == "fail")
            QCOMPARE(p.tdb->exec("CREATE TRIGGER refuse BEFORE UPDATE ON Departments "
                                 "BEGIN SELECT RAISE(ABORT, 'no changes'); END"),
                     QString());
        // The table model is refreshed so it sees the rows changed behind it before Branch is made
        // current.
        p.dm->atblDepartments->refresh();
        QVERIFY(p.dm->setCurrentDepartment(p.fixture.branch));

        QString caption;
        QString shownName;
        onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmAddDepartment *>(modal);
            QVERIFY(dialog);
            caption = dialog->windowTitle();
            shownName = dialog->dbeDName->text();
            typeText(dialog->dbeDName, "Branch North");
            QTest::mouseClick(outcome == "cancel" ? dialog->btnCancel : dialog->btnOK, Qt::LeftButton);
        });
        p.form->mnuEditDepartment->trigger();

        QCOMPARE(caption, tx(38));
        QCOMPARE(shownName, QStringLiteral("Branch"));
        QCOMPARE(p.dm->currentDepartmentId(), p.fixture.branch);
        const QString expected = outcome == "ok" ? "Branch North" : "Branch";
        QCOMPARE(departmentName(p.tdb->db(), p.fixture.branch), expected);
        QCOMPARE(p.form->dbeDName->text(), expected);
        // Unlike Add, a failed edit shows texts 146 and 147 without the database's reason.
        QCOMPARE(p.env.messages.texts(), outcome == "fail" ? QStringList{tx(146) + '\n' + tx(147)} : QStringList());
    }

    // Moving the cursor in the chooser makes that department current at once; a double click
    // closes it, and the department under the cursor stays current.
    void chooser()
    {
        ProgramOnDatabase p;
        if (!p.start(QStringLiteral("QSQLITE")))
            return;
        QCOMPARE(p.dm->currentDepartmentId(), p.fixture.headOffice);

        QString nameWhileOpen;
        int resultAfter = -1;
        onNextModal([&](QWidget *modal) {
            auto *chooser = qobject_cast<TfrmSelectCustomer *>(modal);
            QVERIFY(chooser);
            QCOMPARE(chooser->windowTitle(), tx(36));
            DbGrid *grid = chooser->dbgCustomers;
            // The grid lists the fixture's three departments.
            QCOMPARE(grid->model()->rowCount(), 3);
            grid->setFocus();
            // Two steps down from Head Office reach Branch, and the main form already shows it
            // while the chooser is open.
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Down);
            nameWhileOpen = p.form->dbeDName->text();
            const QRect cell = grid->visualRect(grid->currentIndex());
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            // A double click closes the chooser with Rejected, yet the department under the cursor
            // stays current.
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            resultAfter = chooser->result();
        });
        p.form->mnuSelectDepartment->trigger();

        QCOMPARE(nameWhileOpen, QStringLiteral("Branch"));
        QCOMPARE(resultAfter, int(QDialog::Rejected));
        QCOMPARE(p.dm->currentDepartmentId(), p.fixture.branch);
        QVERIFY(!p.env.liveForms.frmSelectCustomer);

        onNextModal([&](QWidget *modal) {
            auto *chooser = qobject_cast<TfrmSelectCustomer *>(modal);
            QVERIFY(chooser);
            // One step up from Branch reaches Warehouse, and the Close button accepts.
            QTest::keyClick(chooser->dbgCustomers, Qt::Key_Up);
            QTest::mouseClick(chooser->btnClose, Qt::LeftButton);
            resultAfter = chooser->result();
        });
        p.form->mnuSelectDepartment->trigger();
        QCOMPARE(resultAfter, int(QDialog::Accepted));
        QCOMPARE(p.dm->currentDepartmentId(), p.fixture.warehouse);
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot as a
// test.
QTEST_MAIN(tst_AddDepartment)
#include "tst_adddepartment.moc"

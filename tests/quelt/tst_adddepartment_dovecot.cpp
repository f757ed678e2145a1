// The department dialog's connection test against the test Dovecot, over TLS with the server's
// certificate verified.
#include "QueltTestEnvironment.h"

#include "core/mail/DovecotMailbox.h"
#include "core/db/PendingRow.h"
#include "core/db/Schema.h"
#include "core/mail/MailboxClientFactory.h"
#include "core/texts/TextCatalogue.h"
#include "quelt/TfrmAddDepartment.h"
#include "support/TestServices.h"

#include <QPushButton>
#include <QSqlField>
#include <QTest>

using namespace quelt;
using namespace quelt::test;
using mail::test::DovecotMailbox;

// Each data row builds a department record, opens the dialog on it, presses the test button and
// checks the single message the dialog shows.
class tst_AddDepartmentDovecot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void connectionTest_data()
    {
        QTest::addColumn<int>("mailType");
        QTest::addColumn<bool>("securePort");
        QTest::addColumn<QString>("password"); // empty: the right one
        QTest::addColumn<QString>("folder");
        // Chooses the CA the client factory verifies against: the test CA, or an unrelated one
        // that must make verification fail.
        QTest::addColumn<bool>("trustedCa");
        QTest::addColumn<bool>("succeeds");

        // Column order is mailType, securePort, password, folder, trustedCa, succeeds; mailType 0
        // means POP3 and any other value IMAP.
        QTest::newRow("POP3 on the secure port") << 0 << true << ""
                                                 << "InBox" << true << true;
        QTest::newRow("IMAP upgraded with STARTTLS") << 1 << false << ""
                                                     << "InBox" << true << true;
        QTest::newRow("wrong password") << 0 << true << "wrong"
                                        << "InBox" << true << false;
        QTest::newRow("untrusted certificate") << 1 << true << ""
                                               << "InBox" << false << false;
        QTest::newRow("IMAP folder missing") << 1 << false << ""
                                             << "NoSuchFolder" << true << false;
    }

    void connectionTest()
    {
        QFETCH(int, mailType);
        QFETCH(bool, securePort);
        QFETCH(QString, password);
        QFETCH(QString, folder);
        QFETCH(bool, trustedCa);
        QFETCH(bool, succeeds);
        // Checked after the fetches, so every row needs the service named by QUELT_TEST_MAIL_HOST
        // before anything connects.
        QUELT_REQUIRE_SERVICE("QUELT_TEST_MAIL_HOST", "Dovecot");

        const DovecotMailbox box(QStringLiteral("mail9"));
        const mail::MailboxSettings s = box.settings(
            mailType == 0 ? mail::MailProtocol::Pop3 : mail::MailProtocol::Imap, mail::TlsMode::Automatic, securePort);
        QSqlRecord record;
        // QSqlRecord::setValue by name only reaches fields already in the record, so every
        // Departments column is appended first; columns not set below stay null.
        for (const QString &name : db::schema::columnNames(db::schema::Departments))
            record.append(QSqlField(name));
        // Both PopPort and ImapPort get s.port, so whichever protocol MailType selects reads the
        // port chosen by securePort; an empty password column means the mailbox's own password.
        const QVariantMap values{{"Name", "Mail"},
                                 {"MailType", mailType},
                                 {"MailServer", s.server},
                                 {"MailBoxID", s.userName},
                                 {"Password", password.isEmpty() ? s.password : password},
                                 {"PopPort", s.port},
                                 {"ImapPort", s.port},
                                 {"IMAPFolder", folder},
                                 {"UseSSL", true},
                                 {"UseSPA", false}};
        for (auto it = values.begin(); it != values.end(); ++it)
            record.setValue(it.key(), it.value());

        QueltTestEnvironment env;
        const mail::NetworkMailboxClientFactory mailboxes(trustedCa ? DovecotMailbox::testCa()
                                                                    : DovecotMailbox::unrelatedCa());
        // The store callback fails the test if it runs, because a connection test must never store
        // the row.
        db::PendingRow row([](QSqlRecord &) { QFAIL("the test stores nothing"); });
        row.edit(record);
        TfrmAddDepartment dialog(row, env.messages, mailboxes);
        dialog.show();
        dialog.btnTestConnection->click();

        // One press gives exactly one message, whether the test succeeds or fails.
        QCOMPARE(env.messages.shown.size(), 1);
        const QString shown = env.messages.shown.first().text;
        if (succeeds) {
            QCOMPARE(shown, tx(163));
            QCOMPARE(env.messages.shown.first().type, MsgDlgType::mtInformation);
        } else {
            // A failure shows text 116, a newline, then the reason; the size check rules out the
            // heading with an empty reason.
            QVERIFY2(shown.startsWith(tx(116) + QLatin1Char('\n')), qPrintable(shown));
            QVERIFY2(shown.size() > tx(116).size() + 1, "the reason follows");
            QCOMPARE(env.messages.shown.first().type, MsgDlgType::mtError);
        }
        // The password never shows in a message.
        QVERIFY(!shown.contains(s.password));
    }
};

QTEST_MAIN(tst_AddDepartmentDovecot)
#include "tst_adddepartment_dovecot.moc"

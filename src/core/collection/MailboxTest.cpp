/*
 * Turns the department dialog's typed entries into mailbox settings, opens and closes a client
 * made by the factory, and maps the result to a message type and text for the dialog. A port that
 * is not a number stops the test before any client is made; mail errors are translated by their
 * kind, and any other exception gets text 116 followed by its own text.
 */
#include "MailboxTest.h"

#include "CollectionTexts.h"

#include "core/common/ExceptionText.h"
#include "core/common/FailureText.h"
#include "core/mail/MailError.h"
#include "core/mail/MailboxClientFactory.h"
#include "core/texts/TextCatalogue.h"

namespace quelt::collection {

namespace {

const QLatin1Char LineBreak('\n');

MailboxTest::Outcome failure(const QString &text)
{
    return {MsgDlgType::mtError, text};
}

QString entriesFailure(const QString &reason)
{
    return failureText(QStringLiteral("frmAddDepartment"), QStringLiteral("btnTestConnectionClick"), reason);
}

// As a collection reports a connection, but with a text of its own for a name that does not
// resolve, and the entries named as the dialog's.
QString connectionFailure(const mail::MailError &error)
{
    // Only a host that does not resolve and unusable settings are handled here; every other kind
    // goes to the mapping the collection shares.
    switch (error.kind()) {
    case mail::MailErrorKind::HostNotFound:
        return tx(216);
    case mail::MailErrorKind::Settings:
        return entriesFailure(error.message());
    default:
        return texts::connectionFailure(error);
    }
}

} // namespace

MailboxTest::Outcome MailboxTest::run(const mail::MailboxClientFactory &mailboxes, const Entries &entries)
{
    // Only the port of the selected protocol is parsed, so the other field may hold anything. With
    // base 10, "110" gives 110, while "11o" or an empty field fails and the message quotes the
    // text as typed.
    const QString portText = entries.pop3 ? entries.popPort : entries.imapPort;
    bool isNumber = false;
    const int port = portText.toInt(&isNumber, 10);
    if (!isNumber)
        return failure(entriesFailure(QStringLiteral("'%1' is not a valid integer value").arg(portText)));

    mail::MailboxSettings settings;
    settings.protocol = entries.pop3 ? mail::MailProtocol::Pop3 : mail::MailProtocol::Imap;
    settings.server = entries.server;
    settings.userName = entries.mailBoxId;
    settings.password = entries.password;
    settings.port = port;
    settings.folder = entries.imapFolder;
    settings.tls = entries.useSsl ? mail::TlsMode::Automatic : mail::TlsMode::None;
    settings.secureAuthentication = entries.useSpa;
    settings.timeoutMs = TimeoutMs;

    // The client is created inside the try, so a failure of create() is reported like one of
    // open(). close() is reached only after open() succeeded; when open() throws, the unique_ptr
    // still destroys the client.
    try {
        std::unique_ptr<mail::MailboxClient> client = mailboxes.create(settings);
        client->open();
        client->close();
    } catch (const mail::MailError &e) {
        return failure(connectionFailure(e));
    } catch (const std::exception &e) {
        return failure(tx(116) + LineBreak + exceptionText(e));
    }
    return {MsgDlgType::mtInformation, tx(163)};
}

} // namespace quelt::collection

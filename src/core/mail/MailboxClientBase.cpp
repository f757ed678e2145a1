/*
 * Runs open() as a fixed sequence: settings check, connection with the planned TLS, greeting,
 * optional upgrade, log-in and mailbox count, with the protocol steps supplied by subclasses.
 * Every transport read and write goes through a wrapper that drops the connection when the call
 * throws, so a broken exchange is not carried on. m_open, m_count and m_deletionDone hold the
 * session state that the require* checks read before each operation, and close() and drop() both
 * leave m_open false.
 */
#include "MailboxClientBase.h"

#include "MailError.h"
#include <QScopeGuard>

namespace quelt::mail {

void refuseLineBreaks(const QString &text, const QString &what)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            throw MailError(MailErrorKind::Settings,
                            QStringLiteral("The %1 contains a line break or a NUL character.").arg(what));
    }
}

MailboxClientBase::MailboxClientBase(MailboxSettings settings, std::unique_ptr<MailTransport> transport)
    : m_settings(std::move(settings))
    , m_transport(std::move(transport))
{
}

MailboxClientBase::~MailboxClientBase()
{
    // Disconnects without the protocol's goodbye, so POP3 deletions of a session still open are
    // not committed.
    m_transport->disconnectFromServer();
}

void MailboxClientBase::checkSettings() const
{
    if (m_settings.server.trimmed().isEmpty())
        throw MailError(MailErrorKind::Settings, QStringLiteral("No mail server is set."));
    // Checked before connectAsPlanned() narrows the port to quint16, where 70000 would wrap to
    // 4464.
    if (m_settings.port < 1 || m_settings.port > 65535)
        throw MailError(MailErrorKind::Settings,
                        QStringLiteral("The port %1 is not a valid port number.").arg(m_settings.port));
    refuseLineBreaks(m_settings.server, QStringLiteral("mail server name"));
    refuseLineBreaks(m_settings.userName, QStringLiteral("mailbox name"));
    refuseLineBreaks(m_settings.password, QStringLiteral("password"));
    if (m_settings.protocol == MailProtocol::Imap) {
        refuseLineBreaks(m_settings.folder, QStringLiteral("IMAP folder name"));
        if (m_settings.folder.isEmpty())
            throw MailError(MailErrorKind::Settings, QStringLiteral("No IMAP folder is set."));
    }
}

void MailboxClientBase::open()
{
    // A session still open ends as close() ends it (POP3 deletions then take effect).
    close();
    // Reset before the settings check, so that a refused setting leaves no count or deletion flag
    // from the previous session.
    resetSession();
    m_deletionDone = false;
    m_count = 0;
    checkSettings();
    // Any throw from the steps below disconnects; the guard is dismissed only once the session is
    // marked open.
    auto dropOnFailure = qScopeGuard([this] { drop(); });
    connectAsPlanned();
    logIn();
    m_count = openMailbox();
    if (m_count > maxMessageCount)
        throw MailError(
            MailErrorKind::Protocol,
            QStringLiteral("The server %1 reports %2 messages, more than can be true.").arg(host()).arg(m_count));
    m_open = true;
    dropOnFailure.dismiss();
}

void MailboxClientBase::connectAsPlanned()
{
    const auto port = quint16(m_settings.port);
    const ConnectionPlan plan = connectionPlan(m_settings.protocol, m_settings.tls, m_settings.port);
    switch (plan) {
    // Only this branch returns before the encryption check; every other plan must end on an
    // encrypted connection.
    case ConnectionPlan::Plain:
        m_transport->connectToServer(m_settings.server, port, false);
        readGreeting();
        return;
    case ConnectionPlan::StartTls:
        m_transport->connectToServer(m_settings.server, port, false);
        readGreeting();
        upgradeToTls();
        break;
    case ConnectionPlan::Implicit:
        m_transport->connectToServer(m_settings.server, port, true);
        readGreeting();
        break;
    case ConnectionPlan::ImplicitElseStartTls:
        try {
            m_transport->connectToServer(m_settings.server, port, true);
            readGreeting();
        } catch (const MailError &e) {
            // A server that answers the TLS greeting with plain text speaks STARTTLS on this port.
            // Certificate failures, time-outs and refusals are final.
            if (e.kind() != MailErrorKind::TlsHandshake)
                throw;
            m_transport->disconnectFromServer();
            // Clears what the failed greeting left in the subclass's state before the plain
            // attempt reads a new greeting.
            resetSession();
            m_transport->connectToServer(m_settings.server, port, false);
            readGreeting();
            upgradeToTls();
        }
        break;
    }
    // Catches an upgrade or handshake that returned without encrypting, so that a TLS plan never
    // goes on in plain text.
    if (!m_transport->isEncrypted())
        throw MailError(MailErrorKind::TlsHandshake,
                        QStringLiteral("The connection to %1 is not encrypted.").arg(host()));
}

bool MailboxClientBase::isOpen() const
{
    return m_open && m_transport->isConnected();
}

void MailboxClientBase::close()
{
    // Without a session there is no goodbye to say; drop() still disconnects any connection left
    // over.
    if (!m_open) {
        drop();
        return;
    }
    // Cleared before the goodbye, so the client counts as closed even when sayGoodbye() throws;
    // the guard then disconnects.
    m_open = false;
    const auto dropAfterwards = qScopeGuard([this] { drop(); });
    sayGoodbye();
}

void MailboxClientBase::drop()
{
    m_open = false;
    m_transport->disconnectFromServer();
}

void MailboxClientBase::requireOpen(const char *operation) const
{
    requireUsable(operation, isOpen());
}

void MailboxClientBase::requireSession(const char *operation) const
{
    // Uses m_open instead of isOpen(), so a connection the server already closed passes and
    // replies it sent before can still be read.
    requireUsable(operation, m_open);
}

void MailboxClientBase::requireUsable(const char *operation, bool open) const
{
    if (!open)
        throw MailError(MailErrorKind::ConnectionLost,
                        QStringLiteral("Cannot %1: the connection to the mail server %2 is closed.")
                            .arg(QLatin1String(operation), m_settings.server));
    // After deleteMessages() every later operation fails here, whatever the state of the
    // connection.
    if (m_deletionDone)
        throw MailError(
            MailErrorKind::Protocol,
            QStringLiteral("Cannot %1: this session has already deleted its messages.").arg(QLatin1String(operation)));
}

void MailboxClientBase::checkMessageNumber(int number) const
{
    // Example: with m_count 5, numbers 0 and 6 fail and 1 through 5 pass; with m_count 0 every
    // number fails.
    if (number < 1 || number > m_count)
        throw MailError(
            MailErrorKind::Protocol,
            QStringLiteral("There is no message %1 in this session (it counted %2).").arg(number).arg(m_count));
}

QByteArray MailboxClientBase::readLinePiece()
{
    auto dropOnFailure = qScopeGuard([this] { drop(); });
    QByteArray piece = m_transport->readLine();
    dropOnFailure.dismiss();
    return piece;
}

QByteArray MailboxClientBase::readLine()
{
    const QByteArray line = readLinePiece();
    // A piece without a line break is the start of a line longer than MailTransport::maxLineBytes;
    // the rest is still unread, so the conversation is out of step and the connection is dropped.
    if (!line.endsWith('\n')) {
        drop();
        throw MailError(MailErrorKind::Protocol,
                        QStringLiteral("The server %1 sent a line too long to read.").arg(host()));
    }
    return line;
}

QByteArray MailboxClientBase::readBytes(qint64 size)
{
    auto dropOnFailure = qScopeGuard([this] { drop(); });
    QByteArray bytes = m_transport->read(size);
    dropOnFailure.dismiss();
    return bytes;
}

void MailboxClientBase::writeRaw(const QByteArray &data)
{
    auto dropOnFailure = qScopeGuard([this] { drop(); });
    m_transport->write(data);
    dropOnFailure.dismiss();
}

void MailboxClientBase::writeLine(const QByteArray &line)
{
    writeRaw(line + "\r\n");
}

QString MailboxClientBase::quoted(const QByteArray &reply)
{
    QByteArray line = reply;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    QString text = QString::fromUtf8(line);
    for (QChar &c : text) {
        // Control characters, tabs and NULs among them, become spaces, so that a reply cannot
        // break the layout of the error message.
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    // Example: a 350-character reply keeps its first 300 characters plus "...", 303 in all.
    if (text.size() > maxQuotedReply)
        text = text.left(maxQuotedReply) + QStringLiteral("...");
    return text;
}

} // namespace quelt::mail

#pragma once

#include "MailboxClientBase.h"

namespace quelt::mail {

class SaslExchange;

// POP3 (RFC 1939) with STLS (RFC 2595), CAPA and AUTH (RFC 2449, 5034) and APOP.
class Pop3Client : public MailboxClientBase
{
public:
    Pop3Client(MailboxSettings settings, std::unique_ptr<MailTransport> transport);

    MailProtocol protocol() const override { return MailProtocol::Pop3; }

    // RETR, with the terminating line removed and leading dots unstuffed. A message with a line
    // longer than the transport reads whole, or longer than maxMessageBytes, is read to its end
    // without being kept and fails with MessageTooLargeError (its size from LIST); the session
    // stays usable.
    QByteArray retrieve(int number) override;
    // DELE of each message; the server removes them at QUIT (close()).
    void deleteMessages(const QList<int> &numbers) override;

protected:
    void readGreeting() override;
    void upgradeToTls() override;
    void logIn() override;
    int openMailbox() override;
    void sayGoodbye() override;
    void resetSession() override;

private:
    // Sends a command (when given) and reads its one-line reply; "-ERR" fails with kind, its
    // message saying what was being done.
    QByteArray command(const QByteArray &line, MailErrorKind kindOnError, const QString &doing);
    QByteArray readReply(MailErrorKind kindOnError, const QString &doing);
    // Reads a multi-line reply up to its terminating "." into out, dot-unstuffed, line breaks
    // kept. A reply with a line longer than the transport reads whole, or longer than
    // maxMessageBytes, is read to its end all the same but not kept: false, out empty.
    bool readMultiLine(QByteArray &out);
    // The size LIST gives for the message; -1 when the server does not say.
    qint64 listedSize(int number);
    QList<QByteArray> saslMechanisms();
    void authenticate(SaslExchange &exchange);

    QByteArray m_apopTimestamp;
    bool m_deletionsPending = false;
};

} // namespace quelt::mail

#pragma once

#include "MailError.h"
#include "MailTransport.h"
#include "MailboxClient.h"

#include <memory>

namespace quelt::mail {

// What POP3 and IMAP share: checking the settings, connecting with the TLS the settings ask for,
// dropping the connection after any failure, and the order of the steps in open().
class MailboxClientBase : public MailboxClient
{
public:
    MailboxClientBase(MailboxSettings settings, std::unique_ptr<MailTransport> transport);
    ~MailboxClientBase() override;

    void open() override;
    bool isOpen() const override;
    int messageCount() const override { return isOpen() ? m_count : 0; }
    void close() override;

    const MailboxSettings &settings() const { return m_settings; }

    // The longest reply line quoted in an error message.
    static constexpr int maxQuotedReply = 300;
    // The largest message (or other literal) accepted from a server.
    static constexpr qint64 maxMessageBytes = 256 * 1024 * 1024;
    // The most messages a session takes on; a server claiming more is not believed.
    static constexpr int maxMessageCount = 1000000;

protected:
    // Steps of open(), in this order: readGreeting() after connecting; upgradeToTls() when
    // STARTTLS is planned (then the connection is encrypted); logIn(); openMailbox(), which
    // returns the message count.
    virtual void readGreeting() = 0;
    virtual void upgradeToTls() = 0;
    virtual void logIn() = 0;
    virtual int openMailbox() = 0;
    // The protocol's goodbye (QUIT/LOGOUT).
    virtual void sayGoodbye() = 0;
    // Forget everything of the previous session.
    virtual void resetSession() = 0;

    // Transport calls that drop the connection when they fail. readLine() fails, too, on a line
    // longer than the transport reads whole; readLinePiece() hands it over in pieces (see
    // MailTransport::readLine).
    QByteArray readLine();
    QByteArray readLinePiece();
    QByteArray readBytes(qint64 size);
    void writeLine(const QByteArray &line);
    void writeRaw(const QByteArray &data);
    MailTransport &transport() { return *m_transport; }

    // Fails unless the session is open and may still retrieve messages.
    void requireOpen(const char *operation) const;
    // The same, except that a connection the server has closed passes while the session has not
    // been dropped: what the server sent before it closed may still be read.
    void requireSession(const char *operation) const;
    void checkMessageNumber(int number) const;
    // Drops the connection (after a failure that leaves the conversation out of step).
    void drop();

    // A server's reply line as it may be quoted in a message: printable, without its line break,
    // shortened.
    static QString quoted(const QByteArray &reply);
    // The host name for messages.
    QString host() const { return m_settings.server; }

    bool m_deletionDone = false;

private:
    void requireUsable(const char *operation, bool open) const;
    void checkSettings() const;
    void connectAsPlanned();

    MailboxSettings m_settings;
    std::unique_ptr<MailTransport> m_transport;
    bool m_open = false;
    int m_count = 0;
};

// Fails with a Settings error when text holds a character that would end a protocol line (CR, LF)
// or cannot be sent at all (NUL).
void refuseLineBreaks(const QString &text, const QString &what);

} // namespace quelt::mail

#pragma once

#include "ImapEncoding.h"
#include "MailboxClientBase.h"

#include <QHash>
#include <QVector>

namespace quelt::mail {

class SaslExchange;

// IMAP4rev1 (RFC 3501) with STARTTLS and AUTHENTICATE. The folder is SELECTed at opening and the
// UIDs of the messages it holds then are noted: retrieval and deletion go by those UIDs, so
// messages that arrive (or move) later are never touched.
class ImapClient : public MailboxClientBase
{
public:
    ImapClient(MailboxSettings settings, std::unique_ptr<MailTransport> transport);

    MailProtocol protocol() const override { return MailProtocol::Imap; }

    // UID FETCH uid BODY.PEEK[]: the seen flag stays unset. With a read-ahead, the FETCH commands
    // of the messages after it go out at once (pipelined), each under its own tag. When the server
    // closes the connection (after a BYE, whose words the error then quotes), a message it had
    // sent whole before is still returned.
    QByteArray retrieve(int number) override;
    void setReadAhead(int messages) override;
    // UID STORE uids +FLAGS.SILENT (\Deleted), then CLOSE (also with no numbers).
    void deleteMessages(const QList<int> &numbers) override;

    // The UID of message number (1..messageCount()).
    quint32 uid(int number) const;

    // The most UIDs one STORE command names, keeping its line well below servers' limits.
    static constexpr int uidsPerStore = 500;

protected:
    void readGreeting() override;
    void upgradeToTls() override;
    void logIn() override;
    int openMailbox() override;
    void sayGoodbye() override;
    void resetSession() override;

private:
    // One response: its lines without line breaks, and the literal that follows each line but
    // the last.
    struct Response
    {
        QList<QByteArray> lines;
        QList<QByteArray> literals;
        QByteArray joined() const { return lines.join(' '); }
    };
    struct Result
    {
        QList<Response> untagged;
        QByteArray status; // "OK", "NO" or "BAD"
        QByteArray statusLine;
    };

    // A command sent and not yet ended: its tag with the blank after it, whether it is LOGOUT
    // (the server's BYE is then no failure), and what the server has answered so far.
    struct Pending
    {
        QByteArray tagged;
        bool loggingOut = false;
        Result result;
    };

    // A UID FETCH sent before its message is retrieved, and once the server has ended it, how.
    struct Fetch
    {
        int number = 0;
        quint32 uid = 0;
        QByteArray tagged;
        bool ended = false;
        Result result; // status only: the bodies go to m_bodies
    };

    Response readResponse();
    // Runs a tagged command to its end; continuation requests go to the SASL exchange.
    Result run(const ImapCommand &command, SaslExchange *exchange = nullptr);
    // Writes the command's lines, each literal after the server's go-ahead; false when the server
    // ended the command instead.
    bool send(const ImapCommand &command, Pending &pending);
    bool awaitGoAhead(Pending &pending);
    // The tagged line that ends the command.
    void complete(const QByteArray &line, Pending &pending);
    void collectUntagged(const Response &response, Pending &pending);
    // Fails on a line that is no untagged response, and on a BYE outside LOGOUT.
    void checkUntagged(const Response &response, bool loggingOut);

    // Sends the fetch of message number and those the read-ahead asks for, unless they are out
    // already; stops at a write the connection no longer takes, keeping what the server sent.
    void sendFetches(int number);
    // False when the connection no longer takes the command.
    bool sendFetch(int number);
    bool isFetching(int number) const;
    // Reads the responses of the fetches sent until the one of message number has ended; returns
    // it and forgets it.
    Fetch awaitFetch(int number);
    // Reads one response while fetches are out: a tagged end, or an untagged one whose body is
    // kept when it is a message being fetched.
    void readFetchResponse();
    void keepFetchedBody(const Response &response);
    // Reads what the fetches still out return and forgets it, so that another command starts
    // with the conversation in step.
    void finishFetches();
    // Ends the session on a continuation request that nothing was sent for.
    [[noreturn]] void refuseContinuation();
    // Answers a continuation request after the command was sent: the SASL exchange's next step.
    void answerChallenge(const QByteArray &line, Pending &pending, SaslExchange *exchange);
    // Fails with kind unless the result is OK.
    void expectOk(const Result &result, MailErrorKind kind, const QString &doing);
    QList<QByteArray> capabilities();
    void noteCapabilities(const QByteArray &line);
    QString doingLogIn() const;

    int m_tag = 0;
    QList<QByteArray> m_capabilities;
    bool m_preauthenticated = false;
    QVector<quint32> m_uids;
    int m_readAhead = 0;
    QList<Fetch> m_fetches; // in the order sent
    QHash<quint32, QByteArray> m_bodies; // by UID, the bodies of the fetches in m_fetches
    QString m_farewell; // the error of a BYE outside LOGOUT, quoting the server
};

} // namespace quelt::mail

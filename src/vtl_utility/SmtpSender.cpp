#include "SmtpSender.h"

#include "ReplyReader.h"
#include "SocketsSession.h"
#include "TcpSocket.h"

#include <cstring>

namespace vtl {

namespace {

constexpr const char *kCrLf = "\r\n";
constexpr const char *kHelo = "HELO ";
constexpr const char *kMailFrom = "MAIL FROM: ";
constexpr const char *kRcptTo = "RCPT TO: ";
constexpr const char *kSubject = "Subject: ";

// Fits an argument buffer: at most 1023 characters and the NUL.
bool fitsArgumentBuffer(const char *argument)
{
    return strnlen(argument, kCommandBufferSize) < kCommandBufferSize;
}

// The line fixedWords + argument + CR LF and its NUL fit the command buffer.
bool fitsCommandBuffer(const char *fixedWords, const char *argument)
{
    return std::strlen(fixedWords) + strnlen(argument, kCommandBufferSize) + std::strlen(kCrLf) < kCommandBufferSize;
}

bool holdsNoLineBreak(const char *argument)
{
    return std::strpbrk(argument, "\r\n") == nullptr;
}

bool argumentsUsable(const char *server, const char *sender, const char *recipient, const char *subject,
                     const char *body)
{
    if (!server || !sender || !recipient || !subject || !body)
        return false;
    return fitsArgumentBuffer(server) && fitsCommandBuffer(kMailFrom, sender) && holdsNoLineBreak(sender)
        && fitsCommandBuffer(kRcptTo, recipient) && holdsNoLineBreak(recipient) && fitsCommandBuffer(kSubject, subject)
        && holdsNoLineBreak(subject) && fitsCommandBuffer("", body);
}

bool isAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isPlainDomainName(const std::string &name)
{
    if (name.empty() || name.size() > 253 || !isAsciiLetterOrDigit(name.front()))
        return false;
    for (const char c : name) {
        if (!isAsciiLetterOrDigit(c) && c != '-' && c != '.')
            return false;
    }
    return true;
}

// Servers refuse a HELO without a domain, so the greeting names this computer: its host name when
// that is a plain domain name, otherwise the address literal of the connection's local end.
std::string helloName(const TcpSocket &socket)
{
    const std::string hostName = TcpSocket::localHostName();
    if (isPlainDomainName(hostName))
        return hostName;
    const std::string address = socket.localAddress();
    return address.empty() ? std::string("localhost") : "[" + address + "]";
}

// One SMTP exchange over a connected socket: lines out, one reply code checked per step.
class Dialogue
{
public:
    Dialogue(const TcpSocket &socket, int waitMs)
        : m_socket(socket)
        , m_waitMs(waitMs)
    {
    }

    // Sends the line when the socket takes data within the wait; otherwise the line is dropped
    // and the reply that follows decides.
    void sendLine(const std::string &line) const
    {
        if (m_socket.waitWritable(m_waitMs))
            m_socket.sendAll(line.data(), line.size());
    }

    bool expectReply(int expectedCode) const
    {
        char reply[kReplyBufferSize];
        if (readReply(m_socket, reply, sizeof reply, m_waitMs) < 0)
            return false;
        const auto code = replyCode(reply);
        return code && *code == expectedCode;
    }

    bool command(const std::string &line, int expectedCode) const
    {
        sendLine(line);
        return expectReply(expectedCode);
    }

private:
    const TcpSocket &m_socket;
    int m_waitMs;
};

} // namespace

std::string dotStuffed(const char *body)
{
    std::string stuffed;
    bool atLineStart = true;
    for (const char *c = body; *c; ++c) {
        if (atLineStart && *c == '.')
            stuffed += '.';
        stuffed += *c;
        atLineStart = *c == '\n';
    }
    return stuffed;
}

int sendMail(const char *server, const char *sender, const char *recipient, const char *subject, const char *body,
             const SmtpSettings &settings)
{
    if (!argumentsUsable(server, sender, recipient, subject, body))
        return 0;
    const SocketsSession sockets;
    if (!sockets.started())
        return 0;
    const TcpSocket socket = TcpSocket::connectTo(server, settings.port, settings.waitMs);
    if (!socket.isValid())
        return 0;

    const Dialogue smtp(socket, settings.waitMs);
    if (!smtp.expectReply(220) || !smtp.command(kHelo + helloName(socket) + kCrLf, 250)
        || !smtp.command(kMailFrom + std::string(sender) + kCrLf, 250)
        || !smtp.command(kRcptTo + std::string(recipient) + kCrLf, 250)
        || !smtp.command(std::string("DATA") + kCrLf, 354))
        return 0;
    smtp.sendLine(kSubject + std::string(subject) + kCrLf);
    smtp.sendLine(dotStuffed(body) + kCrLf);
    if (!smtp.command(std::string(".") + kCrLf, 250))
        return 0;
    return smtp.command(std::string("QUIT") + kCrLf, 221) ? 1 : 0;
}

} // namespace vtl

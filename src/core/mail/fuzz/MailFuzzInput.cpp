/*
 * Runs one fuzz input either through the MIME parser or through a POP3 or IMAP client session. The
 * first byte chooses the mode and the session options; the rest is the input. In a session,
 * InputTransport plays the server by replaying the input line by line and ignoring what the client
 * writes. Expected failures arrive as MailError or MimeError and are ignored, and std::abort marks
 * a broken rule for the fuzzer.
 */
#include "MailFuzzInput.h"

#include "core/mail/ImapClient.h"
#include "core/mail/MimeMessage.h"
#include "core/mail/Pop3Client.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

namespace quelt::mail {

namespace {

// A server that says the fuzz input, whatever the client sends.
class InputTransport : public MailTransport
{
public:
    explicit InputTransport(QByteArray input)
        : m_input(std::move(input))
    {
    }
    void connectToServer(const QString &, quint16, bool implicitTls) override
    {
        m_connected = true;
        m_encrypted = implicitTls;
    }
    void startTls() override { m_encrypted = true; }
    QByteArray readLine() override
    {
        // Lines include their '\n'; when no newline is left, a Timeout MailError ends the session
        // as a silent server would.
        const qsizetype end = m_input.indexOf('\n', m_at);
        if (end < 0)
            throw MailError(MailErrorKind::Timeout, QStringLiteral("end of input"));
        const QByteArray line = m_input.mid(m_at, end + 1 - m_at);
        m_at = end + 1;
        return line;
    }
    QByteArray read(qint64 size) override
    {
        // Either exactly size bytes or a Timeout; input is never returned short.
        if (m_input.size() - m_at < size)
            throw MailError(MailErrorKind::Timeout, QStringLiteral("end of input"));
        const QByteArray data = m_input.mid(m_at, size);
        m_at += size;
        return data;
    }
    // Everything written is discarded, and writing fails only after a disconnect.
    void write(const QByteArray &) override
    {
        if (!m_connected)
            throw MailError(MailErrorKind::ConnectionLost, QStringLiteral("closed"));
    }
    void disconnectFromServer() override { m_connected = false; }
    bool isConnected() const override { return m_connected; }
    bool isEncrypted() const override { return m_encrypted; }

private:
    QByteArray m_input;
    qsizetype m_at = 0;
    bool m_connected = false;
    bool m_encrypted = false;
};

void runSession(MailProtocol protocol, const QByteArray &input, bool secure, bool startTls)
{
    MailboxSettings s;
    s.protocol = protocol;
    s.server = QStringLiteral("fuzz.example");
    s.port = protocol == MailProtocol::Pop3 ? pop3Port : imapPort;
    s.userName = QStringLiteral("meter");
    s.password = QStringLiteral("pw");
    s.tls = startTls ? TlsMode::StartTls : TlsMode::None;
    s.secureAuthentication = secure;
    std::unique_ptr<MailboxClient> client;
    if (protocol == MailProtocol::Pop3)
        client = std::make_unique<Pop3Client>(s, std::make_unique<InputTransport>(input));
    else
        client = std::make_unique<ImapClient>(s, std::make_unique<InputTransport>(input));
    try {
        client->open();
        if (client->messageCount() < 0)
            std::abort();
        // As the collection retrieves: the next messages asked for ahead.
        client->setReadAhead(2);
        // At most five messages keep each run short.
        for (int n = 1; n <= client->messageCount() && n <= 5; ++n) {
            // Every message byte comes from the input and unstuffing only removes bytes, so a
            // longer result means something was invented.
            if (client->retrieve(n).size() > input.size())
                std::abort();
        }
        client->deleteAllCounted();
        client->close();
    } catch (const MailError &) {
    }
}

void runMime(const QByteArray &input)
{
    // One scratch folder serves every run and is emptied after each input.
    static QTemporaryDir scratch;
    const QString folder = scratch.path();
    try {
        const ParsedMessage m = parseMessageToFolder(input, folder);
        for (const SavedAttachment &a : m.attachments) {
            // Each attachment must be saved directly inside the scratch folder.
            if (QFileInfo(a.savedPath).absolutePath() != QFileInfo(folder).absoluteFilePath())
                std::abort();
        }
    } catch (const MimeError &) {
    }
    QDir dir(folder);
    // Hidden and system entries are listed too, so nothing an attachment leaves behind escapes the
    // check.
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (!dir.remove(name))
            std::abort(); // a folder or something else that an attachment should never create
    }
}

} // namespace

void runMailFuzzInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return;
    // Control bits: the low two choose MIME, POP3, IMAP or both; 0x04 sets secure authentication
    // and 0x08 STARTTLS. 0x0D, for example, gives POP3 with both options set.
    const std::uint8_t control = data[0];
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const bool secure = control & 0x04;
    const bool startTls = control & 0x08;
    switch (control & 0x03) {
    case 0:
        runMime(input);
        break;
    case 1:
        runSession(MailProtocol::Pop3, input, secure, startTls);
        break;
    case 2:
        runSession(MailProtocol::Imap, input, secure, startTls);
        break;
    default:
        runSession(MailProtocol::Pop3, input, secure, startTls);
        runSession(MailProtocol::Imap, input, secure, startTls);
        break;
    }
}

} // namespace quelt::mail

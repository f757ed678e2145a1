/*
 * Wraps a blocking QSslSocket as a MailTransport, with every wait bounded by m_timeoutMs.
 * connectToServer must come first; startTls upgrades a plain connection in place, and readLine,
 * read and write wait for data or flushing. Every socket failure passes through fail(), which
 * drops the socket before turning the error into a MailError whose kind says whether the
 * certificate, host, time-out, refusal or handshake was at fault.
 */
#include "SslSocketTransport.h"

#include "MailError.h"

#include <QSslConfiguration>
#include <QSslSocket>

namespace quelt::mail {

SslSocketTransport::SslSocketTransport(int timeoutMs, QList<QSslCertificate> additionalCaCertificates)
    : m_timeoutMs(timeoutMs)
    , m_additionalCas(std::move(additionalCaCertificates))
{
}

SslSocketTransport::~SslSocketTransport()
{
    disconnectFromServer();
}

void SslSocketTransport::connectToServer(const QString &host, quint16 port, bool implicitTls)
{
    // Drops any earlier connection so the same transport can be reused.
    disconnectFromServer();
    m_host = host;
    // Checked even for a plain connection, since STLS may ask for TLS later.
    if (!QSslSocket::supportsSsl())
        throw MailError(MailErrorKind::TlsHandshake, QStringLiteral("TLS is not available on this computer."));

    m_socket = std::make_unique<QSslSocket>();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    config.setProtocol(QSsl::SecureProtocols);
    if (!m_additionalCas.isEmpty())
        config.setCaCertificates(QSslConfiguration::systemCaCertificates() + m_additionalCas);
    m_socket->setSslConfiguration(config);

    if (implicitTls)
        m_socket->connectToHostEncrypted(host, port);
    else
        m_socket->connectToHost(host, port);
    if (!m_socket->waitForConnected(m_timeoutMs))
        fail(Stage::Connecting);
    if (implicitTls && !m_socket->waitForEncrypted(m_timeoutMs))
        fail(Stage::Handshake);
}

void SslSocketTransport::startTls()
{
    if (!isConnected())
        throw MailError(MailErrorKind::ConnectionLost, QStringLiteral("The connection to %1 is closed.").arg(m_host));
    // Bytes already buffered came in before the handshake and would be read as if encrypted, so
    // the connection is refused.
    if (m_socket->bytesAvailable() > 0) {
        disconnectFromServer();
        throw MailError(MailErrorKind::TlsHandshake,
                        QStringLiteral("The server %1 sent unexpected data before TLS began; the connection "
                                       "was dropped.")
                            .arg(m_host));
    }
    m_socket->startClientEncryption();
    if (!m_socket->waitForEncrypted(m_timeoutMs))
        fail(Stage::Handshake);
}

void SslSocketTransport::waitForData(Stage stage)
{
    // A socket that has already closed is reported as lost at once rather than waited on for the
    // full time-out.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        throw MailError(MailErrorKind::ConnectionLost,
                        QStringLiteral("The server %1 closed the connection.").arg(m_host));
    }
    if (!m_socket->waitForReadyRead(m_timeoutMs))
        fail(stage);
}

QByteArray SslSocketTransport::readLine()
{
    if (!m_socket)
        throw MailError(MailErrorKind::ConnectionLost, QStringLiteral("Not connected."));
    // Waits until a whole line is buffered or maxLineBytes bytes have piled up, so one read never
    // waits for more than a line's limit.
    while (!m_socket->canReadLine() && m_socket->bytesAvailable() < maxLineBytes)
        waitForData(Stage::Reading);
    // At most maxLineBytes bytes: the line, or the next piece of a longer one.
    return m_socket->readLine(maxLineBytes);
}

QByteArray SslSocketTransport::read(qint64 size)
{
    if (!m_socket)
        throw MailError(MailErrorKind::ConnectionLost, QStringLiteral("Not connected."));
    QByteArray data;
    data.reserve(size);
    // Returns exactly size bytes or throws; it waits only when the buffer is empty, and size 0
    // returns at once.
    while (data.size() < size) {
        if (m_socket->bytesAvailable() == 0)
            waitForData(Stage::Reading);
        data += m_socket->read(size - data.size());
    }
    return data;
}

void SslSocketTransport::write(const QByteArray &data)
{
    // Takes in, without waiting, what the server has sent meanwhile: a server that has closed the
    // connection is seen as gone before anything is written into it (which would reset the
    // connection and lose what it said before closing).
    while (m_socket && m_socket->waitForReadyRead(0)) {}
    if (!isConnected())
        throw MailError(MailErrorKind::ConnectionLost, QStringLiteral("The connection to %1 is closed.").arg(m_host));
    // A short write is treated as a broken connection.
    if (m_socket->write(data) != data.size())
        fail(Stage::Writing);
    // Blocks until everything is flushed; each wait has its own time-out.
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(m_timeoutMs))
            fail(Stage::Writing);
    }
}

void SslSocketTransport::disconnectFromServer()
{
    if (!m_socket)
        return;
    // abort() closes at once and discards unsent data.
    m_socket->abort();
    m_socket.reset();
}

bool SslSocketTransport::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool SslSocketTransport::isEncrypted() const
{
    return m_socket && m_socket->isEncrypted();
}

void SslSocketTransport::fail(Stage stage)
{
    // Error, text and handshake errors are taken before disconnectFromServer destroys the socket.
    const QAbstractSocket::SocketError error = m_socket->error();
    const QString detail = m_socket->errorString();
    QStringList certificateProblems;
    for (const QSslError &e : m_socket->sslHandshakeErrors())
        certificateProblems << e.errorString();
    disconnectFromServer();

    // Rounds up: 30500 ms reads as 31 seconds and 15000 ms as 15.
    const QString seconds = QString::number((m_timeoutMs + 999) / 1000);
    // Certificate problems come first, whatever the socket error code says.
    if (!certificateProblems.isEmpty()) {
        throw MailError(MailErrorKind::Certificate,
                        QStringLiteral("The certificate of the mail server %1 was refused: %2")
                            .arg(m_host, certificateProblems.join(QStringLiteral("; "))));
    }
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        throw MailError(MailErrorKind::HostNotFound, QStringLiteral("The mail server %1 was not found.").arg(m_host));
    case QAbstractSocket::SocketTimeoutError:
        throw MailError(MailErrorKind::Timeout,
                        QStringLiteral("The mail server %1 did not answer within %2 seconds.").arg(m_host, seconds));
    case QAbstractSocket::ConnectionRefusedError:
        throw MailError(MailErrorKind::ConnectionRefused,
                        QStringLiteral("The mail server %1 refused the connection.").arg(m_host));
    default:
        break;
    }
    // Other errors are named by the stage: a handshake, an unreachable server, or a broken
    // connection while reading or writing.
    if (stage == Stage::Handshake) {
        throw MailError(
            MailErrorKind::TlsHandshake,
            QStringLiteral("A TLS connection with the mail server %1 could not be made: %2").arg(m_host, detail));
    }
    if (stage == Stage::Connecting) {
        throw MailError(MailErrorKind::ConnectionLost,
                        QStringLiteral("The mail server %1 could not be reached: %2").arg(m_host, detail));
    }
    throw MailError(MailErrorKind::ConnectionLost,
                    QStringLiteral("The connection to the mail server %1 broke: %2").arg(m_host, detail));
}

} // namespace quelt::mail

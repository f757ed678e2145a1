#pragma once

#include "MailTransport.h"

#include <QList>
#include <QSslCertificate>

#include <memory>

class QSslSocket;

namespace quelt::mail {

// The real transport: a blocking QSslSocket. Certificates are verified against the system's
// trusted roots and the host name the connection was made to; there is no way to accept a
// certificate that fails. additionalCaCertificates extends the trusted roots; only tests give it.
class SslSocketTransport : public MailTransport
{
public:
    explicit SslSocketTransport(int timeoutMs, QList<QSslCertificate> additionalCaCertificates = {});
    ~SslSocketTransport() override;

    void connectToServer(const QString &host, quint16 port, bool implicitTls) override;
    void startTls() override;
    QByteArray readLine() override;
    QByteArray read(qint64 size) override;
    void write(const QByteArray &data) override;
    void disconnectFromServer() override;
    bool isConnected() const override;
    bool isEncrypted() const override;

private:
    enum class Stage {
        Connecting,
        Handshake,
        Reading,
        Writing
    };
    [[noreturn]] void fail(Stage stage);
    void waitForData(Stage stage);

    int m_timeoutMs;
    QList<QSslCertificate> m_additionalCas;
    std::unique_ptr<QSslSocket> m_socket;
    QString m_host;
};

} // namespace quelt::mail

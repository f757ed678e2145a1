#pragma once

#include <QByteArray>
#include <QString>

namespace quelt::mail {

// The byte stream under a mail client: the seam between the protocol code and the network, so
// that the clients can be tested against a scripted server. Every call blocks; every failure is
// a MailError with its kind (time-out, refused, certificate, ...).
class MailTransport
{
public:
    virtual ~MailTransport() = default;

    // Connects to host:port. With implicitTls the TLS handshake, including the verification of
    // the server's certificate against the trusted roots and the host name, completes first.
    virtual void connectToServer(const QString &host, quint16 port, bool implicitTls) = 0;

    // Turns the plain connection into TLS (after the server agreed to STLS/STARTTLS), verifying the
    // certificate as above. Fails when the server sent anything beyond its agreement: such bytes
    // would come from before the encryption and could have been injected by a third party.
    virtual void startTls() = 0;

    // Lines longer than this come in pieces, so that a hostile server cannot fill the memory.
    static constexpr qint64 maxLineBytes = 8 * 1024 * 1024;

    // The next line including its line break ("\r\n", or "\n" from a lax server). A line longer
    // than maxLineBytes comes in pieces of at most maxLineBytes bytes, one per call: every piece
    // but the last lacks the line break.
    virtual QByteArray readLine() = 0;

    // Exactly size bytes.
    virtual QByteArray read(qint64 size) = 0;

    virtual void write(const QByteArray &data) = 0;

    // Drops the connection at once, without any goodbye of the protocol; never fails.
    virtual void disconnectFromServer() = 0;

    virtual bool isConnected() const = 0;
    virtual bool isEncrypted() const = 0;
};

} // namespace quelt::mail

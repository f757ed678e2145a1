#pragma once

#include "MailboxClient.h"

#include <QList>
#include <QSslCertificate>

#include <memory>

namespace quelt::mail {

class MailTransport;

// Makes the client a mailbox's settings ask for (POP3 or IMAP). Code that collects mail takes a
// factory, so that tests can hand it clients of their own.
class MailboxClientFactory
{
public:
    virtual ~MailboxClientFactory() = default;
    virtual std::unique_ptr<MailboxClient> create(const MailboxSettings &settings) const = 0;
};

// Clients on the real network. Certificates are checked against the system's trusted roots;
// additionalCaCertificates adds roots and exists for tests, which run their own CA: the program
// never gives it.
class NetworkMailboxClientFactory : public MailboxClientFactory
{
public:
    explicit NetworkMailboxClientFactory(QList<QSslCertificate> additionalCaCertificates = {});
    std::unique_ptr<MailboxClient> create(const MailboxSettings &settings) const override;

private:
    QList<QSslCertificate> m_additionalCas;
};

// A POP3 or IMAP client, as the settings say, on the given transport.
std::unique_ptr<MailboxClient> createMailboxClient(const MailboxSettings &settings,
                                                   std::unique_ptr<MailTransport> transport);

} // namespace quelt::mail

/*
 * Picks the client by protocol: Pop3 settings get a Pop3Client and every other protocol an
 * ImapClient. The network factory gives each client a new SslSocketTransport built from the
 * settings' time-out and the extra CA certificates, so each create() call has its own connection.
 */
#include "MailboxClientFactory.h"

#include "ImapClient.h"
#include "Pop3Client.h"
#include "SslSocketTransport.h"

namespace quelt::mail {

NetworkMailboxClientFactory::NetworkMailboxClientFactory(QList<QSslCertificate> additionalCaCertificates)
    : m_additionalCas(std::move(additionalCaCertificates))
{
}

std::unique_ptr<MailboxClient> NetworkMailboxClientFactory::create(const MailboxSettings &settings) const
{
    return createMailboxClient(settings, std::make_unique<SslSocketTransport>(settings.timeoutMs, m_additionalCas));
}

std::unique_ptr<MailboxClient> createMailboxClient(const MailboxSettings &settings,
                                                   std::unique_ptr<MailTransport> transport)
{
    if (settings.protocol == MailProtocol::Pop3)
        return std::make_unique<Pop3Client>(settings, std::move(transport));
    return std::make_unique<ImapClient>(settings, std::move(transport));
}

} // namespace quelt::mail

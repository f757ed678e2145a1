/*
 * Maps a department's row onto mailbox settings and decides, from protocol, TLS mode and port, how
 * a connection is secured.
 */
#include "MailboxSettings.h"

namespace quelt::mail {

MailboxSettings MailboxSettings::forDepartment(int mailType, const QString &mailServer, const QString &mailBoxId,
                                               const QString &password, int popPort, int imapPort,
                                               const QString &imapFolder, bool useSsl, bool useSpa)
{
    MailboxSettings s;
    // Only 0 means POP3; 1, 2 or -1 all mean IMAP.
    s.protocol = mailType == 0 ? MailProtocol::Pop3 : MailProtocol::Imap;
    s.server = mailServer;
    s.userName = mailBoxId;
    s.password = password;
    // Only the chosen protocol's port is kept; the other one is dropped.
    s.port = s.protocol == MailProtocol::Pop3 ? popPort : imapPort;
    s.folder = imapFolder;
    s.tls = useSsl ? TlsMode::Automatic : TlsMode::None;
    s.secureAuthentication = useSpa;
    return s;
}

ConnectionPlan connectionPlan(MailProtocol protocol, TlsMode tls, int port)
{
    switch (tls) {
    case TlsMode::None:
        return ConnectionPlan::Plain;
    case TlsMode::StartTls:
        return ConnectionPlan::StartTls;
    case TlsMode::Implicit:
        return ConnectionPlan::Implicit;
    case TlsMode::Automatic:
        break;
    }
    const bool pop3 = protocol == MailProtocol::Pop3;
    // Example: POP3 on 995 gives Implicit, on 110 StartTls, on 2110 ImplicitElseStartTls; IMAP
    // compares with 993 and 143 instead.
    if (port == (pop3 ? pop3sPort : imapsPort))
        return ConnectionPlan::Implicit;
    if (port == (pop3 ? pop3Port : imapPort))
        return ConnectionPlan::StartTls;
    return ConnectionPlan::ImplicitElseStartTls;
}

} // namespace quelt::mail

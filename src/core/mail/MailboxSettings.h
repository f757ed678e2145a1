#pragma once

#include <QString>

namespace quelt::mail {

enum class MailProtocol {
    Pop3,
    Imap
};

// How the connection is secured.
//   None:      plain text throughout.
//   StartTls:  plain connection upgraded with STLS (POP3) or STARTTLS (IMAP) before the log-in;
//              a server that refuses the upgrade is not used.
//   Implicit:  TLS from the first byte (the POP3S and IMAPS ports).
//   Automatic: a department's "Use SSL": implicit TLS on the standard secure ports (995, 993),
//              STARTTLS on the standard plain ports (110, 143), and on any other port implicit TLS
//              first and STARTTLS when the server turns out to speak plain text. Never plain text.
enum class TlsMode {
    None,
    StartTls,
    Implicit,
    Automatic
};

// One mailbox: what a department's row says, plus the time-out.
struct MailboxSettings
{
    MailProtocol protocol = MailProtocol::Pop3;
    QString server;
    int port = 110;
    QString userName;
    QString password;
    QString folder = QStringLiteral("INBOX"); // IMAP only
    TlsMode tls = TlsMode::None;
    // Log in by challenge-response only (NTLM, CRAM-MD5, or APOP for POP3), never sending the
    // password; without it, POP3 USER/PASS or IMAP LOGIN.
    bool secureAuthentication = false;
    // Longest wait for any one answer of the server (connecting, TLS, each read and write).
    int timeoutMs = 60000;

    // The settings of a department's row: MailType 0 is POP3 (port PopPort), any other value
    // IMAP (port ImapPort, folder IMAPFolder); UseSSL selects TlsMode::Automatic, else None.
    static MailboxSettings forDepartment(int mailType, const QString &mailServer, const QString &mailBoxId,
                                         const QString &password, int popPort, int imapPort, const QString &imapFolder,
                                         bool useSsl, bool useSpa);
};

// How one connection attempt goes, from the protocol, the TLS mode and the port.
enum class ConnectionPlan {
    Plain,
    StartTls,
    Implicit,
    ImplicitElseStartTls
};
ConnectionPlan connectionPlan(MailProtocol protocol, TlsMode tls, int port);

constexpr int pop3Port = 110;
constexpr int pop3sPort = 995;
constexpr int imapPort = 143;
constexpr int imapsPort = 993;

} // namespace quelt::mail

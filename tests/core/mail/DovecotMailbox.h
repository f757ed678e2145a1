#pragma once

#include "core/mail/MailboxSettings.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QStringList>

namespace quelt::mail::test {

// One user's INBOX on the Dovecot that scripts/start-test-services runs, driven through doveadm.
// Each test suite takes a user of its own (mail1..mail9) so that suites can run side by side.
class DovecotMailbox
{
public:
    explicit DovecotMailbox(QString user);

    // True when the services' variables are set (QUELT_REQUIRE_SERVICE checks this first).
    static bool available();

    QString user() const { return m_user; }

    void clear() const;
    // Ends the user's sessions as a server that shuts down does (a BYE, then the connection
    // closes), and returns once they are gone.
    void kick() const;
    void deliver(const QByteArray &message) const;
    int count() const;
    // Per message in mailbox order: the flags and the Subject header.
    QStringList flags() const;
    QStringList subjects() const;

    // The settings for this user: the secure port for Implicit, otherwise the plain port
    // (Automatic is given whichever port securePort asks for).
    MailboxSettings settings(MailProtocol protocol, TlsMode tls, bool securePort = false) const;

    static QList<QSslCertificate> testCa();
    static QList<QSslCertificate> unrelatedCa();

    // The last "Login:" line Dovecot logged for this user, waiting a little for it to appear
    // after `since` lines of the log; empty when none came.
    QString lastLogin(int since) const;
    // The number of lines in Dovecot's log now.
    static int logLines();

private:
    QStringList fetch(const QString &field) const;
    QString m_user;
};

// A message of about size bytes with CRLF line ends, a Subject and a line that starts with a dot.
QByteArray testMessage(const QString &subject, int size = 0);

} // namespace quelt::mail::test

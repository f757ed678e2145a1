/*
 * Controls one Dovecot user's INBOX for tests by running doveadm as a child process with the
 * configuration file named by QUELT_TEST_DOVEADM_CONF, and reads dovecot.log in that file's
 * folder. Every mailbox action goes through doveadm(), which throws std::runtime_error if the
 * process fails to start, exits abnormally or with a non-zero code, or runs past 30 seconds. The
 * query methods share fetch(), which reads doveadm's tab output and drops its title row.
 * logLines() and lastLogin() work as a pair: a test counts log lines before it connects and then
 * searches only the lines after that count.
 */
#include "DovecotMailbox.h"

#include "support/TestServices.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <stdexcept>

namespace quelt::mail::test {

namespace {

QString doveadmConf()
{
    return quelt::test::serviceVariable("QUELT_TEST_DOVEADM_CONF");
}

// The input is written to doveadm's standard input and the channel is then closed, so "save" sees
// where the message ends; with no input the process just gets an immediate end of input.
QByteArray doveadm(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral("doveadm"), QStringList{QStringLiteral("-c"), doveadmConf()} + arguments);
    if (!p.waitForStarted())
        throw std::runtime_error("doveadm did not start");
    p.write(input);
    p.closeWriteChannel();
    // waitForFinished takes milliseconds, so a doveadm call that runs longer than 30 seconds also
    // counts as a failure.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("doveadm " + arguments.join(QLatin1Char(' ')).toStdString()
                                 + " failed: " + p.readAllStandardError().toStdString());
    return p.readAllStandardOutput();
}

QList<QSslCertificate> certificatesFrom(const char *variable)
{
    return QSslCertificate::fromPath(quelt::test::serviceVariable(variable));
}

QString logPath()
{
    return QFileInfo(doveadmConf()).absolutePath() + QStringLiteral("/dovecot.log");
}

} // namespace

DovecotMailbox::DovecotMailbox(QString user)
    : m_user(std::move(user))
{
}

// Checks only that the configuration variable is non-empty and does not contact the server.
bool DovecotMailbox::available()
{
    return !doveadmConf().isEmpty();
}

void DovecotMailbox::clear() const
{
    doveadm({QStringLiteral("expunge"), QStringLiteral("-u"), m_user, QStringLiteral("mailbox"),
             QStringLiteral("INBOX"), QStringLiteral("all")});
}

// Polls "doveadm who" up to 100 times, 50 ms apart, which allows about 5 seconds plus the time of
// the doveadm calls, and throws if the user's name is still listed after that.
void DovecotMailbox::kick() const
{
    doveadm({QStringLiteral("kick"), m_user});
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!QString::fromUtf8(doveadm({QStringLiteral("who"), m_user})).contains(m_user))
            return;
        QThread::msleep(50);
    }
    throw std::runtime_error("the kicked sessions did not end");
}

void DovecotMailbox::deliver(const QByteArray &message) const
{
    doveadm({QStringLiteral("save"), QStringLiteral("-u"), m_user, QStringLiteral("-m"), QStringLiteral("INBOX")},
            message);
}

QStringList DovecotMailbox::fetch(const QString &field) const
{
    const QByteArray out
        = doveadm({QStringLiteral("-f"), QStringLiteral("tab"), QStringLiteral("fetch"), QStringLiteral("-u"), m_user,
                   field, QStringLiteral("mailbox"), QStringLiteral("INBOX")});
    // Splitting with SkipEmptyParts drops the empty piece after the final newline, so an empty
    // mailbox gives only the title row, which is removed next.
    QStringList rows = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!rows.isEmpty())
        rows.removeFirst(); // the column title
    return rows;
}

int DovecotMailbox::count() const
{
    // fetch gives one uid row per message, so the row count is the message count.
    return int(fetch(QStringLiteral("uid")).size());
}

QStringList DovecotMailbox::flags() const
{
    QStringList rows = fetch(QStringLiteral("flags"));
    for (QString &r : rows)
        r = r.trimmed();
    return rows;
}

QStringList DovecotMailbox::subjects() const
{
    QStringList rows = fetch(QStringLiteral("hdr.subject"));
    for (QString &r : rows)
        r = r.trimmed();
    return rows;
}

MailboxSettings DovecotMailbox::settings(MailProtocol protocol, TlsMode tls, bool securePort) const
{
    MailboxSettings s;
    s.protocol = protocol;
    s.server = quelt::test::serviceVariable("QUELT_TEST_MAIL_HOST");
    // Implicit always uses the secure port, Automatic uses it only when securePort is set, and
    // None and StartTls use the plain port; for example, Pop3 with StartTls reads
    // QUELT_TEST_POP3_PORT.
    const bool secure = tls == TlsMode::Implicit || (tls == TlsMode::Automatic && securePort);
    const char *port = protocol == MailProtocol::Pop3 ? (secure ? "QUELT_TEST_POP3S_PORT" : "QUELT_TEST_POP3_PORT")
                                                      : (secure ? "QUELT_TEST_IMAPS_PORT" : "QUELT_TEST_IMAP_PORT");
    // QString::toInt returns 0 when the variable is unset or not a number.
    s.port = quelt::test::serviceVariable(port).toInt();
    s.userName = m_user;
    s.password = quelt::test::serviceVariable("QUELT_TEST_MAIL_PASSWORD");
    s.folder = QStringLiteral("InBox");
    s.tls = tls;
    s.timeoutMs = 20000;
    return s;
}

QList<QSslCertificate> DovecotMailbox::testCa()
{
    return certificatesFrom("QUELT_TEST_MAIL_CA");
}

QList<QSslCertificate> DovecotMailbox::unrelatedCa()
{
    return certificatesFrom("QUELT_TEST_MAIL_WRONG_CA");
}

int DovecotMailbox::logLines()
{
    QFile f(logPath());
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Counts newline characters, so a last line without one is not counted; the result is 0 when
    // the log cannot be opened.
    return int(f.readAll().count('\n'));
}

QString DovecotMailbox::lastLogin(int since) const
{
    const QString needle = QStringLiteral("Login: user=<%1>").arg(m_user);
    // Rereads the log up to 40 times, 50 ms apart (about 2 seconds), because Dovecot may write the
    // login line after the client's open() has returned.
    for (int attempt = 0; attempt < 40; ++attempt) {
        QFile f(logPath());
        if (f.open(QIODevice::ReadOnly)) {
            // mid(since) skips the lines that were there before the test connected, and searching
            // from the end returns the newest matching login.
            const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')).mid(since);
            for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
                if (it->contains(needle))
                    return *it;
            }
        }
        QThread::msleep(50);
    }
    return {};
}

// Builds a message with CRLF line ends and two lines that start with one and two dots, which a
// byte-exact retrieval must return unchanged.
QByteArray testMessage(const QString &subject, int size)
{
    QByteArray m = "From: Meter <meter@example.com>\r\n"
                   "To: dept@example.com\r\n"
                   "Subject: "
        + subject.toUtf8()
        + "\r\n"
          "MIME-Version: 1.0\r\n"
          "Content-Type: text/plain; charset=us-ascii\r\n"
          "\r\n"
          "Counter report\r\n"
          ".a line that starts with a dot\r\n"
          "..and one with two\r\n";
    int line = 0;
    // Adds whole filler lines until the size is reached, so the result can exceed size by one
    // filler line plus "end\r\n"; with size 0 no filler is added.
    while (m.size() < size)
        m += "line " + QByteArray::number(++line)
            + " 0123456789abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n";
    m += "end\r\n";
    return m;
}

} // namespace quelt::mail::test

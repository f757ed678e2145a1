/*
 * Runs aiosmtpd as a child Python process on a loopback port and reads back the JSON files its
 * handler writes into a temporary folder. start() first looks for an interpreter that can import
 * aiosmtpd, then picks a free port, launches the server with the handler module on PYTHONPATH and
 * polls until it accepts connections. messages() reads the folder afresh on each call, so it sees
 * whatever has arrived by then. The destructor stops the process, forcibly if it does not exit
 * after a terminate request.
 */
#include "LocalSmtpServer.h"

#include "support/TestServices.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

LocalSmtpServer::~LocalSmtpServer()
{
    // Terminate first so the server can exit on its own; kill only when it has not finished within
    // five seconds, then wait again so the process is reaped before m_process is destroyed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

// The Debian package installs the module for the system's interpreter, which another python3
// earlier on the PATH may not see.
QString LocalSmtpServer::pythonWithAiosmtpd()
{
    // The system interpreter is tried before the one on the PATH. A probe that times out, crashes
    // or fails the import moves on to the next candidate, and an empty result means neither can
    // import aiosmtpd.
    for (const QString &python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
        if (probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return python;
    }
    return {};
}

QString LocalSmtpServer::start()
{
    if (!m_folder.isValid())
        return QStringLiteral("no temporary folder");
    const QString python = pythonWithAiosmtpd();
    if (python.isEmpty())
        return QStringLiteral("python3-aiosmtpd is not installed");

    // PYTHONPATH points at the tests' folder so that "-c smtp_keeper.MessageKeeper" can be
    // imported; the server's error output is forwarded so its complaints show in the test log.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYTHONPATH"), quelt::test::sourceDir() + QStringLiteral("/tests/vtl_utility"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    // A port found free may be taken before the server binds it: then try another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        {
            // Port 0 lets the system choose. The probe closes at the end of this block, freeing
            // the port just before the server is asked to bind it.
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return QStringLiteral("no free port");
            m_port = probe.serverPort();
        }
        m_process.start(python,
                        {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"), QStringLiteral("-l"),
                         QStringLiteral("127.0.0.1:%1").arg(m_port), QStringLiteral("-c"),
                         QStringLiteral("smtp_keeper.MessageKeeper"), m_folder.path()});
        if (m_process.waitForStarted(10000) && waitUntilListening())
            return {};
        // A failed attempt is killed and waited for, so the next start() can reuse m_process.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    return QStringLiteral("aiosmtpd did not start listening");
}

bool LocalSmtpServer::waitUntilListening()
{
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        // Each pass makes a fresh connection attempt of up to 500 ms, so roughly 40 attempts fit
        // into the 20-second deadline.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(500)) {
            probe.abort();
            return true;
        }
        // Also notices a server that gave up (a taken port, a missing handler module).
        if (m_process.waitForFinished(100))
            return false;
    }
    return false;
}

QList<QJsonObject> LocalSmtpServer::messages() const
{
    QDir folder(m_folder.path());
    QStringList names = folder.entryList({QStringLiteral("message-*.json")}, QDir::Files);
    // message-2 before message-10
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
    QList<QJsonObject> messages;
    for (const QString &name : std::as_const(names)) {
        QFile file(folder.filePath(name));
        // A file that cannot be opened is skipped. A file whose content is not a JSON object still
        // adds an entry, an empty object, so the count of messages is kept.
        if (file.open(QIODevice::ReadOnly))
            messages << QJsonDocument::fromJson(file.readAll()).object();
    }
    return messages;
}

#include "ScriptedSmtpServer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

constexpr int kSessionLimitMs = 15000; // a safety net: no test session lasts this long

} // namespace

ScriptedSmtpServer::ScriptedSmtpServer(QList<Action> script)
    : m_script(std::move(script))
{
    // The server listens before the constructor returns, so the port is known and a client's
    // connection queues even before the thread accepts it.
    std::promise<quint16> listening;
    std::future<quint16> port = listening.get_future();
    m_thread = std::thread(&ScriptedSmtpServer::run, this, std::move(listening));
    m_port = port.get();
}

ScriptedSmtpServer::~ScriptedSmtpServer()
{
    finish();
}

void ScriptedSmtpServer::finish()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

QByteArray ScriptedSmtpServer::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

void ScriptedSmtpServer::run(std::promise<quint16> listening)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    listening.set_value(server.serverPort());
    if (QTcpSocket *client = waitForClient(server)) {
        m_contacted = true;
        play(*client);
    }
}

QTcpSocket *ScriptedSmtpServer::waitForClient(QTcpServer &server) const
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kSessionLimitMs) {
        // After a stop request, one last look: a client that connected has been queued by now.
        const bool last = m_stop;
        if (server.waitForNewConnection(last ? 0 : 20))
            return server.nextPendingConnection();
        if (last)
            break;
    }
    return nullptr;
}

void ScriptedSmtpServer::play(QTcpSocket &client)
{
    for (const Action &action : std::as_const(m_script)) {
        switch (action.kind) {
        case Action::Send:
            client.write(action.bytes);
            client.waitForBytesWritten(kSessionLimitMs);
            break;
        case Action::Pause:
            QThread::msleep(action.ms);
            break;
        case Action::ReadLine:
            nextLine(client);
            break;
        case Action::ReadMessage:
            for (QByteArray line = nextLine(client); !line.isEmpty() && line != ".\r\n"; line = nextLine(client)) {}
            break;
        case Action::HangUp:
            client.abort();
            return;
        }
    }
    // Silent from here on: record whatever else comes until the client closes.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kSessionLimitMs && receiveMore(client, 50)) {}
}

// Waits for more bytes and records them; false once the client has closed.
bool ScriptedSmtpServer::receiveMore(QTcpSocket &client, int waitMs)
{
    client.waitForReadyRead(waitMs);
    const QByteArray got = client.readAll();
    {
        std::lock_guard lock(m_mutex);
        m_received += got;
    }
    m_pending += got;
    return !got.isEmpty() || client.state() == QAbstractSocket::ConnectedState;
}

// The next line the client sent, with its line end; empty when the client closed first.
QByteArray ScriptedSmtpServer::nextLine(QTcpSocket &client)
{
    QElapsedTimer waited;
    waited.start();
    while (!m_pending.contains('\n')) {
        if (waited.elapsed() > kSessionLimitMs || !receiveMore(client, 50))
            return {};
    }
    const qsizetype end = m_pending.indexOf('\n') + 1;
    const QByteArray line = m_pending.left(end);
    m_pending.remove(0, end);
    return line;
}

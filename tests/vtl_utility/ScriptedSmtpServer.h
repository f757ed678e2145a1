#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

class QTcpServer;
class QTcpSocket;

// A fake server on 127.0.0.1 for one client connection, run on its own thread so that the blocking
// sender can talk to it from the test's thread. It plays a script of actions (send bytes, pause,
// read a command line, read a DATA message, hang up) and records every byte the client sent.
// When the script runs out the server falls silent: it keeps the connection open and goes on
// recording until the client closes.
class ScriptedSmtpServer
{
public:
    struct Action
    {
        enum Kind {
            Send,
            Pause,
            ReadLine,
            ReadMessage,
            HangUp
        };
        Kind kind;
        QByteArray bytes;
        int ms = 0;
    };

    static Action send(const QByteArray &bytes) { return {Action::Send, bytes}; }
    static Action pause(int ms) { return {Action::Pause, {}, ms}; }
    static Action readLine() { return {Action::ReadLine, {}}; }
    static Action readMessage() { return {Action::ReadMessage, {}}; } // up to the line "."
    static Action hangUp() { return {Action::HangUp, {}}; }

    explicit ScriptedSmtpServer(QList<Action> script);
    ~ScriptedSmtpServer();

    quint16 port() const { return m_port; }

    // Ends the session (waits for the client to close, at most a few seconds); afterwards
    // contacted() and received() tell whether a client connected and what it sent.
    void finish();
    bool contacted() const { return m_contacted; }
    QByteArray received() const;

private:
    void run(std::promise<quint16> listening);
    QTcpSocket *waitForClient(QTcpServer &server) const;
    void play(QTcpSocket &client);
    bool receiveMore(QTcpSocket &client, int waitMs);
    QByteArray nextLine(QTcpSocket &client);

    QList<Action> m_script;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_contacted{false};
    mutable std::mutex m_mutex;
    QByteArray m_received; // guarded by m_mutex
    QByteArray m_pending; // server thread only: received, not yet taken by a read action
    std::thread m_thread;
};

#pragma once

#include "core/mail/MailError.h"
#include "core/mail/MailTransport.h"

#include <QList>

#include <algorithm>
#include <functional>
#include <memory>

namespace quelt::mail::test {

// A mail server played from a script, behind the transport seam. Each step expects a client line
// starting with a given text and answers it; a line that does not match is noted in mismatches
// and answered with "-ERR"/"BAD" style nonsense, so the client fails. When the script has ended
// the server stays silent: reads then fail with a time-out. A step may hang up after its answer:
// what the server sent can still be read, then reads fail as a lost connection, and so do writes.
class ScriptedTransport : public MailTransport
{
public:
    struct Step
    {
        QByteArray expected; // the client line must start with this
        std::function<QByteArray(const QByteArray &line)> answer;
        bool hangUp = false; // the server closes the connection after its answer
    };

    struct State
    {
        QByteArray greeting;
        QList<Step> steps;
        QByteArray input; // what the client has yet to read
        QByteArray pendingWrite; // a client line not yet ended by CRLF
        QList<QByteArray> lines; // every line the client sent, without CRLF
        QList<QByteArray> mismatches;
        QList<bool> connects; // implicitTls of each connection attempt
        bool connected = false;
        bool encrypted = false;
        bool hungUp = false;
        // Thrown by connectToServer for implicit TLS attempts (e.g. the peer speaks plain text).
        std::function<void(bool implicitTls)> onConnect;
        // Data the server sends right after agreeing to STARTTLS (an injection attempt).
        QByteArray afterStartTls;
        // Longer lines are read in pieces, as the real transport reads them.
        qint64 maxLineBytes = MailTransport::maxLineBytes;
    };

    explicit ScriptedTransport(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }

    void connectToServer(const QString &, quint16, bool implicitTls) override
    {
        m_state->connects << implicitTls;
        if (m_state->onConnect)
            m_state->onConnect(implicitTls);
        m_state->connected = true;
        m_state->hungUp = false;
        m_state->encrypted = implicitTls;
        m_state->input = m_state->greeting;
    }
    void startTls() override
    {
        if (!m_state->input.isEmpty())
            throw MailError(MailErrorKind::TlsHandshake, QStringLiteral("data before TLS"));
        m_state->encrypted = true;
    }
    QByteArray readLine() override
    {
        const qsizetype end = m_state->input.indexOf('\n');
        if (end < 0 && m_state->input.size() < m_state->maxLineBytes)
            noMoreInput();
        const qsizetype size = end < 0 ? m_state->maxLineBytes : std::min(end + 1, m_state->maxLineBytes);
        const QByteArray line = m_state->input.left(size);
        m_state->input.remove(0, size);
        return line;
    }
    QByteArray read(qint64 size) override
    {
        if (m_state->input.size() < size)
            noMoreInput();
        const QByteArray data = m_state->input.left(size);
        m_state->input.remove(0, size);
        return data;
    }
    void write(const QByteArray &data) override
    {
        if (m_state->hungUp)
            throw MailError(MailErrorKind::ConnectionLost, QStringLiteral("The scripted server has hung up."));
        m_state->pendingWrite += data;
        for (qsizetype end = m_state->pendingWrite.indexOf("\r\n"); end >= 0;
             end = m_state->pendingWrite.indexOf("\r\n")) {
            const QByteArray line = m_state->pendingWrite.left(end);
            m_state->pendingWrite.remove(0, end + 2);
            m_state->lines << line;
            answer(line);
        }
    }
    void disconnectFromServer() override
    {
        m_state->connected = false;
        m_state->encrypted = false;
        m_state->input.clear();
    }
    bool isConnected() const override { return m_state->connected; }
    bool isEncrypted() const override { return m_state->encrypted; }

private:
    [[noreturn]] void noMoreInput() const
    {
        if (m_state->hungUp)
            throw MailError(MailErrorKind::ConnectionLost,
                            QStringLiteral("The scripted server closed the connection."));
        throw MailError(MailErrorKind::Timeout, QStringLiteral("The scripted server is silent."));
    }

    void answer(const QByteArray &line)
    {
        if (m_state->steps.isEmpty()) {
            m_state->mismatches << "after the script: " + line;
            return;
        }
        const Step step = m_state->steps.takeFirst();
        if (!line.startsWith(step.expected)) {
            m_state->mismatches << "expected " + step.expected + ", got " + line;
            m_state->input += "-ERR BAD unexpected\r\n";
            return;
        }
        m_state->input += step.answer(line);
        if (line.contains("STARTTLS") || line == "STLS")
            m_state->input += m_state->afterStartTls;
        if (step.hangUp) {
            m_state->hungUp = true;
            m_state->connected = false;
        }
    }

    std::shared_ptr<State> m_state;
};

// Builds a script: step("USER", "+OK\r\n").step("PASS", ...).
class Script
{
public:
    explicit Script(QByteArray greeting)
        : m_state(std::make_shared<ScriptedTransport::State>())
    {
        m_state->greeting = std::move(greeting);
    }
    Script &step(const QByteArray &expected, const QByteArray &answer)
    {
        m_state->steps << ScriptedTransport::Step{expected, [answer](const QByteArray &) { return answer; }};
        return *this;
    }
    Script &step(const QByteArray &expected, std::function<QByteArray(const QByteArray &)> answer)
    {
        m_state->steps << ScriptedTransport::Step{expected, std::move(answer)};
        return *this;
    }
    // The step's answer, after which the server closes the connection.
    Script &stepThenHangUp(const QByteArray &expected, const QByteArray &answer)
    {
        step(expected, answer);
        m_state->steps.last().hangUp = true;
        return *this;
    }
    std::shared_ptr<ScriptedTransport::State> state() const { return m_state; }
    std::unique_ptr<MailTransport> transport() const { return std::make_unique<ScriptedTransport>(m_state); }

private:
    std::shared_ptr<ScriptedTransport::State> m_state;
};

} // namespace quelt::mail::test

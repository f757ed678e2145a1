#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Debian's aiosmtpd, a standards-conforming SMTP server, started on 127.0.0.1 and a free port for
// one test run and stopped with the object. Each message it accepts lands as one JSON file
// (written by smtp_keeper.py beside the tests) in a folder of its own.
class LocalSmtpServer
{
public:
    LocalSmtpServer() = default;
    ~LocalSmtpServer();

    // Starts the server; returns an empty text, or why it could not be started.
    QString start();

    quint16 port() const { return m_port; }

    // The messages received so far, oldest first: "helo", "mail_from", "rcpt_tos" and "content"
    // (the bytes as Latin-1 text).
    QList<QJsonObject> messages() const;

private:
    static QString pythonWithAiosmtpd();
    bool waitUntilListening();

    QTemporaryDir m_folder;
    QProcess m_process;
    quint16 m_port = 0;
};

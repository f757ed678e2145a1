#pragma once

// Mailboxes in memory behind the mail layer's interface, for the collection's tests: each mailbox
// name (MailBoxID) has its messages; a session counts them when it opens, as a server does, and
// the test can make retrievals or the opening fail.

#include "core/mail/MailError.h"
#include "core/mail/MailboxClientFactory.h"

#include <QList>
#include <QSet>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quelt::collection::test {

struct FakeMailbox
{
    QList<QByteArray> messages;
    // Opening fails with this error.
    std::optional<mail::MailError> openFailure;
    // Retrieving these message numbers (1-based, of a session) fails; with dropOnFailure the
    // connection is gone afterwards, as after a broken socket.
    QSet<int> failingRetrievals;
    bool dropOnFailure = false;
    // Deleting fails with this error.
    std::optional<mail::MailError> deleteFailure;

    // What sessions did.
    QList<mail::MailboxSettings> openedWith;
    QList<QList<int>> deletions; // the numbers of each deleteMessages call
    int retrievals = 0;
    int closes = 0;
    // Called once a session has retrieved a message (its number): a test can deliver mail here.
    std::function<void(int)> afterRetrieve;
};

class FakeMailboxClient : public mail::MailboxClient
{
public:
    FakeMailboxClient(FakeMailbox &box, mail::MailboxSettings settings)
        : m_box(box)
        , m_settings(std::move(settings))
    {
    }
    mail::MailProtocol protocol() const override { return m_settings.protocol; }
    void open() override
    {
        m_box.openedWith << m_settings;
        if (m_box.openFailure)
            throw *m_box.openFailure;
        m_session = m_box.messages;
        m_open = true;
    }
    bool isOpen() const override { return m_open; }
    int messageCount() const override { return m_open ? int(m_session.size()) : 0; }
    QByteArray retrieve(int number) override
    {
        if (!m_open)
            throw mail::MailError(mail::MailErrorKind::Protocol, QStringLiteral("not open"));
        ++m_box.retrievals;
        if (m_box.failingRetrievals.contains(number)) {
            if (m_box.dropOnFailure)
                m_open = false;
            throw mail::MailError(m_box.dropOnFailure ? mail::MailErrorKind::ConnectionLost
                                                      : mail::MailErrorKind::Protocol,
                                  QStringLiteral("message %1 could not be retrieved").arg(number));
        }
        const QByteArray raw = m_session.at(number - 1);
        if (m_box.afterRetrieve)
            m_box.afterRetrieve(number);
        return raw;
    }
    void deleteMessages(const QList<int> &numbers) override
    {
        m_box.deletions << numbers;
        if (m_box.deleteFailure)
            throw *m_box.deleteFailure;
        // Removes exactly the session's messages of these numbers, whatever arrived since.
        for (int n : numbers) {
            const qsizetype at = m_box.messages.indexOf(m_session.at(n - 1));
            if (at >= 0)
                m_box.messages.removeAt(at);
        }
    }
    void close() override
    {
        ++m_box.closes;
        m_open = false;
    }

private:
    FakeMailbox &m_box;
    mail::MailboxSettings m_settings;
    QList<QByteArray> m_session;
    bool m_open = false;
};

class FakeMailboxes : public mail::MailboxClientFactory
{
public:
    std::unique_ptr<mail::MailboxClient> create(const mail::MailboxSettings &settings) const override
    {
        return std::make_unique<FakeMailboxClient>(boxes[settings.userName], settings);
    }
    // By mailbox name; a std::map keeps each box in place while sessions refer to it.
    mutable std::map<QString, FakeMailbox> boxes;
};

} // namespace quelt::collection::test

/*
 * Collects every number 1..messageCount() and deletes them all in one deleteMessages() call.
 */
#include "MailboxClient.h"

namespace quelt::mail {

void MailboxClient::deleteAllCounted()
{
    QList<int> all;
    all.reserve(messageCount());
    for (int n = 1; n <= messageCount(); ++n)
        all << n;
    deleteMessages(all);
}

} // namespace quelt::mail

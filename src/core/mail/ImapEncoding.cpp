/*
 * Builds IMAP arguments in their wire form: ImapCommand grows the last text segment and starts a
 * new one after each literal, imapMailboxName encodes a folder name in modified UTF-7, and
 * imapSequenceSet turns UIDs into compact ranges.
 */
#include "ImapEncoding.h"

#include <algorithm>

namespace quelt::mail {

ImapCommand &ImapCommand::text(const QByteArray &t)
{
    // texts starts with one empty element, so last() always exists.
    texts.last() += t;
    return *this;
}

ImapCommand &ImapCommand::astring(const QByteArray &value)
{
    const bool printable = std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
    if (printable) {
        QByteArray q = value;
        // Backslashes are doubled before quotes are escaped, so the backslashes added for quotes
        // are not doubled again: a"b becomes "a\"b".
        q.replace('\\', "\\\\").replace('"', "\\\"");
        texts.last() += '"' + q + '"';
    } else {
        // A two-byte UTF-8 name becomes "{2}"; its bytes go to literals and an empty text is
        // opened for what follows.
        texts.last() += '{' + QByteArray::number(value.size()) + '}';
        literals << value;
        texts << QByteArray();
    }
    return *this;
}

QByteArray imapMailboxName(const QString &folder)
{
    QByteArray out;
    QByteArray pending; // UTF-16BE of characters waiting for their base64 run
    const auto flush = [&]() {
        if (pending.isEmpty())
            return;
        // Runs are base64 without padding and with "," in place of "/": "Entwürfe" becomes
        // "Entw&APw-rfe".
        QByteArray b = pending.toBase64(QByteArray::OmitTrailingEquals);
        b.replace('/', ',');
        out += '&' + b + '-';
        pending.clear();
    };
    for (const QChar c : folder) {
        const ushort u = c.unicode();
        if (u >= 0x20 && u <= 0x7e) {
            flush();
            // A literal "&" is written as "&-", so it is not read as the start of a run.
            out += u == '&' ? QByteArray("&-") : QByteArray(1, char(u));
        } else {
            // Each UTF-16 unit is added high byte first; a character beyond the basic plane
            // arrives as two units and both are added.
            pending += char(u >> 8);
            pending += char(u & 0xff);
        }
    }
    flush();
    return out;
}

QByteArray imapSequenceSet(QList<quint32> uids)
{
    // Sorting and removing duplicates first lets neighbouring values merge: {5,3,4,9,13,12,9}
    // gives "3:5,9,12:13".
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    QByteArray out;
    for (qsizetype i = 0; i < uids.size();) {
        qsizetype j = i;
        while (j + 1 < uids.size() && uids[j + 1] == uids[j] + 1)
            ++j;
        if (!out.isEmpty())
            out += ',';
        out += QByteArray::number(uids[i]);
        if (j > i)
            out += ':' + QByteArray::number(uids[j]);
        i = j + 1;
    }
    return out;
}

} // namespace quelt::mail

#pragma once

// Whole meter e-mails (RFC 5322 with MIME, CR LF line ends) around the attachments of
// MeterFixtures.h, for the collection's tests and benchmark. Header-only: link
// quelt_meter_fixtures for the attachments themselves.

#include "MeterFixtures.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace quelt::test::meter {

// Base64 in lines of 76 characters.
inline QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    out.reserve(b.size() + b.size() / 38 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + "\r\n";
    return out;
}

// A multipart/mixed e-mail: a short text part first, then each attachment in base64 under its
// file name.
inline QByteArray meterEmail(const QList<QPair<QString, QByteArray>> &attachments, const QByteArray &from,
                             const QByteArray &subject)
{
    QByteArray e = "From: " + from
        + "\r\n"
          "To: meters@example.com\r\n"
          "Subject: "
        + subject
        + "\r\n"
          "MIME-Version: 1.0\r\n"
          "Content-Type: multipart/mixed; boundary=\"meter-boundary\"\r\n"
          "\r\n"
          "--meter-boundary\r\n"
          "Content-Type: text/plain; charset=us-ascii\r\n"
          "\r\n"
          "Meter report.\r\n";
    for (const auto &[name, bytes] : attachments) {
        e += "--meter-boundary\r\n"
             "Content-Type: application/octet-stream; name=\""
            + name.toUtf8()
            + "\"\r\n"
              "Content-Disposition: attachment; filename=\""
            + name.toUtf8()
            + "\"\r\n"
              "Content-Transfer-Encoding: base64\r\n\r\n"
            + base64Lines(bytes);
    }
    return e + "--meter-boundary--\r\n";
}

inline QByteArray meterEmail(const MeterMessage &message, const QByteArray &from, const QByteArray &subject)
{
    return meterEmail(message.attachments, from, subject);
}

// A plain text e-mail without a MIME-Version field.
inline QByteArray plainEmail(const QByteArray &from, const QByteArray &subject)
{
    return "From: " + from + "\r\nTo: meters@example.com\r\nSubject: " + subject + "\r\n\r\nNo meter report here.\r\n";
}

} // namespace quelt::test::meter

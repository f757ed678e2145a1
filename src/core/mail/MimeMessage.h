#pragma once

#include "core/common/QueltError.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

namespace quelt::mail {

struct SavedAttachment
{
    QString originalName; // the name the message gives the part (decoded)
    QString fileName; // the safe name it was saved under (see safeLastPathComponent)
    QString savedPath; // folder + "/" + fileName
    int partIndex = 0; // position among the message's parts, 0 being the first
};

struct ParsedMessage
{
    QString from; // the From header, decoded (RFC 2047)
    QString subject; // the Subject header, decoded (RFC 2047)
    bool isMime = false; // the header has a MIME-Version field
    QList<SavedAttachment> attachments; // in the order of the message's parts
};

class MimeError : public QueltError
{
public:
    using QueltError::QueltError;
};

// Reads a raw message: sender, subject, and every part that has a file name, decoded
// (base64, quoted-printable) and written byte for byte into folder under a safe name. A file of
// that name is replaced; a link of that name is removed first, never followed. Throws MimeError
// when the message cannot be parsed or an attachment cannot be written (files written before
// stay). An attachment whose safe name is one of `reservedLower` (names folded with
// QString::toLower(), compared without case: files the caller still needs, such as report copies
// not yet archived) is saved as "<stem>_<n><.ext>" with the lowest n from 2 that is not reserved,
// so that it never replaces such a file. The caller keeps the set folded as it grows: folding it
// anew for every message would cost a whole collection time in proportion to the square of its
// messages.
ParsedMessage parseMessageToFolder(const QByteArray &raw, const QString &folder,
                                   const QSet<QString> &reservedLower = {});

} // namespace quelt::mail

/*
 * Builds the messages and log lines of a collection run from numbered catalogue texts. Both
 * log-line builders share logLineStart, so a report line and a message line carry the same prefix
 * up to ", ERROR: ". Line breaks go in as '\n' between the catalogue texts.
 */
#include "CollectionTexts.h"

#include "core/common/FailureText.h"
#include "core/log/LogFile.h"
#include "core/mail/MailError.h"
#include "core/texts/TextCatalogue.h"

namespace quelt::collection::texts {

namespace {

const QLatin1Char LineBreak('\n');

// A header value as the log shows it: the blank after the header's colon, then the value.
QString headerValue(const QString &value)
{
    // The literal before it already ends in a blank, so from "alice" gives ", FROM:  alice" with
    // two blanks. An empty sender gives ", FROM: , SUBJECT: ".
    return value.isEmpty() ? QString() : QLatin1Char(' ') + LogFile::oneLine(value);
}

QString logLineStart(const QDateTime &now, const QString &from, const QString &subject)
{
    return LogFile::timestamp(now) + QStringLiteral(", FROM: ") + headerValue(from) + QStringLiteral(", SUBJECT: ")
        + headerValue(subject) + QStringLiteral(", ERROR: ");
}

} // namespace

QString connectionFailure(const mail::MailError &error)
{
    // Any kind not listed takes the default branch: text 116 and the failure's own text.
    switch (error.kind()) {
    case mail::MailErrorKind::Timeout:
        return tx(217);
    case mail::MailErrorKind::ConnectionRefused:
        return tx(218);
    case mail::MailErrorKind::Settings:
        // Refused settings are reported as a failure of "ConnectToServer.", full stop included.
        return operationFailure(QStringLiteral("ConnectToServer."), error.message());
    default:
        return tx(116) + LineBreak + error.message();
    }
}

QString operationFailure(const QString &operation, const QString &detail)
{
    return failureTextAt(QStringLiteral("frmEmailCollect.") + operation, detail);
}

QString failedReportsQuestion(int count)
{
    // For example, count 3 gives "3 " followed by text 127.
    return QString::number(count) + QLatin1Char(' ') + tx(127) + LineBreak + tx(128) + LineBreak + LineBreak + tx(129);
}

QString messageTooLarge(int number, qint64 listedSize)
{
    // A negative size means the server did not list one, e.g. -1 yields TooLarge with only the
    // number.
    if (listedSize < 0)
        return tx(TooLarge).arg(number);
    return tx(TooLargeWithSize).arg(number).arg(listedSize);
}

QString reportLogLine(const QDateTime &now, const QString &from, const QString &subject, meter::ReportType type,
                      bool missing)
{
    return logLineStart(now, from, subject) + meter::reportTypeName(type)
        + (missing ? QStringLiteral(" missing.") : QStringLiteral(" data."));
}

QString messageLogLine(const QDateTime &now, const QString &from, const QString &subject, const QString &failure)
{
    // The catalogue text and the failure are made one line together, so line breaks inside the
    // failure cannot split the log entry.
    return logLineStart(now, from, subject) + LogFile::oneLine(tx(RetrievalFailed) + QLatin1Char(' ') + failure);
}

} // namespace quelt::collection::texts

#pragma once

#include "core/meter/ReportType.h"

#include <QDateTime>
#include <QString>

namespace quelt::mail {
class MailError;
}

namespace quelt::collection {

// The messages and log lines of a collection run, from the text catalogue.
namespace texts {

// Numbers of the texts whose meaning the run relies on.
constexpr int RetrievalFailed = 122; // a message's status, box and log line when it was not read whole
constexpr int ProcessNow = 130; // the question after the collection: process the readings now?
constexpr int DeletionFailed = 131; // a message could not be deleted from the mailbox
constexpr int Done = 222; // a message's status: its reports were read (or one is missing)
constexpr int DateError = 223; // a message's status: a report's reading date failed to convert
constexpr int TooLargeWithSize = 520; // a message too large to be read: its number and size
constexpr int TooLarge = 521; // the same when the server did not list its size
constexpr int NotArchived = 522; // messages that stay because the archive did not take their copies
constexpr int NotArchivedMessage = 523; // one of them: its number and the copies

// A failed connection, log-in, TLS handshake, certificate check or folder selection: text 217 for
// a server that did not answer in time, text 218 for a refused connection, otherwise text 116, a
// line break and the failure's own text. Settings the mail layer refuses (a line break in the
// mailbox name, a port out of range) are the department's settings: "Error in
// frmEmailCollect.ConnectToServer." and the failure's text.
QString connectionFailure(const mail::MailError &error);

// "Error in frmEmailCollect." + operation, a line break and the detail. The operation is given as
// the program has always written it: "ConnectToServer." (with its full stop), "FetchEmails".
QString operationFailure(const QString &operation, const QString &detail);

// The question after failed reports: the count, a blank, text 127, a line break, text 128, two
// line breaks and text 129.
QString failedReportsQuestion(int count);

// A message too large to be read, which stays in the mailbox: its number and, when the server
// listed it, its size in bytes.
QString messageTooLarge(int number, qint64 listedSize);

// The log line of a report that is missing or whose reading date failed to convert: the date
// and time, ", FROM: ", the sender, ", SUBJECT: ", the subject, ", ERROR: ", the type (R01 ...)
// and " missing." or " data.". Sender and subject are header values, which begin with the blank
// after the header's colon; both are made one line (control characters become blanks).
QString reportLogLine(const QDateTime &now, const QString &from, const QString &subject, meter::ReportType type,
                      bool missing);

// The log line of a message that was not retrieved or not read whole: as above, ending with
// ", ERROR: " and RetrievalFailed's text and the failure's text, made one line.
QString messageLogLine(const QDateTime &now, const QString &from, const QString &subject, const QString &failure);

} // namespace texts
} // namespace quelt::collection

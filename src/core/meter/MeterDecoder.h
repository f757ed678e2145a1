#pragma once

#include "DeviceDetails.h"
#include "MessageReports.h"
#include "MeterFetchState.h"
#include "ReportFolder.h"
#include "ReportOutcome.h"
#include "StagingWriter.h"

#include <QList>

namespace quelt::meter {

// Turns the attachments of meter e-mails into staged readings. One decoder serves one
// collection run of one department: it stages with that department's DepartmentID, reads the
// attachments from and saves the report copies into that department's temporary folder, and
// carries the run's state (MeterFetchState) from message to message.
//
// Per message the collection
//   1. empties the device details and the report file names (MessageReports::clearFileNames);
//      for a MIME message it also clears the flags (clearFlags) and marks each report
//      attachment (MessageReports::add),
//   2. for every text attachment, in the message's order, calls readTextAttachment,
//   3. calls decodeReports and acts on each outcome as it arrives.
// When the fetch is done it calls StagingWriter::commit() before the process run.
class MeterDecoder
{
public:
    MeterDecoder(MeterFetchState &state, StagingWriter &staging, ReportFolder &folder, int departmentId);

    // Makes fileName the run's text attachment name, then reads the file into the details.
    // Throws MeterError with the system's text when the file cannot be read; the details keep
    // what they had.
    void readTextAttachment(const QString &fileName, DeviceDetails &details);

    // Decodes the flagged reports in the order R01, R04, R06, R08, R07, stages their rows,
    // saves their copies, writes SerialNumberMatched, and hands each outcome to onOutcome as it
    // happens. A failing report ends with its outcome and the next one follows; an exception
    // thrown by onOutcome ends the call and reaches the caller, with the rows staged so far
    // committed. Failures and failed copies are reported after what was staged is committed;
    // at the end of the message the writer is told (StagingWriter::messageDone). Throws
    // MeterError only when what was staged cannot be committed.
    void decodeReports(const MessageReports &reports, DeviceDetails &details, const ReportOutcomeHandler &onOutcome);

    // The same, collecting the outcomes.
    QList<ReportOutcome> decodeReports(const MessageReports &reports, DeviceDetails &details);

    // The name of a report's saved copy: serial number, "-", the date parts, the extension,
    // made safe as a file name (the serial number comes from the report: it must not choose a
    // path). The staged rows keep the serial number as it is.
    static QString copyName(const QString &serialNumber, const ReadingDate &date, ReportType type);

private:
    class Run;

    MeterFetchState &m_state;
    StagingWriter &m_staging;
    ReportFolder &m_folder;
    int m_departmentId;
};

} // namespace quelt::meter

#pragma once

#include "StandAloneHeader.h"
#include "StandAloneReadings.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace quelt {
class Clock;
class MessageSink;
namespace db {
class DataSet;
class TdmADOQuelt;
} // namespace db
} // namespace quelt

namespace quelt::manualentry {

// What the manual-entry dialog does, without its widgets. Nothing is written while the dialog is
// open: the readings are kept in memory and written at OK, in one short transaction.
//
//   ManualEntry entry(dm, messages, clock, run.key());
//   const QDateTime now = entry.open();          // device list read
//   entry.deviceDetails(serial);                 // when a device is chosen
//   entry.enterData(header);                     // freezes the header, opens the readings
//   entry.readings().setData(...); post();       // the grid
//   entry.acceptOk(totals) / entry.cancel();     // closing
class ManualEntry
{
public:
    struct DeviceDetails
    {
        QString location;
        QString deviceName;
        QString machineCode;
    };

    // The four totals as typed.
    struct TotalsText
    {
        QString copies;
        QString scans;
        QString faxes;
        QString prints;
    };

    // The rows typed in are staged under runKey (the command's StagingRun).
    ManualEntry(db::TdmADOQuelt &dm, MessageSink &messages, const Clock &clock, int runKey);

    // Opening: reads the current department's stand-alone devices and returns the date and time
    // the pickers start with. Throws DbError.
    QDateTime open();

    // The current department's stand-alone devices (aqryAllMachines): Machine, SerialNumber, ModelName.
    db::DataSet &devices() const;
    // The model name of a device of that list; empty when it is not in the list.
    QString modelName(const QString &serialNumber) const;
    // Location, device name and machine code of the current department's device with exactly that
    // serial number (NULL gives an empty text); nothing when there is none.
    std::optional<DeviceDetails> deviceDetails(const QString &serialNumber) const;

    // Enter Data: with no device chosen shows text 143 and returns false; otherwise the header is
    // the one every readings row takes from now on.
    bool enterData(const StandAloneHeader &header);
    // The device's totals as Enter Data read them, for the four edits (all empty when the device
    // has no MachineClicks row).
    TotalsText storedTotals() const;
    bool dataEntered() const { return m_dataEntered; }

    StandAloneReadings &readings() { return m_readings; }

    // Closing with OK; false keeps the dialog open. Before Enter Data: texts 141 and 142 on two
    // lines. After it: keeps the pending row (a refusal has been shown and keeps the dialog open),
    // then in one transaction writes the readings under the run's key and sets
    // the device's MachineClicks row: DateLastCollected to now and each total that the user
    // changed from storedTotals() to a signed 32-bit whole number (a device without that row gets
    // nothing). A failure writes nothing, is shown in words and keeps the dialog open.
    bool acceptOk(const TotalsText &totals);
    // Closing with Cancel: the pending row is dropped.
    void cancel();

    // A total as typed: its value when it is a signed 32-bit whole number (blanks around it allowed).
    static std::optional<int> wholeNumber(const QString &text);

private:
    void write(const TotalsText &totals);
    void writeCollectionDate(QSqlDatabase db);
    QVariantMap totalsKey(const QString &serialNumber) const;

    db::TdmADOQuelt &m_dm;
    MessageSink &m_messages;
    const Clock &m_clock;
    int m_runKey;
    StandAloneReadings m_readings;
    StandAloneHeader m_header;
    bool m_dataEntered = false;
    std::optional<QVariantMap> m_totalsRead;
};

} // namespace quelt::manualentry

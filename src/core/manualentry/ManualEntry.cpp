/*
 * Runs the manual-entry dialog's logic without its widgets: open() resets the state and rereads
 * the device list, enterData() checks the header and records the device's MachineClicks totals,
 * and acceptOk() or cancel() closes the dialog. The totals recorded at Enter Data serve three
 * purposes: storedTotals() shows them, write() compares the typed totals with them, and they are
 * the original values of the edited MachineClicks row. Nothing reaches the database until
 * acceptOk(). At that point write() saves the changed totals, the kept readings and the collection
 * date in one EditSaver transaction, under the department's lock.
 */
#include "ManualEntry.h"

#include "ManualEntryTexts.h"

#include "core/common/Clock.h"
#include "core/common/MessageSink.h"
#include "core/db/DataSet.h"
#include "core/db/DbErrorText.h"
#include "core/db/EditSaver.h"
#include "core/common/NaiveDateTime.h"
#include "core/db/RecordWriter.h"
#include "core/db/Schema.h"
#include "core/db/TdmADOQuelt.h"
#include "core/texts/TextCatalogue.h"

#include <QSqlField>

namespace quelt::manualentry {

namespace {

namespace column = db::schema::column;
using db::schema::column::DepartmentID;
using db::schema::column::SerialNumber;
using db::schema::column::TotalCopies;
using db::schema::column::TotalScans;
using db::schema::column::TotalFaxes;
using db::schema::column::TotalPrints;
// The four MachineClicks totals read at Enter Data, in the same order as TotalsText and
// storedTotals().
const QStringList TotalsColumns = {TotalCopies, TotalScans, TotalFaxes, TotalPrints};

// Closing before opening makes the data set query the database again instead of keeping the rows
// it already had.
void reread(db::DataSet *dataSet)
{
    dataSet->close();
    dataSet->open();
}

} // namespace

ManualEntry::ManualEntry(db::TdmADOQuelt &dm, MessageSink &messages, const Clock &clock, int runKey)
    : m_dm(dm)
    , m_messages(messages)
    , m_clock(clock)
    , m_runKey(runKey)
    , m_readings(messages)
{
}

QDateTime ManualEntry::open()
{
    // Cleared on every opening, so acceptOk() refuses until enterData() succeeds again.
    m_dataEntered = false;
    // What the command shows of the staged readings afterwards: this run's.
    m_dm.atblStandAloneData->setParameter(column::RunKey, m_runKey);
    const QDateTime now = m_clock.now();
    reread(m_dm.aqryAllMachines);
    m_header = StandAloneHeader();
    return now;
}

db::DataSet &ManualEntry::devices() const
{
    return *m_dm.aqryAllMachines;
}

QString ManualEntry::modelName(const QString &serialNumber) const
{
    // A negative row means the serial is not in the device list, which gives an empty name.
    const int row = devices().find({{SerialNumber, serialNumber}});
    return row < 0 ? QString() : devices().recordAt(row).value(column::ModelName).toString();
}

std::optional<ManualEntry::DeviceDetails> ManualEntry::deviceDetails(const QString &serialNumber) const
{
    const db::DataSet &machines = *m_dm.atblMachines;
    // Matches both the current department and the exact serial number.
    const int row = machines.find({{DepartmentID, m_dm.currentDepartmentId()}, {SerialNumber, serialNumber}});
    if (row < 0)
        return std::nullopt;
    const QSqlRecord machine = machines.recordAt(row);
    return DeviceDetails{machine.value(column::Location).toString(), machine.value(column::DeviceName).toString(),
                         machine.value(column::MachineCode).toString()};
}

bool ManualEntry::enterData(const StandAloneHeader &header)
{
    if (header.serialNumber.isEmpty()) {
        m_messages.error(tx(ManualEntryTexts::ChooseMachine));
        return false;
    }
    // The totals as they stand now. Nothing is held when the device has no MachineClicks row, and
    // then storedTotals() is all empty and write() saves no totals.
    m_totalsRead = db::RecordWriter::read(m_dm.database(), db::schema::MachineClicks, totalsKey(header.serialNumber),
                                          TotalsColumns);
    m_header = header;
    // Rows already kept are not changed here. write() completes every row from the header current
    // at OK, so a later Enter Data gives those rows the newer header.
    m_readings.setHeader(header, m_dm.currentDepartmentId(), m_runKey);
    m_dataEntered = true;
    return true;
}

QVariantMap ManualEntry::totalsKey(const QString &serialNumber) const
{
    return {{DepartmentID, m_dm.currentDepartmentId()}, {SerialNumber, serialNumber}};
}

ManualEntry::TotalsText ManualEntry::storedTotals() const
{
    if (!m_totalsRead)
        return {};
    const auto shown = [this](const QString &column) {
        const QVariant value = m_totalsRead->value(column);
        // A NULL total shows as empty text. An empty edit then compares equal to it in write(), so
        // nothing is written for that total.
        return value.isNull() ? QString() : value.toString();
    };
    return {shown(TotalCopies), shown(TotalScans), shown(TotalFaxes), shown(TotalPrints)};
}

std::optional<int> ManualEntry::wholeNumber(const QString &text)
{
    bool ok = false;
    // For example, " 42 " gives 42, while "4.2", "" and "3000000000" fail toInt, so write() leaves
    // that total as it is.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

bool ManualEntry::acceptOk(const TotalsText &totals)
{
    if (!m_dataEntered) {
        m_messages.error(tx(ManualEntryTexts::NoDataEntered) + QLatin1Char('\n')
                         + tx(ManualEntryTexts::NoDataEnteredLine2));
        return false;
    }
    // The grid's pending row is posted first so that write() includes it. A refusal has already
    // shown its message.
    if (m_readings.post() == StandAloneReadings::PostResult::Refused)
        return false;
    try {
        write(totals);
    } catch (const std::exception &e) {
        m_messages.error(db::DbErrorText::inWords(e));
        return false;
    }
    return true;
}

void ManualEntry::write(const TotalsText &totals)
{
    // Everything the dialog gathered, in one short transaction: nothing is locked while the user
    // types, and a failure leaves nothing behind. Only the totals the user changed are written,
    // and one that another workstation changed since Enter Data is put to the user.
    QList<db::EditedRow> rows;
    if (m_totalsRead) {
        // The edited row starts from the totals read at Enter Data. Only the columns set below get
        // new values.
        rows.append(db::EditedRow(db::schema::MachineClicks, totalsKey(m_header.serialNumber), *m_totalsRead));
        const TotalsText shown = storedTotals();
        const std::pair<QString, std::pair<QString, QString>> typed[] = {{TotalCopies, {totals.copies, shown.copies}},
                                                                         {TotalScans, {totals.scans, shown.scans}},
                                                                         {TotalFaxes, {totals.faxes, shown.faxes}},
                                                                         {TotalPrints, {totals.prints, shown.prints}}};
        for (const auto &[column, texts] : typed) {
            // Text equal to what storedTotals() showed counts as untouched. For example, "120"
            // against a stored 120 is skipped.
            if (texts.first == texts.second)
                continue; // untouched
            // Changed text that is not a whole number is skipped, and the stored total stays.
            if (const std::optional<int> value = wholeNumber(texts.first))
                rows.first().setValue(column, *value);
        }
    }
    // The device's totals are the department's: written under its lock, as the fold writes them.
    db::EditSaver saver(m_dm.database(), db::EditSaver::askWith(m_messages));
    saver.lockingDepartment(m_dm.currentDepartmentId());
    // Runs in the same transaction as the totals, readings first and then the date. A throw from
    // any of them is caught in acceptOk() and shown in words.
    saver.save(rows, {}, [this](QSqlDatabase db) {
        m_readings.write(db);
        writeCollectionDate(db);
    });
}

void ManualEntry::writeCollectionDate(QSqlDatabase db)
{
    QSqlRecord values;
    QSqlField field(column::DateLastCollected);
    // Stored as a naive value, like the reading dates the readings carry.
    field.setValue(toNaive(m_clock.now()));
    values.append(field);
    // A device without a MachineClicks row changes nothing.
    db::RecordWriter::update(db, db::schema::MachineClicks, values, totalsKey(m_header.serialNumber));
}

void ManualEntry::cancel()
{
    // Nothing was written before OK, so dropping the pending row is all that Cancel has to undo.
    m_readings.cancel();
}

} // namespace quelt::manualentry

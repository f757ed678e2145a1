#include "ManualEntry.h"

#include "ManualEntryTexts.h"

#include "core/common/ExceptionText.h"
#include "core/common/Clock.h"
#include "core/common/MessageSink.h"
#include "core/db/DataSet.h"
#include "core/db/NaiveDateTime.h"
#include "core/db/RecordWriter.h"
#include "core/db/Schema.h"
#include "core/db/TdmADOQuelt.h"
#include "core/db/Transaction.h"
#include "core/texts/TextCatalogue.h"

#include <QSqlField>

namespace quelt::manualentry {

namespace {

const QString DepartmentID = QStringLiteral("DepartmentID");
const QString SerialNumber = QStringLiteral("SerialNumber");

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
    , m_readings(*dm.atblStandAloneData, messages)
{
}

QDateTime ManualEntry::open()
{
    m_dataEntered = false;
    m_dm.atblStandAloneData->setParameter(db::schema::column::RunKey, m_runKey);
    reread(m_dm.atblStandAloneData);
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
    const int row = devices().find({{SerialNumber, serialNumber}});
    return row < 0 ? QString() : devices().recordAt(row).value(QStringLiteral("ModelName")).toString();
}

std::optional<ManualEntry::DeviceDetails> ManualEntry::deviceDetails(const QString &serialNumber) const
{
    const db::DataSet &machines = *m_dm.atblMachines;
    const int row = machines.find({{DepartmentID, m_dm.currentDepartmentId()}, {SerialNumber, serialNumber}});
    if (row < 0)
        return std::nullopt;
    const QSqlRecord machine = machines.recordAt(row);
    return DeviceDetails{machine.value(QStringLiteral("Location")).toString(), machine.value(QStringLiteral("DeviceName")).toString(),
                         machine.value(QStringLiteral("MachineCode")).toString()};
}

bool ManualEntry::enterData(const StandAloneHeader &header)
{
    if (header.serialNumber.isEmpty()) {
        m_messages.error(tx(ManualEntryTexts::ChooseMachine));
        return false;
    }
    m_header = header;
    m_readings.setHeader(header, m_dm.currentDepartmentId(), m_runKey);
    m_dataEntered = true;
    return true;
}

std::optional<int> ManualEntry::wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

bool ManualEntry::acceptOk(const TotalsText &totals)
{
    if (!m_dataEntered) {
        m_messages.error(tx(ManualEntryTexts::NoDataEntered) + QLatin1Char('\n') + tx(ManualEntryTexts::NoDataEnteredLine2));
        return false;
    }
    const StandAloneReadings::PostResult stored = m_readings.post();
    if (stored == StandAloneReadings::PostResult::Refused || stored == StandAloneReadings::PostResult::Failed)
        return false;
    try {
        writeDeviceTotals(totals);
    } catch (const std::exception &e) {
        m_messages.error(exceptionText(e));
        return false;
    }
    return true;
}

void ManualEntry::writeDeviceTotals(const TotalsText &totals)
{
    QSqlRecord values;
    const auto set = [&values](const QString &column, const QVariant &value) {
        QSqlField field(column);
        field.setValue(value);
        values.append(field);
    };
    set(QStringLiteral("DateLastCollected"), db::toNaive(m_clock.now()));
    const std::pair<QString, QString> typed[] = {{QStringLiteral("TotalCopies"), totals.copies},
                                                 {QStringLiteral("TotalScans"), totals.scans},
                                                 {QStringLiteral("TotalFaxes"), totals.faxes},
                                                 {QStringLiteral("TotalPrints"), totals.prints}};
    for (const auto &[column, text] : typed) {
        if (const std::optional<int> value = wholeNumber(text))
            set(column, *value);
    }
    QSqlDatabase db = m_dm.database();
    // A device without a MachineClicks row changes nothing.
    db::Transaction transaction(db);
    db::RecordWriter::update(db, db::schema::MachineClicks, values,
                             {{DepartmentID, m_dm.currentDepartmentId()}, {SerialNumber, m_header.serialNumber}});
    transaction.commit();
}

void ManualEntry::cancel()
{
    m_readings.cancel();
}

} // namespace quelt::manualentry

/*
 * Holds the staging tables in memory and refuses a row the way the database would, so rows can be
 * written without a server. Each write goes through checkWrite first, which counts it and may
 * refuse it, and only then is the row stored. Account rows are keyed by department, serial number
 * and account code, and the key points at the first stored row with that key.
 * updateOrInsertInputData merges into that row, while insertInputData always appends a new one.
 */
#include "MemoryStagingWriter.h"

#include "MeterError.h"

namespace quelt::meter {

namespace {

void checkWidth(const QString &value, qsizetype width, const char *column)
{
    if (value.size() > width)
        throw MeterError(QStringLiteral("%1 is longer than %2 characters").arg(QLatin1String(column)).arg(width));
}

// An update keeps the stored counters the new row does not assign.
StagedRow merged(const StagedRow &stored, const StagedRow &update)
{
    // The update's assigned counters win. A counter only the stored row assigns is kept, so a
    // partial report does not wipe earlier values.
    StagedRow r = update;
    for (int i = 0; i < CounterCount; ++i) {
        const auto c = Counter(i);
        if (!update.isAssigned(c) && stored.isAssigned(c))
            r.set(c, stored.value(c));
    }
    return r;
}

} // namespace

void MemoryStagingWriter::checkWrite(const StagedRow &row, bool machine)
{
    // Counted before any check, so a refused row still uses up its number. With m_failAt left at 0
    // no write is refused, since the count is at least 1 here.
    ++m_writes;
    if (m_writes == m_failAt)
        throw MeterError(QStringLiteral("write %1 refused").arg(m_writes));
    checkWidth(row.serialNumber, 16, "SerialNumber");
    checkWidth(row.modelName, 16, "ModelName");
    checkWidth(row.deviceName, 50, "DeviceName");
    checkWidth(row.machineCode, 50, "MachineCode");
    checkWidth(row.location, 100, "Location");
    // Machine rows are not checked for AccountCode, because insertMachineInputData empties it
    // before storing.
    if (!machine)
        checkWidth(row.accountCode, 255, "AccountCode");
    if (!row.readingDate.isValid())
        throw MeterError(QStringLiteral("ReadingDate is not a valid date and time"));
    for (int i = 0; i < CounterCount; ++i) {
        const auto c = Counter(i);
        if (row.isAssigned(c) && !(machine ? machineInputDataHas(c) : inputDataHas(c)))
            throw MeterError(QStringLiteral("no column %1").arg(QLatin1String(counterColumn(c))));
    }
}

QString MemoryStagingWriter::keyOf(const StagedRow &row)
{
    // NUL separators keep the fields apart: serial "1" with account "23" and serial "12" with
    // account "3" give different keys.
    return QString::number(row.departmentId) + QChar(0) + row.serialNumber + QChar(0) + row.accountCode;
}

void MemoryStagingWriter::insertInputData(const StagedRow &row)
{
    checkWrite(row, false);
    const QString key = keyOf(row);
    if (!m_firstInputRow.contains(key)) // a later twin leaves the first one found
        m_firstInputRow.insert(key, m_inputData.size());
    m_inputData.append({m_nextInputId++, row});
}

void MemoryStagingWriter::insertMachineInputData(const StagedRow &row)
{
    checkWrite(row, true);
    // The width check above ran on the caller's account code, but the stored copy has none.
    StagedRow stored = row;
    stored.accountCode.clear();
    m_machineInputData.append({m_nextMachineId++, stored});
}

void MemoryStagingWriter::updateOrInsertInputData(const StagedRow &row)
{
    checkWrite(row, false);
    const QString key = keyOf(row);
    if (const auto it = m_firstInputRow.constFind(key); it != m_firstInputRow.constEnd()) {
        Stored &s = m_inputData[*it];
        // The row keeps its generated id and its place in the list.
        s.row = merged(s.row, row);
        return;
    }
    m_firstInputRow.insert(key, m_inputData.size());
    m_inputData.append({m_nextInputId++, row});
}

void MemoryStagingWriter::clear()
{
    m_inputData.clear();
    m_machineInputData.clear();
    m_firstInputRow.clear();
    // The refusal number and the next ids stay as they are: ids go on counting after a clear.
    m_writes = 0;
}

} // namespace quelt::meter

/*
 * Serves as the processing host for the data module. It builds ProcessingRun and BillingRun
 * objects on the module's database and forwards their callbacks to the module's datasets:
 * department lookup, refreshes, reopened tables and log lines.
 */
#include "DataModuleProcessing.h"

#include "core/common/Clock.h"
#include "core/common/ExceptionText.h"
#include "core/common/FailureText.h"
#include "core/common/MessageSink.h"
#include "core/db/DataModuleName.h"
#include "core/db/StagingRun.h"
#include "core/texts/TextCatalogue.h"
#include "core/db/DataModuleObserver.h"
#include "core/db/DataSet.h"
#include "core/db/TdmADOQuelt.h"
#include "core/meter/SerialNumberMatched.h"

#include <QCoreApplication>

#include <stdexcept>

namespace quelt {

DataModuleProcessing::DataModuleProcessing(db::TdmADOQuelt &dataModule, MessageSink &messages, const Clock &clock,
                                           const meter::SerialNumberMatched &serialNumberMatched,
                                           ProgressSink *progress)
    : m_dataModule(dataModule)
    , m_messages(messages)
    , m_clock(clock)
    , m_serialNumberMatched(serialNumberMatched)
    , m_progress(progress)
{
}

ProcessingRun DataModuleProcessing::run()
{
    // Passes this object as its own log writer, so log lines reach the data module through
    // logMessage.
    return run(*this);
}

ProcessingRun DataModuleProcessing::run(LogWriter &log, int runKey)
{
    return ProcessingRun(
        ProcessingServices{m_dataModule.database(), *this, m_messages, log, m_clock, m_serialNumberMatched, runKey});
}

void DataModuleProcessing::processStaged(db::StagingRun &staging, LogWriter &log)
{
    try {
        // Only a positive count is reported; zero leftovers stay silent.
        if (const int taken = staging.adoptLeftovers(); taken > 0)
            m_messages.information(tx(db::stagingtexts::LeftoversProcessed) + QLatin1Char(' ')
                                   + QString::number(taken));
    } catch (const std::exception &e) {
        // This run's own rows are processed all the same; the leftovers wait for the next run.
        m_messages.error(failureText(db::DataModuleName, QStringLiteral("Process"), exceptionText(e)));
    }
    // Outside the try: only a failure while adopting leftovers is caught here.
    run(log, staging.key()).ProcessReadings();
}

BillingRun DataModuleProcessing::billing()
{
    return BillingRun(m_dataModule.database(), *this, m_messages);
}

std::optional<int> DataModuleProcessing::currentDepartmentId() const
{
    const int id = m_dataModule.currentDepartmentId();
    // A negative id from the data module means no current department; for example -1 gives
    // nullopt, while 0 is a real id.
    return id < 0 ? std::nullopt : std::optional<int>(id);
}

ProgressSink *DataModuleProcessing::collectionProgress()
{
    return m_progress;
}

void DataModuleProcessing::letEventsRun()
{
    QCoreApplication::processEvents();
}

void DataModuleProcessing::setUpdatingTotals(bool updating)
{
    m_dataModule.setUpdatingTotals(updating);
}

void DataModuleProcessing::machinesWritten()
{
    m_dataModule.atblMachines->refresh();
}

void DataModuleProcessing::reopenTable(const QString &table)
{
    // The component is looked up by the table's name with "atbl" in front, e.g. "Machines" becomes
    // "atblMachines"; an unknown name throws.
    db::DataSet *dataSet = m_dataModule.dataSet(QStringLiteral("atbl") + table);
    if (!dataSet)
        throw std::logic_error("no table component for " + table.toStdString());
    // Closing and then opening makes the dataset read the table again.
    dataSet->close();
    dataSet->open();
}

void DataModuleProcessing::refreshMasters()
{
    m_dataModule.reopenMasterQueries();
}

void DataModuleProcessing::reopenBillingDetails()
{
    // The machines detail is reopened before the accounts detail; a throw from the first leaves
    // the second unreopened.
    for (db::DataSet *detail : {m_dataModule.aqryMachinesDetail, m_dataModule.aqryAccountsDetail}) {
        detail->close();
        detail->open();
    }
}

void DataModuleProcessing::logMessage(const QString &line)
{
    m_dataModule.LogMessage(line);
}

} // namespace quelt

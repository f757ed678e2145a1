/*
 * Builds the error of a totals step, which keeps the row's serial number, account code, step and
 * noted column beside the message.
 */
#include "TotalsStepError.h"

namespace quelt {

TotalsStepError::TotalsStepError(const QString &message, QString serialNumber, QString accountCode, QString step,
                                 QString notedColumn)
    : QueltError(message)
    , m_serialNumber(std::move(serialNumber))
    , m_accountCode(std::move(accountCode))
    , m_step(std::move(step))
    , m_notedColumn(std::move(notedColumn))
{
}

QString TotalsStepError::detail() const
{
    // Empty parts keep their separators, so an error raised before any row ends in a newline and
    // three blanks.
    return message() + QLatin1Char('\n') + m_serialNumber + QLatin1Char(' ') + m_accountCode + QLatin1Char(' ') + m_step
        + QLatin1Char(' ') + m_notedColumn;
}

} // namespace quelt

#pragma once

#include "core/common/QueltError.h"

#include <QString>

namespace quelt {

// A totals step that stopped at a staged row. Besides the cause it carries what the failure
// text names: the row's serial number and account code, the step name ("Step1" to "Step5") and
// the last column noted during the run. All four are empty when the step failed before its
// first row.
class TotalsStepError : public QueltError
{
public:
    TotalsStepError(const QString &message, QString serialNumber, QString accountCode, QString step,
                    QString notedColumn);

    const QString &serialNumber() const { return m_serialNumber; }
    const QString &accountCode() const { return m_accountCode; }
    const QString &step() const { return m_step; }
    const QString &notedColumn() const { return m_notedColumn; }

    // The message, a carriage return, then serial number, account code, step and noted column
    // separated by blanks: what follows the "Error in ..." header of the error box.
    QString detail() const;

private:
    QString m_serialNumber;
    QString m_accountCode;
    QString m_step;
    QString m_notedColumn;
};

} // namespace quelt

/*
 * Builds the log-line ending for the two outcome kinds counted as failures; every other kind,
 * Failure and CopyFailed included, gives an empty text.
 */
#include "ReportOutcome.h"

namespace quelt::meter {

QString logErrorText(const ReportOutcome &outcome)
{
    switch (outcome.kind) {
    case ReportOutcome::Kind::Missing:
        return QStringLiteral(", ERROR: ") + reportTypeName(outcome.type) + QStringLiteral(" missing.");
    case ReportOutcome::Kind::ConversionFailure:
        return QStringLiteral(", ERROR: ") + reportTypeName(outcome.type) + QStringLiteral(" data.");
    default:
        return {};
    }
}

} // namespace quelt::meter

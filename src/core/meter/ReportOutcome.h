#pragma once

#include "ReportType.h"

#include <QString>

#include <functional>

namespace quelt::meter {

// What became of one report of a message, delivered to the collection as it happens.
struct ReportOutcome
{
    enum class Kind {
        Decoded, // attachmentName and copyName
        CopyFailed, // copyName and errorText; the report goes on
        Missing, // the type was flagged but the message had no file for it
        ConversionFailure, // the reading date was no valid date (".R01", ".R04", ".R08")
        Failure, // attachmentName and errorText; the report stopped there
    };

    Kind kind = Kind::Decoded;
    ReportType type = ReportType::R01;
    // ".R01" and ".R04": their own file name; ".R06", ".R07", ".R08": the name of the text
    // attachment read last in the collection run (possibly of an earlier message).
    QString attachmentName;
    QString copyName;
    QString errorText;

    bool operator==(const ReportOutcome &) const = default;
};

using ReportOutcomeHandler = std::function<void(const ReportOutcome &)>;

// The end of the log line of a counted failure: ", ERROR: R08 missing." for a missing report,
// ", ERROR: R08 data." for a conversion failure; empty for the other outcomes.
QString logErrorText(const ReportOutcome &outcome);

} // namespace quelt::meter

#pragma once

#include "report/engine/ReportProgress.h"

namespace quelt::report {

// How far an export is, for a progress bar with a Cancel button: the steps are pages. A cancelled
// export keeps the old file, and nothing is said.
using ExportProgress = ReportProgress;
using ExportCancelled = ReportCancelled;

} // namespace quelt::report

#pragma once

#include "TotalsLayout.h"

namespace quelt {

class ProcessingHost;
class TotalsStore;

// One run of a totals step (UpdateTotals or UpdateMachineTotals, told apart by the layout).
//
// What it does, row by row: every row that the run (runKey) staged is walked in reading-date order;
// a row of the current department whose total row and device row exist and whose reading date is
// strictly later than the total row's DateLastCollected is accepted; the counter rule folds its
// meters into the total row, the derived columns follow, and the device row gets the reading
// date (and, while SerialNumberMatched is set, the device name, machine code and location).
//
// How: the staged rows and the total rows they touch are read in bulk from the store (one
// implementation per engine; see TotalsStore) into compact integer tables, the rows are folded in
// memory, and every touched total row and device row is written once, several rows per statement,
// inside the transaction that read them and holds their locks. The result is the same as writing
// after every staged row.
//
// Failures keep the per-row meaning: the rows applied before the failing one are committed, the
// failing row and the rest are not, and TotalsStepError names the row, the step and the noted
// column. A write that the database refuses is traced back to the staged row whose fold it
// stores (a refused batch is first repeated row by row to find the row); the run is then rolled
// back and repeated up to that row, so an earlier fold of the same row is still stored.
class TotalsUpdate
{
public:
    TotalsUpdate(const TotalsLayout &layout, TotalsStore &store, ProcessingHost &host, bool serialNumberMatched,
                 int runKey);

    // Throws TotalsStepError (also for a failure before the first row, with the row fields empty).
    void run();
    // Whether the run stored device rows (also when it failed after storing some).
    bool devicesWritten() const { return m_devicesWritten; }

private:
    const TotalsLayout &m_layout;
    TotalsStore &m_store;
    ProcessingHost &m_host;
    bool m_serialNumberMatched;
    int m_runKey;
    bool m_devicesWritten = false;
};

} // namespace quelt

#pragma once

// The band engine: prepares a template over its data sets into pages (PreparedReport).
//
// Per page of the template: the report title on the first page, the page header on every page,
// then for each master-data band its rows, with the group headers above it (in the designer's
// order, outermost first) breaking on an exact change of their condition's value and the group
// footers below it closing the sections; the summary after the last row; the page footer at the
// bottom of every page. A group header with StartNewPage starts each section after the first on a
// new page. A band that does not fit in the room left moves to the next page. Views are not
// clipped to their band; free texts are clipped to their own rectangles, while a text that is one
// number, amount or date expression, or has a number or date format, is a figure: one line, never
// cut (PreparedItem::figure).
//
// Sections across pages: a group header with ReprintOnNewPage is printed again below the page
// header of every page its section runs on to (a click on it toggles the same section, and it
// does not count as a line of its group). A data band with KeepFooter keeps the footers that close
// after a row on that row's page: when a footer does not fit, the row (with the headers opened at
// it, or the header of a closed section) moves to the next page with it. A group header with
// KeepTogether moves its whole section to the next page when it does not fit in the rest of this
// one; a section longer than a page is split as any other. A block moves once.
//
// Drill-down groups: each section's header is a hot spot; a closed section hides its rows and the
// groups inside it, and shows its footer only when ShowFooterIfDrillDown is set. Aggregates always
// take every row of their section, open or closed.
//
// Two passes: the first counts the pages, so the second prints TotalPages# right.

#include "DataSetRegistry.h"
#include "DrillState.h"
#include "PreparedReport.h"
#include "ReportProgress.h"
#include "ReportTemplate.h"

#include "core/common/Clock.h"

namespace quelt::report {

class ReportEngine
{
public:
    ReportEngine(const ReportTemplate &reportTemplate, DataSetRegistry &dataSets, const Clock &clock);

    void setDrillState(const DrillState *state) { m_drill = state; }
    // Follows the preparation: the group breaks and the counting pass take the first quarter of
    // the bar, the pass that evaluates and places the views the rest.
    void setProgress(ReportProgress *progress) { m_progress = progress; }

    // Lets through what a data set's reader throws; throws ReportCancelled when the progress says
    // the user stopped. Expressions that fail print the error marker and are listed in the
    // result's warnings.
    PreparedReport prepare();

private:
    const ReportTemplate &m_template;
    DataSetRegistry &m_dataSets;
    const Clock &m_clock;
    const DrillState *m_drill = nullptr;
    ReportProgress *m_progress = nullptr;
};

} // namespace quelt::report

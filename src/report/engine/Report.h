#pragma once

// A report as the program uses it: a template, the data sets it reads, and the drill-down state
// of its preview. The entry point of the engine: load or build the template, register the data
// sets, set variables, prepare; the preview toggles sections and prepares again.

#include "DataSetRegistry.h"
#include "DrillState.h"
#include "PreparedReport.h"
#include "ReportProgress.h"
#include "ReportTemplate.h"

#include "core/common/Clock.h"

#include <QStringList>

namespace quelt::report {

class Report
{
public:
    // `clock` gives the date and time the report prints.
    explicit Report(const Clock &clock);

    ReportTemplate &reportTemplate() { return m_template; }
    const ReportTemplate &reportTemplate() const { return m_template; }
    DataSetRegistry &dataSets() { return m_dataSets; }

    // Reads the file when it exists and puts its template in the place of the report's; returns
    // whether it existed (a missing file leaves the report empty). Throws TemplateFileError for a
    // file that cannot be read, and ReportCancelled when `progress` says the user stopped: the
    // report is then as it was. The warnings of the load (skipped elements and attributes) are kept
    // in loadWarnings().
    bool loadFromFile(const QString &path, ReportProgress *progress = nullptr);
    void saveToFile(const QString &path) const;
    QStringList loadWarnings() const { return m_loadWarnings; }

    // Sets a variable's expression (added when missing); setTextVariable stores a text to print.
    void setVariable(const QString &name, const QString &expression);
    void setTextVariable(const QString &name, const QString &text);

    // Prepares the pages (forgetting the drill-down clicks when `resetDrill`). Lets through what a
    // data set's reader throws, and throws ReportCancelled when `progress` says the user stopped:
    // the pages and the drill-down clicks are then as they were.
    const PreparedReport &prepare(bool resetDrill = true, ReportProgress *progress = nullptr);
    // Opens or closes a drill-down section and prepares again (from the data already read); a
    // cancelled preparation leaves the section as it was.
    const PreparedReport &toggleSection(const QString &section, ReportProgress *progress = nullptr);
    const PreparedReport &prepared() const { return m_prepared; }

private:
    const Clock &m_clock;
    ReportTemplate m_template;
    DataSetRegistry m_dataSets;
    DrillState m_drill;
    PreparedReport m_prepared;
    QStringList m_loadWarnings;
};

} // namespace quelt::report

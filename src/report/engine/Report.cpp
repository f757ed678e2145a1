/*
 * Owns a template, its data sets, the drill-down clicks and the last prepared pages. Loading
 * replaces the template and drops the old pages and clicks. Preparing runs the engine over the
 * current state. A toggle changes the clicks and prepares again, undoing the toggle when preparing
 * throws.
 */
#include "Report.h"

#include "Fr3File.h"
#include "ReportEngine.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace quelt::report {

Report::Report(const Clock &clock)
    : m_clock(clock)
{
}

bool Report::loadFromFile(const QString &path, ReportProgress *progress)
{
    const bool exists = QFileInfo::exists(path);
    // Read whole before anything is replaced: a failed or cancelled load leaves the report as it was.
    Fr3File::Loaded loaded = exists ? Fr3File::load(path, progress) : Fr3File::Loaded();
    m_template = std::move(loaded.report);
    m_loadWarnings.clear();
    if (!loaded.skipped.isEmpty())
        m_loadWarnings.append(loaded.warning());
    m_drill.clear();
    // The old pages and clicks belong to the replaced template.
    m_prepared = PreparedReport();
    return exists;
}

void Report::saveToFile(const QString &path) const
{
    Fr3File::save(m_template, path);
}

void Report::setVariable(const QString &name, const QString &expression)
{
    m_template.setVariable(name, expression);
}

void Report::setTextVariable(const QString &name, const QString &text)
{
    m_template.setVariable(name, ReportTemplate::quotedText(text));
}

const PreparedReport &Report::prepare(bool resetDrill, ReportProgress *progress)
{
    // An empty drill state makes each section take its template default.
    const DrillState none;
    ReportEngine engine(m_template, m_dataSets, m_clock);
    engine.setDrillState(resetDrill ? &none : &m_drill);
    engine.setProgress(progress);
    // The pages are replaced only once the engine returns, so a throw leaves them as they were.
    m_prepared = engine.prepare();
    if (resetDrill)
        m_drill.clear();
    return m_prepared;
}

const PreparedReport &Report::toggleSection(const QString &section, ReportProgress *progress)
{
    m_drill.toggle(section);
    // When prepare throws, the guard toggles the section back; dismiss keeps the toggle after
    // success.
    auto untoggle = qScopeGuard([&] { m_drill.toggle(section); });
    prepare(false, progress);
    untoggle.dismiss();
    return m_prepared;
}

} // namespace quelt::report

#include "Report.h"

#include "Fr3File.h"
#include "ReportEngine.h"

#include <QFileInfo>

namespace quelt::report {

Report::Report(const Clock &clock)
    : m_clock(clock)
{
}

bool Report::loadFromFile(const QString &path)
{
    m_template.clear();
    m_loadWarnings.clear();
    m_drill.clear();
    m_prepared = PreparedReport();
    if (!QFileInfo::exists(path))
        return false;
    Fr3File::Loaded loaded = Fr3File::load(path);
    m_template = std::move(loaded.report);
    if (!loaded.skipped.isEmpty())
        m_loadWarnings.append(loaded.warning());
    return true;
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

const PreparedReport &Report::prepare(bool resetDrill)
{
    if (resetDrill)
        m_drill.clear();
    ReportEngine engine(m_template, m_dataSets, m_clock);
    engine.setDrillState(&m_drill);
    m_prepared = engine.prepare();
    return m_prepared;
}

const PreparedReport &Report::toggleSection(const QString &section)
{
    m_drill.toggle(section);
    return prepare(false);
}

} // namespace quelt::report

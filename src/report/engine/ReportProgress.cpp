/*
 * Maps the work units of a long step onto a thousand-step bar, one phase at a time, with each
 * phase starting where the previous one ended. Only a position that differs from the last one
 * shown reaches the optional sink.
 */
#include "ReportProgress.h"

#include <algorithm>

namespace quelt::report {

ProgressMeter::ProgressMeter(ReportProgress *sink)
    : m_sink(sink)
{
    if (m_sink)
        m_sink->begin(Steps);
    show(0);
}

void ProgressMeter::phase(qint64 units, int until)
{
    m_from = std::max(m_from, m_until);
    m_until = std::clamp(until, m_from, Steps);
    m_units = std::max<qint64>(units, 1);
    m_done = 0;
}

void ProgressMeter::reach(qint64 done)
{
    m_done = done;
    const qint64 within = std::min(done, m_units);
    // Units beyond the phase's count stay at its end. With a phase from 0 to 400 over 200 units,
    // reaching 50 shows 100.
    show(m_from + int((m_until - m_from) * within / m_units));
}

void ProgressMeter::finish()
{
    show(Steps);
}

void ProgressMeter::show(int position)
{
    if (!m_sink || position == m_shown)
        return;
    m_shown = position;
    m_sink->step(position);
}

} // namespace quelt::report

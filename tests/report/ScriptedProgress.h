#pragma once

#include "report/engine/ReportProgress.h"

#include <QList>

#include <algorithm>
#include <functional>

namespace quelt::test {

// A progress sink that records the steps it is given in `steps` and cancels at the first one at
// or past `cancelAt` (never when negative), as a user pressing Cancel halfway would.
class ScriptedProgress : public report::ReportProgress
{
public:
    explicit ScriptedProgress(QList<int> &steps, int cancelAt = -1)
        : m_steps(steps)
        , m_cancelAt(cancelAt)
    {
    }
    void begin(int steps) override
    {
        m_steps.clear();
        m_steps << -steps; // the number of steps to come, negative
    }
    void step(int done) override
    {
        m_steps << done;
        if (m_cancelAt >= 0 && done >= m_cancelAt)
            throw report::ReportCancelled();
    }

private:
    QList<int> &m_steps;
    int m_cancelAt;
};

// Whether a ScriptedProgress was begun once with the steps to come and then shown several steps,
// each further than the one before.
inline bool progressMoved(const QList<int> &steps)
{
    return steps.size() > 3 && steps.first() < 0
        && std::adjacent_find(steps.begin() + 1, steps.end(), std::greater_equal<int>()) == steps.end();
}

} // namespace quelt::test

#pragma once

#include <QtGlobal>

#include <exception>

namespace quelt::report {

// The user stopped a long step (reading a template, preparing or exporting a report): what the step
// would have replaced stays as it was, and nothing is said.
class ReportCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "cancelled"; }
};

// How far a long step is, for a progress bar with a Cancel button. The engine calls it from the
// thread that runs the step; the program's side shows a dialog, tests count and cancel.
class ReportProgress
{
public:
    virtual ~ReportProgress() = default;
    // Called once, before the first step.
    virtual void begin(int steps) { (void)steps; }
    // `done` steps are done; throws ReportCancelled when the user asked to stop.
    virtual void step(int done) { (void)done; }
};

// Counts the units of a long step (views placed, characters read) into a sink's thousand steps. A
// phase fills the bar up to a given point; the sink is called only when the bar moves, so at most a
// thousand times however finely the work is counted. Without a sink it counts and says nothing.
class ProgressMeter
{
public:
    static constexpr int Steps = 1000;

    explicit ProgressMeter(ReportProgress *sink);

    // The next `units` of work take the bar up to `until` steps.
    void phase(qint64 units, int until);
    void advance(qint64 units = 1) { reach(m_done + units); }
    // `done` units of the phase are done.
    void reach(qint64 done);
    void finish();

    // The units counted in this phase so far.
    qint64 done() const { return m_done; }

private:
    void show(int position);

    ReportProgress *m_sink;
    int m_from = 0;
    int m_until = 0;
    qint64 m_units = 0;
    qint64 m_done = 0;
    int m_shown = -1;
};

} // namespace quelt::report

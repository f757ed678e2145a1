#pragma once

namespace quelt {

// Progress of a long operation. The programs move a progress bar and let queued window
// messages run between items; tests record the positions.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;

    virtual void setRange(int minimum, int maximum) = 0;
    virtual void setPosition(int position) = 0;
    // Called between items: the user interface lets its queued messages run here.
    virtual void letEventsRun() {}
};

// Reports nothing.
class NullProgress : public ProgressSink
{
public:
    void setRange(int, int) override {}
    void setPosition(int) override {}
};

} // namespace quelt

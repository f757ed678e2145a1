#pragma once

#include "core/common/ProgressSink.h"

class QProgressBar;

namespace quelt {

// A progress bar as a core operation moves it. An empty range (no items) would make a Qt bar show
// a busy animation: the bar stays empty instead. When asked, queued window messages run between
// items, so that a button can stop the operation.
class ProgressBarSink : public ProgressSink
{
public:
    enum Events {
        KeepEvents,
        LetEventsRun
    };

    explicit ProgressBarSink(QProgressBar *bar, Events events = KeepEvents);

    void setRange(int minimum, int maximum) override;
    void setPosition(int position) override;
    void letEventsRun() override;

private:
    QProgressBar *m_bar;
    Events m_events;
};

} // namespace quelt

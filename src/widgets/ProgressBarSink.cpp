/*
 * Forwards a core operation's progress range and position to a Qt progress bar, and can pump the
 * event loop between items.
 */
#include "ProgressBarSink.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace quelt {

ProgressBarSink::ProgressBarSink(QProgressBar *bar, Events events)
    : m_bar(bar)
    , m_events(events)
{
}

void ProgressBarSink::setRange(int minimum, int maximum)
{
    // Example: setRange(0, 0) becomes 0 to 1, so the bar shows empty at 0 instead of busy.
    m_bar->setRange(minimum, qMax(minimum + 1, maximum));
}

void ProgressBarSink::setPosition(int position)
{
    m_bar->setValue(position);
}

void ProgressBarSink::letEventsRun()
{
    if (m_events == LetEventsRun)
        QCoreApplication::processEvents();
}

} // namespace quelt

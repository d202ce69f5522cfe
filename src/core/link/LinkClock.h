#pragma once

#include <QtGlobal>

#include <functional>

// The time the link's time-outs are measured against. Tests replace the source so
// that a time-out can pass without waiting for it.
namespace LinkClock {

qint64 nowMs();
// An empty function restores the steady clock.
void setSourceForTesting(std::function<qint64()> source);

// A wait of timeoutSeconds that starts at startMs ends once the clock, counted in
// whole seconds, is past the start's whole second plus the time-out plus one: so a
// wait always lasts more than timeoutSeconds + 1 and less than timeoutSeconds + 2
// seconds. The result is the first millisecond at which the wait has failed.
inline qint64 wholeSecondLimit(qint64 startMs, int timeoutSeconds)
{
    const qint64 deadline = startMs / 1000 + timeoutSeconds + 1;
    return (deadline + 1) * 1000;
}

} // namespace LinkClock

#pragma once

#include <QtGlobal>

#include <functional>

// The time the link's time-outs are measured against. Tests replace the source so
// that a time-out can pass without waiting for it.
namespace LinkClock {

qint64 nowMs();
// An empty function restores the steady clock.
void setSourceForTesting(std::function<qint64()> source);

} // namespace LinkClock

/*
 * nowMs returns the test source's time when one is set, otherwise the milliseconds since the first
 * call, from a process-wide steady timer.
 */
#include "core/link/LinkClock.h"

#include <QElapsedTimer>

namespace {

std::function<qint64()>& source()
{
    static std::function<qint64()> s;
    return s;
}

} // namespace

qint64 LinkClock::nowMs()
{
    if (source())
        return source()();
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

void LinkClock::setSourceForTesting(std::function<qint64()> s) { source() = std::move(s); }

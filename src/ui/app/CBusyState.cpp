/*
 * Wraps the process-wide BusyFlag for the widgets; setBusy emits busyChanged only when the flag's
 * value actually changes, so repeated equal calls stay silent.
 */
#include "ui/app/CBusyState.h"

#include "core/app/BusyFlag.h"
#include "core/link/ComStream.h"

CBusyState& CBusyState::instance()
{
    static CBusyState state;
    return state;
}

bool CBusyState::isBusy() { return BusyFlag::isSet(); }

bool CBusyState::mayClose() { return !BusyFlag::isSet() && !PortWaitGuard::busy(); }

void CBusyState::setBusy(bool busy)
{
    const bool was = BusyFlag::isSet();
    BusyFlag::set(busy);
    if (BusyFlag::isSet() != was)
        emit busyChanged(BusyFlag::isSet());
}

#include "ui/app/CBusyState.h"

#include "core/app/CBusyFlag.h"
#include "core/link/ComStream.h"

CBusyState& CBusyState::instance()
{
    static CBusyState state;
    return state;
}

bool CBusyState::isBusy()
{
    return CBusyFlag::isSet();
}

bool CBusyState::mayClose()
{
    return !CBusyFlag::isSet() && !PortWaitGuard::busy();
}

void CBusyState::setBusy(bool busy)
{
    CBusyFlag::set(busy);
    emit busyChanged(busy);
}

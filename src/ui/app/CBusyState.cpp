#include "CBusyState.h"

#include "app/CBusyFlag.h"

CBusyState& CBusyState::instance()
{
    static CBusyState state;
    return state;
}

bool CBusyState::isBusy()
{
    return CBusyFlag::isSet();
}

void CBusyState::setBusy(bool busy)
{
    CBusyFlag::set(busy);
    emit busyChanged(busy);
}

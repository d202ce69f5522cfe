#include "core/app/BusyFlag.h"

namespace {
// Progress windows nest (a pull inside a macro): busy lasts until the outermost goes.
int g_busyCount = 0;
}

bool BusyFlag::isSet() { return g_busyCount > 0; }

void BusyFlag::set(bool busy)
{
    if (busy)
        ++g_busyCount;
    else if (g_busyCount > 0)
        --g_busyCount;
}

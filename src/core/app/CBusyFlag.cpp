/*
 * Keeps one process-wide busy flag that set writes and isSet reads.
 */
#include "core/app/CBusyFlag.h"

namespace {
bool g_busy = false;
}

bool CBusyFlag::isSet()
{
    return g_busy;
}

void CBusyFlag::set(bool busy)
{
    g_busy = busy;
}

#include "core/app/BusyFlag.h"

namespace {
bool g_busy = false;
}

bool BusyFlag::isSet() { return g_busy; }

void BusyFlag::set(bool busy) { g_busy = busy; }

#pragma once

// The main frame's busy flag: set while any progress window exists. Each set(true)
// is matched by one set(false). Core operations
// that would start another piece of work check it and refuse while it is set.
namespace BusyFlag {
bool isSet();
void set(bool busy);
} // namespace BusyFlag

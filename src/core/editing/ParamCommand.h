#pragma once

#include "core/link/HostCommand.h"

#include <QString>

// The command that reads or writes one parameter row, or its security level, on the
// current controllers (DV, DC, XR, XW), laid out by the controller's layout rules.
namespace ParamCommand {

enum Mode { Change = 0, Read = 1, ReadLevel = 2, WriteLevel = 3 };

// A null command when the table has no command form.
HostCommand build(int mode, const QString& table, const QString& column, int row, QString value);

} // namespace ParamCommand

#pragma once

#include <QString>

// Where a document stands with its controller. The order matters: each state
// allows what the ones below it allow (reading from Read Only, writing from
// Limited Access).
enum class ConnectionState {
    Released = -1, // the link was given up
    Unknown = 0,
    Offline = 1,
    ReadOnly = 2,
    LimitedAccess = 3,
    Online = 4,
};

// The state as the status bar shows it (" ??? " for Unknown and Released).
QString connectionStateText(ConnectionState state);

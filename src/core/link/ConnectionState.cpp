/*
 * Maps a connection state to its status-bar text; Unknown, Released and any value outside the
 * enumerators fall through to one placeholder.
 */
#include "core/link/ConnectionState.h"

QString connectionStateText(ConnectionState state)
{
    switch (state) {
    case ConnectionState::Offline:
        return QStringLiteral("Offline");
    case ConnectionState::ReadOnly:
        return QStringLiteral("Read Only");
    case ConnectionState::LimitedAccess:
        return QStringLiteral("Limited Access");
    case ConnectionState::Online:
        return QStringLiteral("ONLINE");
    case ConnectionState::Unknown:
    case ConnectionState::Released:
        break;
    }
    return QStringLiteral(" ??? ");
}

#pragma once

#include "core/link/CLinkSettings.h"
#include "core/link/ConnectionState.h"

// What the connection needs from the document it serves.
class CLinkHost {
public:
    virtual ~CLinkHost() = default;

    virtual CLinkSettings linkSettings() const = 0;
    virtual void setLinkSettings(const CLinkSettings& settings) = 0;
    virtual ConnectionState connectionState() const = 0;
    virtual void setConnectionState(ConnectionState state) = 0;
    // The controller's number of physical arms (at least 1); 6 while it is not known.
    virtual int physicalArmCount() const = 0;
    // The status bar's link pane: the port's description or "Comm Not Enabled".
    virtual void showLinkText(const QString& text) = 0;
};

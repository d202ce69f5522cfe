#pragma once

#include "core/link/CLinkSettings.h"

#include <QList>
#include <QStringList>

// The document's communications settings dialog without its widgets: the port list,
// the protocol names, and what OK accepts.
class CCommOptions {
public:
    struct PortEntry {
        QString text;
        int port; // 0: TCP/IP, n: COMn
    };

    static QStringList protocolTexts();

    // The serial ports of this machine as COM numbers: the platform's serial devices
    // and every "COM%d" section whose Device exists.
    static QList<int> availableComPorts();
    // "TCP/IP", then one "COMn" per port. The document's own port is kept in the list
    // even when it is not found, so that OK does not lose it.
    static QList<PortEntry> portEntries(const QList<int>& comPorts, int documentPort);
    static int entryIndex(const QList<PortEntry>& entries, int port);

    // Empty when OK may close the dialog; otherwise the text to show.
    static QString validate(const CLinkSettings& settings);
    // Changes that need the serial port acquired again.
    static bool linkChanged(const CLinkSettings& before, const CLinkSettings& after);

    // "a.b.c.d" into an address; false for anything else.
    static bool parseIp(const QString& text, quint32& ip);
};

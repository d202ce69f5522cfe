#pragma once

#include "core/link/SerialLineSettings.h"

#include <QString>

#include <array>

// How a configuration document reaches its controller.
struct CLinkSettings {
    static constexpr int kArms = 6;
    static constexpr int kNetwork = 0;
    static constexpr int kNotConfigured = -1;

    int port = kNotConfigured; // 0: TCP/IP, 1..256: COMn, -1: not configured
    int baseAddress = 1; // used for document-wide exchanges; arm 1's address
    std::array<int, kArms> armAddress = { 1, 2, 3, 4, 5, 6 }; // 0: arm not addressed
    quint32 ipAddress = 0xC0A80001; // first octet in the most significant byte
    int protocol = 1; // 0: terminal framing, 1: minicomputer framing
    QString portSettings; // serial mode text, empty for the default

    bool isNetwork() const { return port == kNetwork; }
    bool isSerial() const { return port >= 1 && port <= 256; }
    bool mini() const { return protocol == 1; }

    // "a.b.c.d" from the address, most significant byte first.
    QString hostText() const { return ipText(ipAddress); }
    static QString ipText(quint32 ip);
    // The serial line of the mode text ("38400,N,8,1" when empty); false when unreadable.
    bool serialLine(SerialLineSettings& line) const;
};

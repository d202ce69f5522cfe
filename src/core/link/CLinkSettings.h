#pragma once

#include "core/link/SerialLineSettings.h"

#include <QString>

#include <array>

// How a configuration document reaches its controller. Until its file is read a
// document holds these with the port, addresses and protocol unknown (-1);
// reading the file fills in the defaults for whatever it lacks.
struct CLinkSettings {
    static constexpr int kArms = 6;
    static constexpr int kNetwork = 0;
    static constexpr int kNotConfigured = -1;
    static constexpr quint32 kDefaultIp = 0xC0A80001; // 192.168.0.1

    int comPort = kNotConfigured; // 0: TCP/IP, 1..256: COMn
    int comAddress = kNotConfigured; // used for document-wide exchanges; arm 1's address
    std::array<int, kArms> armAddress = { -1, -1, -1, -1, -1, -1 }; // 0: arm not addressed
    quint32 ipAddress = 0; // first octet in the most significant byte
    int protocol = kNotConfigured; // 0: terminal framing, 1: minicomputer framing
    QString portSettings; // serial mode text, empty for the default

    // Every unknown number takes its default (the network link, addresses 1 to 6,
    // minicomputer framing) and an empty mode text becomes "38400,N,8,1". The IP
    // address has no unknown value of its own: the caller says whether it was given.
    void fillDefaults(bool ipGiven);
    // The settings of a file that holds none.
    static CLinkSettings defaults();

    bool isNetwork() const { return comPort == kNetwork; }
    bool isSerial() const { return comPort >= 1 && comPort <= 256; }
    bool mini() const { return protocol == 1; }

    // "a.b.c.d" from the address, most significant byte first.
    QString hostText() const { return ipText(ipAddress); }
    static QString ipText(quint32 ip);
    // The serial line of the mode text ("38400,N,8,1" when empty); false when unreadable.
    bool serialLine(SerialLineSettings& line) const;
};

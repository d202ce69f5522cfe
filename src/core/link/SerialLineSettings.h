#pragma once

#include <QString>

// A serial line's settings, read from a mode string such as "38400,N,8,1".
struct SerialLineSettings {
    int baud = 38400;
    char parity = 'N'; // N, E, O, M, S
    int dataBits = 8;
    int stopBits = 1; // 1 or 2 (15 stands for 1.5)

    // False for a string that does not describe a line.
    static bool fromModeString(const QString& mode, SerialLineSettings& out);
    QString toModeString() const;
};

#pragma once

#include <QString>

class TarnProtocol;

// Puts a saved document file on the controller in one step, logged in with the
// one-step account from the settings. The editors that use it show their own
// success texts.
class FTProtocol {
public:
    struct Target {
        // A configuration document is active.
        bool haveDocument = false;
        // Its protocol with program-mode access, or none.
        TarnProtocol* protocol = nullptr;
        // Its host text and the FTP port.
        QString host;
        int port = 21;
    };

    // True when the file went across; every failure has been shown.
    static bool sendDocument(const QString& path, const Target& target);

    // The name of the copy that is sent: the path up to the file name's first
    // point, "_Config", and the path's text from its last point.
    static QString temporaryName(const QString& path);

    static constexpr int kTimeoutMs = 99999;
    static constexpr int kConnectAttempts = 7;
};

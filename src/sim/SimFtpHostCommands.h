#pragma once

#include "sim/SimCommandHandler.h"

class SimFtpFiles;

// The host commands that concern the FTP folder: "UF" installs the firmware image
// sent before (NO11 without one), "DC1" readies the controller for a translation.
class SimFtpHostCommands : public SimCommandHandler {
public:
    explicit SimFtpHostCommands(SimFtpFiles& files)
        : m_files(files)
    {
    }

    bool handle(int address, const QByteArray& command, QByteArray& answer) override;

private:
    SimFtpFiles& m_files;
};

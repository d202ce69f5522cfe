/*
 * Answers the host commands "UF" and "DC1" against the shared FTP folder; any other command
 * returns false and is left unhandled.
 */
#include "sim/SimFtpHostCommands.h"

#include "sim/SimFtpFiles.h"

bool SimFtpHostCommands::handle(int, const QByteArray& command, QByteArray& answer)
{
    const QByteArray c = command.simplified();
    if (c == "UF") {
        answer = m_files.startUpdate() ? QByteArray("UF") : QByteArray("NO11");
        return true;
    }
    if (c == "DC1") {
        answer = "DC1";
        return true;
    }
    return false;
}

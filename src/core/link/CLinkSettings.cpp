#include "core/link/CLinkSettings.h"

#include "core/app/CAppSettings.h"

QString CLinkSettings::ipText(quint32 ip)
{
    return QStringLiteral("%1.%2.%3.%4").arg(ip >> 24).arg((ip >> 16) & 0xFF).arg((ip >> 8) & 0xFF).arg(ip & 0xFF);
}

bool CLinkSettings::serialLine(SerialLineSettings& line) const
{
    return SerialLineSettings::fromModeString(
        portSettings.isEmpty() ? CAppSettings::defaultComSettings() : portSettings, line);
}

/*
 * Fills in default values for unknown link settings and turns the stored IP address and mode text
 * into forms the link uses. defaults() is fillDefaults(false) on a fresh object, so it also sets
 * the default IP address.
 */
#include "core/link/CLinkSettings.h"

#include "core/app/CAppSettings.h"

void CLinkSettings::fillDefaults(bool ipGiven)
{
    if (comPort == kNotConfigured)
        comPort = kNetwork;
    if (comAddress == kNotConfigured)
        comAddress = 1;
    for (int arm = 0; arm < kArms; ++arm) {
        if (armAddress[size_t(arm)] == kNotConfigured)
            armAddress[size_t(arm)] = arm + 1;
    }
    if (!ipGiven)
        ipAddress = kDefaultIp;
    if (protocol == kNotConfigured)
        protocol = 1;
    if (portSettings.isEmpty())
        portSettings = CAppSettings::defaultComSettings();
}

CLinkSettings CLinkSettings::defaults()
{
    CLinkSettings s;
    s.fillDefaults(false);
    return s;
}

QString CLinkSettings::ipText(quint32 ip)
{
    return QStringLiteral("%1.%2.%3.%4").arg(ip >> 24).arg((ip >> 16) & 0xFF).arg((ip >> 8) & 0xFF).arg(ip & 0xFF);
}

bool CLinkSettings::serialLine(SerialLineSettings& line) const
{
    return SerialLineSettings::fromModeString(
        portSettings.isEmpty() ? CAppSettings::defaultComSettings() : portSettings, line);
}

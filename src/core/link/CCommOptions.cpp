/*
 * Holds the options dialog's logic as static functions with no shared state. availableComPorts
 * finds the ports, portEntries turns them into the dialog's list, and entryIndex finds a port's
 * row in that list. validate and linkChanged judge the settings on OK, and parseIp reads a typed
 * address.
 */
#include "core/link/CCommOptions.h"

#include "core/app/CAppSettings.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSettings>

#include <algorithm>

QStringList CCommOptions::protocolTexts()
{
    return { QStringLiteral("Terminal (CR/LF)"), QStringLiteral(" Minicomputer (ETX/LRC)") };
}

QList<int> CCommOptions::availableComPorts()
{
    QList<int> ports;
    static const QRegularExpression platformName(QStringLiteral("^(?:COM|ttyS)(\\d+)$"));
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const auto m = platformName.match(info.portName());
        if (!m.hasMatch())
            continue;
        // COMn keeps its number while ttySn counts from 0, so ttyS0 becomes COM1. Numbers outside
        // 1 to 256 are dropped.
        const int n = m.captured(1).toInt() + (info.portName().startsWith(QLatin1String("tty")) ? 1 : 0);
        if (n >= 1 && n <= 256)
            ports << n;
    }
    static const QRegularExpression section(QStringLiteral("^COM(\\d+)$"));
    auto settings = CAppSettings::store();
    // COMn groups in the application settings add a port only when their device path exists on
    // disk, even if the platform does not list it.
    for (const QString& group : settings->childGroups()) {
        const auto m = section.match(group);
        const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
        if (n >= 1 && n <= 256 && !CAppSettings::comDevice(n).isEmpty()
            && QFileInfo::exists(CAppSettings::comDevice(n)))
            ports << n;
    }
    // Both sources may name the same port, so the list is sorted and duplicates are removed.
    std::sort(ports.begin(), ports.end());
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    return ports;
}

QList<CCommOptions::PortEntry> CCommOptions::portEntries(const QList<int>& comPorts, int documentPort)
{
    QList<int> ports = comPorts;
    // The document's port is added even when it was not found, so that its row can still be
    // selected. It is then sorted into place.
    if (documentPort >= 1 && documentPort <= 256 && !ports.contains(documentPort)) {
        ports << documentPort;
        std::sort(ports.begin(), ports.end());
    }
    // TCP/IP is always row 0, which matches both its port value 0 and the row entryIndex falls
    // back to.
    QList<PortEntry> entries { { QStringLiteral("TCP/IP"), 0 } };
    for (int n : ports)
        entries.append({ QStringLiteral("COM%1").arg(n), n });
    return entries;
}

int CCommOptions::entryIndex(const QList<PortEntry>& entries, int port)
{
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).port == port)
            return i;
    }
    // An unknown port selects row 0, TCP/IP.
    return 0;
}

QString CCommOptions::validate(const CLinkSettings& s)
{
    if (s.comAddress == 0)
        return QStringLiteral("Communications address cannot be 0");
    if (s.comAddress < 1 || s.comAddress > 99)
        return QStringLiteral("Communications address must lie between 1 and 99");
    // Index 0 is skipped because applyOptions copies the communications address there, and that
    // address has already been checked. Other arms may be 0 to 99, and messages number arms from
    // 1.
    for (int arm = 1; arm < CLinkSettings::kArms; ++arm) {
        const int a = s.armAddress[size_t(arm)];
        if (a < 0 || a > 99)
            return QStringLiteral("The address of Arm %1 must lie between 0 and 99").arg(arm + 1);
    }
    return QString();
}

bool CCommOptions::linkChanged(const CLinkSettings& before, const CLinkSettings& after)
{
    // Only port, address and protocol count; changes to arm addresses or the IP address do not.
    return before.comPort != after.comPort || before.comAddress != after.comAddress
        || before.protocol != after.protocol;
}

bool CCommOptions::parseIp(const QString& text, quint32& ip)
{
    // Spaces around the whole text and around each part are allowed, so " 10 . 0 . 0 . 1 " gives
    // 0x0A000001. Parts are shifted in with the most significant first.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    quint32 value = 0;
    for (const QString& p : parts) {
        bool ok = false;
        const int octet = p.trimmed().toInt(&ok);
        if (!ok || octet < 0 || octet > 255)
            return false;
        value = (value << 8) | quint32(octet);
    }
    // ip is written only when all four parts are valid.
    ip = value;
    return true;
}

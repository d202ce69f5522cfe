/*
 * Reads and writes the persistent settings. Each method opens its own QSettings from store(),
 * which points at a test ini file once one is set; the store writes its pending changes when it is
 * destroyed at the method's end. General values are read in either the grouped form or the
 * hand-written ungrouped form, and are always written grouped. Per-port line settings sit in COM
 * sections. load builds a fresh object, and active() holds the copy the process uses.
 */
#include "core/app/CAppSettings.h"

#include <QSettings>

namespace {

// Empty means the normal store is used.
QString g_testStore;

// A value of the General section. The ini format keeps keys of a group named
// "General" under "[%General]"; a "[General]" section written by hand holds keys
// without a group. Such a key is newer than the program's own (every write removes
// it), so it wins.
QVariant generalValue(QSettings& s, const char* name, const QVariant& def)
{
    // The ungrouped key is checked first, so a hand-edited value takes precedence.
    if (s.contains(QLatin1String(name)))
        return s.value(QLatin1String(name));
    return s.value(QStringLiteral("General/") + QLatin1String(name), def);
}

void setGeneralValue(QSettings& s, const char* name, const QVariant& value)
{
    s.setValue(QStringLiteral("General/") + QLatin1String(name), value);
    // Removing the ungrouped key keeps it from shadowing the value just written.
    s.remove(QLatin1String(name));
}

bool readFlag(QSettings& s, const char* name, int def)
{
    // A stored "1" reads as true; "2", "yes", or a missing key with default 0 read as false.
    bool ok = false;
    const int v = generalValue(s, name, def).toInt(&ok);
    return ok && v == 1;
}

// A port number, or the default when the stored text is none.
int readPort(QSettings& s, const char* name, int def)
{
    bool ok = false;
    // The trimmed text is parsed, so " 8080 " gives 8080; empty or non-numeric text, 0, or a value
    // above 65535 gives def.
    const int v = generalValue(s, name, def).toString().trimmed().toInt(&ok);
    return ok && v > 0 && v <= 65535 ? v : def;
}

// Port 3 gives the group "COM3".
QString comSection(int port) { return QStringLiteral("COM%1").arg(port); }

} // namespace

CAppSettings& CAppSettings::active()
{
    static CAppSettings settings;
    return settings;
}

std::unique_ptr<QSettings> CAppSettings::store()
{
    if (!g_testStore.isEmpty())
        return std::make_unique<QSettings>(g_testStore, QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Veltrane"), QStringLiteral("Brivane"));
}

void CAppSettings::setStoreFileForTesting(const QString& iniPath) { g_testStore = iniPath; }

CAppSettings CAppSettings::load()
{
    CAppSettings c;
    auto s = store();
    c.autoConnect = readFlag(*s, "AutoConnect", 1);
    c.confirmWrites = readFlag(*s, "ConfirmWrites", 0);
    c.showSecLvl = readFlag(*s, "ShowSecLvl", 0);
    c.suppressUnused = readFlag(*s, "SuppressUnused", 0);
    c.printSecLvl = readFlag(*s, "PrintSecLvl", 0);
    c.readLevelPerRow = readFlag(*s, "ReadLevelPerRow", 0);
    // The list has five entries; anything else falls back to "Print All".
    const int below = generalValue(*s, "SuppressBelowLvl", 0).toInt();
    // A stored 7 reads as 0.
    c.suppressBelowLvl = (below >= 0 && below <= 4) ? below : 0;
    c.hostPort = readPort(*s, "HostPort", kDefaultHostPort);
    c.ftpPort = readPort(*s, "FtpPort", kDefaultFtpPort);
    c.applicationLook = generalValue(*s, "ApplicationLook", 210).toInt();
    c.ftpUser = generalValue(*s, "FtpUser", defaultFtpUser()).toString();
    c.ftpPassword = generalValue(*s, "FtpPassword", defaultFtpPassword()).toString();
    c.oneStepUser = generalValue(*s, "FtpOneStepUser", defaultOneStepUser()).toString();
    c.oneStepPassword = generalValue(*s, "FtpOneStepPassword", QString()).toString();
    return c;
}

void CAppSettings::saveGeneral() const
{
    auto s = store();
    setGeneralValue(*s, "AutoConnect", autoConnect ? 1 : 0);
    setGeneralValue(*s, "ConfirmWrites", confirmWrites ? 1 : 0);
    setGeneralValue(*s, "ShowSecLvl", showSecLvl ? 1 : 0);
    setGeneralValue(*s, "SuppressUnused", suppressUnused ? 1 : 0);
    setGeneralValue(*s, "PrintSecLvl", printSecLvl ? 1 : 0);
    setGeneralValue(*s, "SuppressBelowLvl", suppressBelowLvl);
}

void CAppSettings::savePorts() const
{
    auto s = store();
    setGeneralValue(*s, "HostPort", hostPort);
    setGeneralValue(*s, "FtpPort", ftpPort);
}

void CAppSettings::saveFtpAccounts() const
{
    auto s = store();
    setGeneralValue(*s, "FtpUser", ftpUser);
    setGeneralValue(*s, "FtpPassword", ftpPassword);
    setGeneralValue(*s, "FtpOneStepUser", oneStepUser);
    setGeneralValue(*s, "FtpOneStepPassword", oneStepPassword);
}

void CAppSettings::saveApplicationLook() const
{
    auto s = store();
    setGeneralValue(*s, "ApplicationLook", applicationLook);
}

QString CAppSettings::comSettings(int port)
{
    auto s = store();
    return s->value(comSection(port) + QStringLiteral("/Settings"), defaultComSettings()).toString();
}

void CAppSettings::setComSettings(int port, const QString& mode)
{
    auto s = store();
    s->setValue(comSection(port) + QStringLiteral("/Settings"), mode);
}

QString CAppSettings::comDevice(int port)
{
    auto s = store();
    // Empty when no device is stored for the port.
    return s->value(comSection(port) + QStringLiteral("/Device")).toString();
}

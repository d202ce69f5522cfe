#include "CAppSettings.h"

#include <QSettings>

namespace {

QString g_testStore;

bool readFlag(QSettings& s, const char* name, int def)
{
    bool ok = false;
    const int v = s.value(QLatin1String(name), def).toInt(&ok);
    return ok && v == 1;
}

QString comSection(int port)
{
    return QStringLiteral("COM%1").arg(port);
}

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

void CAppSettings::setStoreFileForTesting(const QString& iniPath)
{
    g_testStore = iniPath;
}

CAppSettings CAppSettings::load()
{
    CAppSettings c;
    auto s = store();
    s->beginGroup(QStringLiteral("General"));
    c.autoConnect = readFlag(*s, "AutoConnect", 1);
    c.confirmWrites = readFlag(*s, "ConfirmWrites", 0);
    c.showSecLvl = readFlag(*s, "ShowSecLvl", 0);
    c.suppressUnused = readFlag(*s, "SuppressUnused", 0);
    c.printSecLvl = readFlag(*s, "PrintSecLvl", 0);
    // The list has five entries; anything else falls back to "Print All".
    const int below = s->value(QStringLiteral("SuppressBelowLvl"), 0).toInt();
    c.suppressBelowLvl = (below >= 0 && below <= 4) ? below : 0;
    c.hostPort = s->value(QStringLiteral("HostPort"), 7734).toInt();
    c.ftpPort = s->value(QStringLiteral("FtpPort"), 21).toInt();
    c.applicationLook = s->value(QStringLiteral("ApplicationLook"), 210).toInt();
    s->endGroup();
    return c;
}

void CAppSettings::saveGeneral() const
{
    auto s = store();
    s->beginGroup(QStringLiteral("General"));
    s->setValue(QStringLiteral("AutoConnect"), autoConnect ? 1 : 0);
    s->setValue(QStringLiteral("ConfirmWrites"), confirmWrites ? 1 : 0);
    s->setValue(QStringLiteral("ShowSecLvl"), showSecLvl ? 1 : 0);
    s->setValue(QStringLiteral("SuppressUnused"), suppressUnused ? 1 : 0);
    s->setValue(QStringLiteral("PrintSecLvl"), printSecLvl ? 1 : 0);
    s->setValue(QStringLiteral("SuppressBelowLvl"), suppressBelowLvl);
    s->endGroup();
}

void CAppSettings::saveApplicationLook() const
{
    auto s = store();
    s->setValue(QStringLiteral("General/ApplicationLook"), applicationLook);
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
    return s->value(comSection(port) + QStringLiteral("/Device")).toString();
}

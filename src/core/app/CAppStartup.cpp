/*
 * Startup in two steps. The constructor sets up the communication log from the environment, parses
 * the command line and turns on silent mode when asked. run then loads the settings, applies a
 * one-run host port, makes them active and locates the data folder, reporting any failure.
 */
#include "core/app/CAppStartup.h"

#include "core/app/CCommLog.h"
#include "core/app/CDataFolder.h"
#include "core/app/CUserInterface.h"

CAppStartup::CAppStartup(const QStringList& arguments)
{
    CCommLog::initFromEnvironment();
    m_requests = CCommandLine::parse(CCommandLine::join(arguments));
    if (m_requests.silent)
        setSilentMode(true);
}

bool CAppStartup::run()
{
    m_settings = CAppSettings::load();
    // -port holds for this run only; the stored setting stays as it is.
    if (m_requests.hostPort > 0)
        m_settings.hostPort = m_requests.hostPort;
    CAppSettings::active() = m_settings;
    const CDataFolder::Result found = CDataFolder::locateForThisMachine();
    if (!found.ok) {
        reportMessage(found.error);
        return false;
    }
    CDataFolder::setCurrent(found.folder);
    return true;
}

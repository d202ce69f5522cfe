#include "CAppStartup.h"

#include "CCommLog.h"
#include "CDataFolder.h"
#include "CUserInterface.h"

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
    CAppSettings::active() = m_settings;
    const CDataFolder::Result found = CDataFolder::locateForThisMachine();
    if (!found.ok) {
        reportMessage(found.error);
        return false;
    }
    CDataFolder::setCurrent(found.folder);
    return true;
}

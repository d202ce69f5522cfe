#pragma once

#include "core/app/CAppSettings.h"
#include "core/app/CCommandLine.h"

#include <QStringList>

// The start-up steps that need no window: debug mode from the environment,
// the settings, the program's own options and the data folder.
class CAppStartup {
public:
    // arguments: the program's arguments without the program name.
    explicit CAppStartup(const QStringList& arguments);

    // Finds the data folder (copying the default files on a first start). On
    // failure the user has been told and the program must end.
    bool run();

    const CAppSettings& settings() const { return m_settings; }
    const CCommandLineRequests& requests() const { return m_requests; }

private:
    CAppSettings m_settings;
    CCommandLineRequests m_requests;
};

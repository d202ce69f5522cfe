/*
 * Finds the data folder in a fixed order. A default configuration in the current directory comes
 * first, then the user's per-version folder under the application-data location, which is seeded
 * from the installed share folder when it lacks the file. An environment variable can replace the
 * whole search. The chosen folder lives in a process-wide string that pathOf puts in front of file
 * names, so setCurrent must run before pathOf yields full paths.
 */
#include "core/app/CDataFolder.h"

#include "core/app/BrivaneVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_dataFolder;

// Adds a trailing slash only when one is missing, so joined paths never get a doubled slash.
QString withSlash(const QString& path) { return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'); }
} // namespace

CDataFolder::Result CDataFolder::locate(
    const QString& currentDir, const QString& localAppData, const QString& allUsersFolder, const QString& subfolder)
{
    Result r;
    // This result leaves folder empty, so once it is made current, pathOf gives bare names
    // relative to the current directory.
    if (QFileInfo::exists(QDir(currentDir).filePath(defaultConfigName()))) {
        r.ok = true;
        return r;
    }
    if (localAppData.isEmpty()) {
        r.error = QStringLiteral("Unable to get to AppData...");
        return r;
    }
    // Example: localAppData "/data" and subfolder "Veltrane/Brivane/<major>.<minor>/" give
    // "/data/Veltrane/Brivane/<major>.<minor>/".
    const QString local = withSlash(withSlash(localAppData) + subfolder);
    // Seeding happens only when the user's folder lacks the configuration, so an existing user
    // copy is never replaced. QFile::copy does not overwrite, hence the remove first; an old
    // driver database there is replaced along with the configuration.
    if (!QFileInfo::exists(local + defaultConfigName()) && !allUsersFolder.isEmpty()) {
        const QString shared = withSlash(allUsersFolder);
        if (QFileInfo::exists(shared + defaultConfigName())) {
            // Errors here are not reported: the existence test below decides.
            QDir().mkpath(local);
            for (const QString& name : { defaultConfigName(), defaultDriverDbName() }) {
                QFile::remove(local + name);
                QFile::copy(shared + name, local + name);
                // Installed copies may be read-only; the user's copies must not be.
                QFile::setPermissions(local + name, QFile::permissions(local + name) | QFile::WriteOwner);
            }
        }
    }
    if (!QFileInfo::exists(local + defaultConfigName())) {
        r.error = QStringLiteral("Unable to find DefaultTK4.dat. Brivane cannot start.");
        return r;
    }
    r.ok = true;
    r.folder = local;
    return r;
}

QString CDataFolder::versionSubfolder()
{
    return QStringLiteral("Veltrane/Brivane/%1.%2/").arg(BRIVANE_VERSION_MAJOR).arg(BRIVANE_VERSION_MINOR);
}

QString CDataFolder::installedShareFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../share/brivane"));
}

CDataFolder::Result CDataFolder::locateForThisMachine()
{
    // A folder named in the environment wins: scripts and tests point it at a
    // known set of default files.
    const QString forced = qEnvironmentVariable("BRIVANE_DATA_DIR");
    if (!forced.isEmpty()) {
        Result r;
        r.folder = withSlash(forced);
        // A forced folder is never seeded from the share folder; it must already hold the
        // configuration.
        r.ok = QFileInfo::exists(r.folder + defaultConfigName());
        if (!r.ok)
            r.error = QStringLiteral("Unable to find DefaultTK4.dat. Brivane cannot start.");
        return r;
    }
    return locate(QDir::currentPath(), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
        installedShareFolder(), versionSubfolder());
}

const QString& CDataFolder::current() { return g_dataFolder; }

void CDataFolder::setCurrent(const QString& folder) { g_dataFolder = folder; }

QString CDataFolder::pathOf(const QString& fileName) { return g_dataFolder + fileName; }

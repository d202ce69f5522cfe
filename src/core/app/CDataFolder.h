#pragma once

#include <QString>

// Finds the folder that holds the default files, copying them from the
// all-users folder into the user's own folder on a first start.
class CDataFolder {
public:
    static QString defaultConfigName() { return QStringLiteral("DefaultTK4.dat"); }
    static QString defaultDriverDbName() { return QStringLiteral("Default_DriverDB.dat"); }

    struct Result {
        bool ok = false;
        // Empty when the default file lies in the current directory; otherwise ends in '/'.
        QString folder;
        QString error;
    };

    // currentDir: where a default file beside the user wins over everything.
    // localAppData: the user's application-data folder (empty: unavailable).
    // allUsersFolder: the folder installed with the program that holds the default files.
    // subfolder: "Veltrane/Brivane/<major>.<minor>/".
    static Result locate(const QString& currentDir, const QString& localAppData, const QString& allUsersFolder,
        const QString& subfolder);

    // The same search with this machine's folders.
    static Result locateForThisMachine();
    // The folder of shared files installed with the program (share/brivane beside bin/).
    static QString installedShareFolder();
    static QString versionSubfolder();

    // The process-wide data folder, set once at start-up.
    static const QString& current();
    static void setCurrent(const QString& folder);
    // A default file's full path in the data folder.
    static QString pathOf(const QString& fileName);
};

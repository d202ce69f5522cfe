#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The program's own options: -load, -save, -ip, -play, -connect, -silent, -close.
struct CCommandLineRequests {
    QString loadFile;
    QString saveFile;
    QString ipAddress;
    QString macro;
    int hostPort = 0; // -port: the controller's TCP host port for this run; 0 when not given
    bool connect = false;
    bool close = false;
    bool silent = false;
    bool help = false; // --help, -h or /?: print the usage and end

    bool any() const
    {
        return !loadFile.isEmpty() || connect || !ipAddress.isEmpty() || !macro.isEmpty() || !saveFile.isEmpty();
    }
};

class CCommandLine {
public:
    // Parses the whole command line (without the program name), split at blanks.
    static CCommandLineRequests parse(const QString& commandLine);
    // What --help prints: every option of the windowed program.
    static QString usage();
    // Whether the arguments ask for the usage (checked before any window exists).
    static bool asksForHelp(const QStringList& arguments);
    // Rebuilds a command line from argv-style arguments: arguments holding a blank
    // are put in double quotes, as the shell that started the program would show them.
    static QString join(const QStringList& arguments);

    struct IpResult {
        bool valid = false;
        uint32_t address = 0; // host byte order
        QString notice; // the invalid-address notice, CR LF included
    };
    // Reads an -ip value: hexadecimal (a signed, saturating 32-bit number) when it
    // has no '.', else dotted decimal. 0 and all ones are refused with a notice that
    // names the address kept instead.
    static IpResult parseIp(const QString& text, uint32_t currentAddress);
    static QString formatIp(uint32_t address);
};

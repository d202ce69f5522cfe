#pragma once

#include <QString>

// Debug mode and its communications log "brivane4.log" in the current directory.
// The log is opened when debug mode goes on, appended to, never truncated, and
// held exclusively so that a second instance cannot interleave its lines.
class CCommLog {
public:
    static bool debugMode();
    // Turns debug mode on (it is never turned off) and opens the log.
    // Reports "Log file already in use and can't be reopened." when the log is taken.
    static bool enableDebugMode();
    // Reads DEBUG=YES (exact, case-sensitive) from the environment.
    static void initFromEnvironment();
    // Appends one line when debug mode is on.
    static void writeLine(const QString& line);
    static void close();

    static QString fileName() { return QStringLiteral("brivane4.log"); }
};

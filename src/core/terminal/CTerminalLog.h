#pragma once

#include <QFile>
#include <QString>

// The terminal's own log file, one for the whole program: every printed line goes
// to it while it is open. Lines are written in the system's 8-bit code page as
// printed, each with its own CR LF.
class CTerminalLog {
public:
    static CTerminalLog& instance();

    // Creates (or truncates) the file and writes the "Log started" header. The name
    // has its leading white space removed; an empty name fails.
    bool open(const QString& name);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    QString fileName() const { return m_file.fileName(); }
    void write(const QString& line);

    // "Log started Sunday, December 13, 2026 07:02:00" and CR LF, for a time.
    static QString header(const class QDateTime& when);

private:
    QFile m_file;
};

#include "core/terminal/CTerminalLog.h"

#include <QDateTime>
#include <QLocale>

CTerminalLog& CTerminalLog::instance()
{
    static CTerminalLog log;
    return log;
}

QString CTerminalLog::header(const QDateTime& when)
{
    // Full English weekday and month names whatever the user's locale.
    return QStringLiteral("Log started %1\r\n")
        .arg(QLocale::c().toString(when, QStringLiteral("dddd, MMMM dd, yyyy HH:mm:ss")));
}

bool CTerminalLog::open(const QString& name)
{
    close();
    qsizetype start = 0;
    while (start < name.size() && name.at(start).isSpace())
        ++start;
    const QString path = name.mid(start);
    if (path.isEmpty())
        return false;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    write(header(QDateTime::currentDateTime()));
    return true;
}

void CTerminalLog::close()
{
    if (m_file.isOpen())
        m_file.close();
}

void CTerminalLog::write(const QString& line)
{
    if (!m_file.isOpen())
        return;
    m_file.write(line.toLocal8Bit());
    // A macro may run for hours; what it printed must be on disk if the program dies.
    m_file.flush();
}

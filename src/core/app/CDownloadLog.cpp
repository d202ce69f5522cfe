/*
 * Keeps the log's lines in memory and copies each added line into the communications log with an
 * "ERROR LOG: " prefix. Each add or clear emits a signal, as does a title change, so views can
 * follow.
 */
#include "core/app/CDownloadLog.h"

#include "core/app/CCommLog.h"

CDownloadLog& CDownloadLog::instance()
{
    static CDownloadLog log;
    return log;
}

void CDownloadLog::add(const QString& line)
{
    m_lines << line;
    CCommLog::writeLine(QStringLiteral("ERROR LOG: ") + line);
    emit lineAdded(line);
}

void CDownloadLog::clear()
{
    m_lines.clear();
    emit cleared();
}

void CDownloadLog::setDocumentTitle(const QString& title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(title);
}

/*
 * Holds the process-wide debug flag and the log's file descriptor. enableDebugMode opens the log
 * for appending and takes an exclusive, non-blocking flock on it. writeLine appends only while the
 * flag is on and the descriptor is open, and close gives the descriptor back.
 */
#include "core/app/CCommLog.h"

#include "core/app/CUserInterface.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
bool g_debug = false;
int g_fd = -1;
} // namespace

bool CCommLog::debugMode() { return g_debug; }

bool CCommLog::enableDebugMode()
{
    g_debug = true;
    // A second call keeps the descriptor it already holds instead of opening the file again.
    if (g_fd >= 0)
        return true;
    const QByteArray name = QFile::encodeName(fileName());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // When the lock is held elsewhere, the descriptor is closed and g_fd stays -1. Debug mode
    // stays on, so later writeLine calls do nothing.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0)
            ::close(fd);
        reportMessage(QStringLiteral("Log file already in use and can't be reopened."));
        return false;
    }
    g_fd = fd;
    return true;
}

void CCommLog::initFromEnvironment()
{
    if (qEnvironmentVariable("DEBUG") == QLatin1String("YES"))
        enableDebugMode();
}

void CCommLog::writeLine(const QString& line)
{
    if (!g_debug || g_fd < 0)
        return;
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    qsizetype done = 0;
    // write may store fewer bytes than asked, so the loop resumes after them; it gives up without
    // a report on an error or a zero result.
    while (done < bytes.size()) {
        const ssize_t n = ::write(g_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

void CCommLog::close()
{
    if (g_fd >= 0) {
        ::close(g_fd);
        g_fd = -1;
    }
}

/*
 * Holds an exclusive flock on the named file for as long as the descriptor in m_fd stays open.
 * lock() retries a non-blocking lock every 20 ms until timeoutMs passes. unlock() and the
 * destructor close the descriptor, which releases the lock.
 */
#include "core/config/CFileLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

CFileLock::CFileLock(const QString& path)
    : m_path(path)
{
}

CFileLock::~CFileLock() { unlock(); }

bool CFileLock::lock(int timeoutMs)
{
    // A second lock() first drops any lock this object already holds, so one object never keeps
    // two descriptors open.
    unlock();
    const QByteArray name = QFile::encodeName(m_path);
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // With no file there is nothing to lock, so true is returned with m_fd still -1.
            if (errno == ENOENT)
                return true;
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // An interrupted call (EINTR) is treated like a busy lock and tried again after the
            // pause.
            if (errno != EWOULDBLOCK && errno != EINTR) {
                m_error = QString::fromLocal8Bit(std::strerror(errno));
                ::close(fd);
                return false;
            }
            if (timer.elapsed() > timeoutMs) {
                m_error = QStringLiteral("%1 is being changed by another program.").arg(m_path);
                ::close(fd);
                return false;
            }
            QThread::msleep(20);
        }
        // The lock counts only if it is still on the file that the name stands for.
        struct stat held;
        struct stat named;
        // A save may rename a new file over the name while this one waits. The inodes then differ,
        // so the stale descriptor is closed and the loop opens and locks the new file.
        if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            m_fd = fd;
            return true;
        }
        ::close(fd);
        if (timer.elapsed() > timeoutMs) {
            m_error = QStringLiteral("%1 is being changed by another program.").arg(m_path);
            return false;
        }
    }
}

void CFileLock::unlock()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

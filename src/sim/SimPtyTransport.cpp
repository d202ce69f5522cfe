#include "sim/SimPtyTransport.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

SimPtyTransport::SimPtyTransport(QObject* parent)
    : SimTransport(parent)
{
}

SimPtyTransport::~SimPtyTransport()
{
    if (!m_linkPath.isEmpty())
        QFile::remove(m_linkPath);
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

bool SimPtyTransport::open(const QString& linkPath, QString& error)
{
    char name[PATH_MAX] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        error = QStringLiteral("cannot open a pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Raw both ways, so that no byte is translated or echoed by the line discipline.
    termios t {};
    ::tcgetattr(m_slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(m_slave, TCSANOW, &t);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_slaveName = QString::fromLocal8Bit(name);

    // Replace only a stale link, never a real file.
    const QFileInfo existing(linkPath);
    if (existing.isSymLink())
        QFile::remove(linkPath);
    if (::symlink(name, QFile::encodeName(linkPath).constData()) != 0) {
        error = QStringLiteral("cannot link %1 at %2: %3")
                    .arg(m_slaveName, linkPath, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_linkPath = linkPath;
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readMaster(); });
    return true;
}

void SimPtyTransport::readMaster()
{
    QByteArray bytes;
    char buffer[512];
    // A bounded piece at a time: the notifier comes back for the rest, and the TCP
    // links are served in between.
    while (bytes.size() < 16 * 1024) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    if (!bytes.isEmpty())
        emit received(bytes);
}

void SimPtyTransport::send(const QByteArray& bytes)
{
    if (m_dropped)
        return;
    qsizetype done = 0;
    // A line nobody reads fills up; what does not fit within a second is lost, as
    // on a real line, rather than holding the simulator.
    int waits = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR) && waits++ < 10) {
            pollfd p { m_master, POLLOUT, 0 };
            ::poll(&p, 1, 100);
        } else {
            return;
        }
    }
}

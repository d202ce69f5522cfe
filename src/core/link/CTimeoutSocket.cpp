#include "CTimeoutSocket.h"

#include "ComStream.h"
#include "LinkClock.h"

#include <QTcpSocket>

namespace {

// Long enough not to spin, short enough to keep the interface smooth.
constexpr int kSliceMs = 20;

} // namespace

CTimeoutSocket::CTimeoutSocket()
    : m_socket(std::make_unique<QTcpSocket>())
{
}

CTimeoutSocket::~CTimeoutSocket() { close(); }

template <class Done, class Step> bool CTimeoutSocket::waitUntil(int timeoutSeconds, Done done, Step step)
{
    const qint64 deadline = LinkClock::nowMs() + qint64(timeoutSeconds) * 1000;
    PortWaitGuard guard;
    for (;;) {
        if (done())
            return true;
        if (m_socket->state() == QAbstractSocket::UnconnectedState && m_socket->bytesAvailable() == 0) {
            m_closed = true;
            return false;
        }
        if (LinkClock::nowMs() > deadline)
            return false;
        step();
        CUserInterface::current().pumpEvents();
    }
}

bool CTimeoutSocket::connectTo(const QString& host, quint16 port)
{
    if (PortWaitGuard::busy())
        return false;
    m_socket->connectToHost(host, port);
    const bool ok = waitUntil(
        m_connectTimeout, [&] { return m_socket->state() == QAbstractSocket::ConnectedState; },
        [&] { m_socket->waitForConnected(kSliceMs); });
    if (!ok) {
        m_socket->abort();
        return false;
    }
    m_closed = false;
    return true;
}

int CTimeoutSocket::receive(QByteArray& out, int max)
{
    out.clear();
    if (max <= 0 || PortWaitGuard::busy())
        return -1;
    const bool ok = waitUntil(
        m_ioTimeout, [&] { return m_socket->bytesAvailable() > 0; }, [&] { m_socket->waitForReadyRead(kSliceMs); });
    if (!ok)
        return -1;
    out = m_socket->read(max);
    return int(out.size());
}

bool CTimeoutSocket::send(const QByteArray& bytes)
{
    if (PortWaitGuard::busy() || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    if (m_socket->write(bytes) != bytes.size())
        return false;
    return waitUntil(
        m_ioTimeout, [&] { return m_socket->bytesToWrite() == 0; }, [&] { m_socket->waitForBytesWritten(kSliceMs); });
}

bool CTimeoutSocket::isConnected()
{
    // A close by the peer is only seen once the socket looks at its input; do that
    // now, keeping whatever data comes with it for the next receive.
    for (int i = 0; i < 16 && m_socket->state() == QAbstractSocket::ConnectedState; ++i) {
        if (!m_socket->waitForReadyRead(0))
            break;
    }
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        m_closed = true;
    return !m_closed;
}

void CTimeoutSocket::close()
{
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    m_closed = true;
}

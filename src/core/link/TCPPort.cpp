#include "TCPPort.h"

#include <QHostAddress>

namespace {

// Test runs set BRIVANE_LOOPBACK_ONLY so that no document's default address (a
// controller on a site network) is ever dialled from a build machine.
bool allowedHost(const QString& host)
{
    if (qEnvironmentVariableIsEmpty("BRIVANE_LOOPBACK_ONLY"))
        return true;
    const QHostAddress address(host);
    return host == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
}

} // namespace

TCPPort::TCPPort(const QString& host, int port)
    : ComStream(port)
    , m_host(host)
{
    if (port <= 0 || port > 65535 || !allowedHost(host) || !m_socket.connectTo(host, quint16(port))) {
        m_status = CannotOpen;
        return;
    }
    m_socket.setIoTimeout(kIoTimeoutSeconds);
    m_open = true;
}

TCPPort::~TCPPort() = default;

bool TCPPort::write(const QByteArray& bytes)
{
    if (!m_open)
        return false;
    if (!m_socket.isConnected()) {
        m_status = ConnectionDropped;
        m_open = false;
        return false;
    }
    if (!m_socket.send(bytes)) {
        m_status = ReceiveError;
        return false;
    }
    return true;
}

int TCPPort::read(QByteArray& out, int max, int end)
{
    out.clear();
    if (!m_open)
        return 0;
    if (end == kNoEnd && max == 0)
        end = '\n';
    if (end < 0 || end > 255) {
        if (m_socket.receive(out, max) <= 0) {
            m_status = Timeout;
            return 0;
        }
        return int(out.size());
    }
    // Only as far as the end character, so that the bytes after it stay for the next read.
    bool overflow = false;
    if (m_socket.receiveThrough(out, char(end), max, overflow))
        return int(out.size());
    m_status = overflow ? ProtocolError : Timeout;
    out.clear();
    return 0;
}

QString TCPPort::describe(quint8) const
{
    if (!m_open)
        return QStringLiteral("Comm Not Enabled");
    return QStringLiteral("TCP/IP: %1:%2").arg(m_host).arg(m_portNumber);
}

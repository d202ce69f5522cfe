/*
 * Carries the controller link over TCP through CTimeoutSocket. The constructor checks the port
 * number and, in loopback-only runs, the host before it connects. write checks that the link is
 * still up, and reads stop at the time in m_answerLimitMs. readFailed tells a time-out from a peer
 * that has closed the link. m_justLooked lets the link check made by discardInput stand in for the
 * next write's own check, and once the link has dropped, m_open is false and reads and writes
 * return at once.
 */
#include "core/link/TCPPort.h"

#include "core/link/LinkClock.h"

#include <QHostAddress>

namespace {

// Test runs set BRIVANE_LOOPBACK_ONLY so that no document's default address (a
// controller on a site network) is ever dialled from a build machine.
bool allowedHost(const QString& host)
{
    // An unset variable and an empty one both allow any host.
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
    // ComStream keeps the TCP port as its port number, which describe prints.
    if (port <= 0 || port > 65535) {
        m_status = CannotOpen;
        m_errorText = QStringLiteral("TCP port %1 is not valid").arg(port);
        return;
    }
    if (!allowedHost(host)) {
        m_status = CannotOpen;
        m_errorText = QStringLiteral("Only loopback addresses may be dialled in this run");
        return;
    }
    if (!m_socket.connectTo(host, quint16(port))) {
        m_status = CannotOpen;
        m_errorText = m_socket.errorText();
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
    // Right after discardInput, the connection state it saw is reused instead of asking the socket
    // again; the flag is cleared, so later writes look afresh.
    const bool connected = m_justLooked ? m_socket.lastSeenConnected() : m_socket.isConnected();
    m_justLooked = false;
    if (!connected) {
        m_status = ConnectionDropped;
        // A dropped connection is final: with m_open false, every later read or write fails at
        // once.
        m_open = false;
        return false;
    }
    if (!m_socket.send(bytes)) {
        m_status = TransmitError;
        return false;
    }
    m_bytesWritten += bytes.size();
    return true;
}

qint64 TCPPort::discardInput()
{
    if (!m_open)
        return 0;
    const qint64 dropped = m_socket.discardInput();
    m_justLooked = true;
    m_bytesRead += dropped;
    return dropped;
}

qint64 TCPPort::answerLimitFrom(qint64 startMs) const
{
    return LinkClock::wholeSecondLimit(startMs, m_socket.ioTimeout());
}

int TCPPort::readFailed(int status)
{
    // The peer's close is checked first, so a read that ended because the link closed reports
    // ConnectionDropped and closes the port, not a plain time-out.
    if (m_socket.closedByPeer()) {
        m_status = ConnectionDropped;
        m_errorText = statusText(ConnectionDropped);
        m_open = false;
    } else {
        m_status = status;
    }
    return 0;
}

bool TCPPort::skipPast(char start, int maxSkip)
{
    if (!m_open)
        return false;
    // Socket waits stop at the current answer's limit.
    m_socket.setReceiveLimit(m_answerLimitMs);
    qint64 skipped = 0;
    bool overflow = false;
    const bool ok = m_socket.skipThrough(start, maxSkip, skipped, overflow);
    // Skipped bytes count as read whether or not the start byte came.
    m_bytesRead += skipped;
    if (ok)
        return true;
    // Overflow means maxSkip bytes went by without the start byte; that is a protocol error, and
    // the port stays open.
    if (overflow) {
        m_status = ProtocolError;
        return false;
    }
    readFailed(Timeout);
    return false;
}

int TCPPort::read(QByteArray& out, int max, int end)
{
    out.clear();
    if (!m_open)
        return 0;
    // A call with neither an end byte nor a length reads one line.
    if (end == kNoEnd && max == 0)
        end = '\n';
    m_socket.setReceiveLimit(m_answerLimitMs);
    // Without an end byte, whatever arrives first, up to max bytes, is returned.
    if (end < 0 || end > 255) {
        if (m_socket.receive(out, max) <= 0)
            return readFailed(Timeout);
        m_bytesRead += out.size();
        return int(out.size());
    }
    // Only as far as the end character, so that the bytes after it stay for the next read.
    bool overflow = false;
    const bool ok = m_socket.receiveThrough(out, char(end), max, overflow);
    m_bytesRead += out.size();
    if (ok)
        return int(out.size());
    // On failure the bytes read so far are counted but not returned.
    out.clear();
    if (overflow) {
        m_status = ProtocolError;
        return 0;
    }
    return readFailed(Timeout);
}

QString TCPPort::describe(quint8) const
{
    if (!m_open)
        return QStringLiteral("Comm Not Enabled");
    return QStringLiteral("TCP/IP: %1:%2").arg(m_host).arg(m_portNumber);
}

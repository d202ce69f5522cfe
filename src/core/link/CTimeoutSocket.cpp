#include "core/link/CTimeoutSocket.h"

#include "core/link/ComStream.h"
#include "core/link/LinkClock.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <cstring>

namespace {

// Long enough not to spin, short enough to keep the interface smooth.
constexpr int kSliceMs = 20;
// What one look at the input takes in: more than a whole answer.
constexpr int kLookBytes = 4200;

} // namespace

CTimeoutSocket::CTimeoutSocket()
    : m_socket(std::make_unique<QTcpSocket>())
{
}

CTimeoutSocket::~CTimeoutSocket() { close(); }

template <class Done, class Step> bool CTimeoutSocket::waitUntil(qint64 limitMs, Done done, Step step)
{
    PortWaitGuard guard;
    for (;;) {
        if (done())
            return true;
        if (m_socket->state() == QAbstractSocket::UnconnectedState && m_socket->bytesAvailable() == 0) {
            m_closed = true;
            return false;
        }
        if (LinkClock::nowMs() >= limitMs)
            return false;
        step();
        // The interface is kept alive at a steady rate; pumping after every short
        // wait would cost more than the exchange itself.
        static QElapsedTimer sincePump;
        if (!sincePump.isValid() || sincePump.elapsed() >= kPumpIntervalMs) {
            CUserInterface::current().pumpEvents();
            sincePump.start();
        }
    }
}

qint64 CTimeoutSocket::receiveLimit() const
{
    return m_receiveLimit >= 0 ? m_receiveLimit : LinkClock::wholeSecondLimit(LinkClock::nowMs(), m_ioTimeout);
}

bool CTimeoutSocket::connectTo(const QString& host, quint16 port)
{
    m_errorText.clear();
    if (PortWaitGuard::busy()) {
        m_errorText = QStringLiteral("Another exchange is in progress");
        return false;
    }
    m_socket->connectToHost(host, port);
    const bool ok = waitUntil(
        LinkClock::wholeSecondLimit(LinkClock::nowMs(), m_connectTimeout),
        [&] { return m_socket->state() == QAbstractSocket::ConnectedState; },
        [&] { m_socket->waitForConnected(kSliceMs); });
    if (!ok) {
        if (m_socket->error() != QAbstractSocket::UnknownSocketError)
            m_errorText = m_socket->errorString();
        else
            m_errorText = QStringLiteral("Connection timed out");
        m_socket->abort();
        return false;
    }
    m_closed = false;
    m_wasConnected = true;
    return true;
}

int CTimeoutSocket::receive(QByteArray& out, int max)
{
    out.clear();
    if (max <= 0 || PortWaitGuard::busy())
        return -1;
    const bool ok = waitUntil(
        receiveLimit(), [&] { return m_socket->bytesAvailable() > 0; }, [&] { m_socket->waitForReadyRead(kSliceMs); });
    if (!ok)
        return -1;
    out = m_socket->read(max);
    return int(out.size());
}

bool CTimeoutSocket::receiveThrough(QByteArray& out, char end, int max, bool& overflow)
{
    overflow = false;
    if (PortWaitGuard::busy())
        return false;
    const qint64 limit = receiveLimit();
    while (out.size() < max) {
        const bool ok = waitUntil(
            limit, [&] { return m_socket->bytesAvailable() > 0; }, [&] { m_socket->waitForReadyRead(kSliceMs); });
        if (!ok)
            return false;
        // Look at what has arrived and take it only as far as the end character.
        char look[kLookBytes];
        const qint64 seen = m_socket->peek(look, qMin<qint64>(sizeof look, max - out.size()));
        if (seen <= 0)
            return false;
        const void* found = std::memchr(look, end, size_t(seen));
        const qsizetype take = found ? static_cast<const char*>(found) - look + 1 : qsizetype(seen);
        const qsizetype before = out.size();
        out.resize(before + take);
        if (m_socket->read(out.data() + before, take) != take)
            return false;
        if (found)
            return true;
    }
    overflow = true;
    return false;
}

bool CTimeoutSocket::skipThrough(char c, int maxSkip, qint64& skipped, bool& overflow)
{
    overflow = false;
    if (PortWaitGuard::busy())
        return false;
    const qint64 limit = receiveLimit();
    for (;;) {
        const bool ok = waitUntil(
            limit, [&] { return m_socket->bytesAvailable() > 0; }, [&] { m_socket->waitForReadyRead(kSliceMs); });
        if (!ok)
            return false;
        char look[kLookBytes];
        const qint64 seen = m_socket->peek(look, sizeof look);
        if (seen <= 0)
            return false;
        const void* found = std::memchr(look, c, size_t(seen));
        const qsizetype at = found ? static_cast<const char*>(found) - look : -1;
        const qsizetype noise = at >= 0 ? at : qsizetype(seen);
        if (skipped + noise > maxSkip) {
            m_socket->skip(maxSkip + 1 - skipped);
            skipped = maxSkip + 1;
            overflow = true;
            return false;
        }
        m_socket->skip(at >= 0 ? at + 1 : noise);
        skipped += at >= 0 ? at + 1 : noise;
        if (at >= 0)
            return true;
    }
}

bool CTimeoutSocket::send(const QByteArray& bytes)
{
    if (PortWaitGuard::busy() || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    if (m_socket->write(bytes) != bytes.size())
        return false;
    // Most commands leave at once; only a full send buffer makes us wait.
    m_socket->flush();
    return waitUntil(
        LinkClock::wholeSecondLimit(LinkClock::nowMs(), m_ioTimeout), [&] { return m_socket->bytesToWrite() == 0; },
        [&] { m_socket->waitForBytesWritten(kSliceMs); });
}

qint64 CTimeoutSocket::discardInput()
{
    // Take in what the system holds for us first, then drop all of it.
    isConnected();
    const qint64 dropped = m_socket->bytesAvailable();
    if (dropped > 0)
        m_socket->skip(dropped);
    return dropped;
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
    m_wasConnected = false;
}

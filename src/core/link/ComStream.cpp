/*
 * Implements the shared helpers of the port base on top of each subclass's read: texts for status
 * codes, error reports, exact and skipping reads, the start of an answer window, and a
 * process-wide count of waits in progress. Reads that fail leave the port's own status; only
 * skipPast sets one itself.
 */
#include "core/link/ComStream.h"

#include "core/link/LinkClock.h"

namespace {

// The number of PortWaitGuard objects alive right now; nested guards each add one, so busy stays
// true until the outermost one ends.
int g_waiting = 0;

} // namespace

ComStream::~ComStream() = default;

QString ComStream::statusText(int status)
{
    static const char* const texts[] = {
        "Communications status OK",
        "Cannot open Communications Port",
        "Error In Transmission of Data",
        "Parity Error detected in response",
        "Framing Error detected in response",
        "Overrrun Error detected in response",
        "Error receiving response",
        "Timeout waiting for response",
        "Transmitted Command was rejected",
        "Protocol error in response",
        "Connection dropped by remote host",
    };
    // A code outside the table, such as 11 or -1, gets a generic text carrying the number.
    if (status < 0 || status >= int(std::size(texts)))
        return QStringLiteral("Unknown communications status %1").arg(status);
    return QString::fromLatin1(texts[status]);
}

int ComStream::reportError(const QString& text, MsgButtons buttons, MsgIcon icon) const
{
    const QString head = text.isEmpty() ? QStringLiteral("Communications error on port %1").arg(m_portNumber) : text;
    return reportMessage(QStringLiteral("%1 - %2").arg(head, statusText(m_status)), QString(), buttons, icon);
}

bool ComStream::readExact(QByteArray& out, int count)
{
    out.clear();
    while (out.size() < count) {
        QByteArray part;
        // A read may bring fewer bytes than asked, so each pass asks only for the rest: for count
        // 5, a first read of 3 is followed by a read of 2. On failure out keeps the partial bytes.
        if (read(part, count - int(out.size()), kNoEnd) <= 0)
            return false;
        out += part;
    }
    return true;
}

void ComStream::openAnswerWindow() { m_answerLimitMs = answerLimitFrom(LinkClock::nowMs()); }

bool ComStream::skipPast(char start, int maxSkip)
{
    QByteArray one;
    // maxSkip + 1 bytes are read at most: up to maxSkip that are not the start byte, then the
    // start byte itself; with maxSkip 0 the very first byte must be it.
    for (int skipped = 0; skipped <= maxSkip; ++skipped) {
        if (read(one, 1, kNoEnd) != 1)
            return false;
        if (one.at(0) == start)
            return true;
    }
    m_status = ProtocolError;
    return false;
}

PortWaitGuard::PortWaitGuard() { ++g_waiting; }

PortWaitGuard::~PortWaitGuard() { --g_waiting; }

bool PortWaitGuard::busy() { return g_waiting > 0; }

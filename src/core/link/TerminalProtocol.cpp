/*
 * Implements the terminal framing on any ComStream. sendCommand frames the command for m_address
 * and passes it to writeFrame, which drops stale input and writes between the port's boundary
 * marks. receiveAnswer skips to the start byte, reads through the line feed, cuts at the carriage
 * return and checks the two address characters. It then takes the rest as the answer, or records a
 * rejection when the rest starts with "NO". All public constructors delegate to the protected one
 * with mini false.
 */
#include "core/link/TerminalProtocol.h"

#include "core/link/HostFraming.h"
#include "core/link/SerialPort.h"
#include "core/link/TCPPort.h"

using namespace HostFraming;

TerminalProtocol::TerminalProtocol(int comNumber, const SerialLineSettings& line)
    : TerminalProtocol(std::make_unique<SerialPort>(comNumber, line), false)
{
}

TerminalProtocol::TerminalProtocol(const QString& host, int tcpPort, int address)
    : TerminalProtocol(std::make_unique<TCPPort>(host, tcpPort), false)
{
    // Only the TCP form takes an address; the others leave m_address as it is.
    m_address = address;
}

TerminalProtocol::TerminalProtocol(std::unique_ptr<ComStream> port)
    : TerminalProtocol(std::move(port), false)
{
}

TerminalProtocol::TerminalProtocol(std::unique_ptr<ComStream> port, bool mini)
    : TarnProtocol(std::move(port), mini)
{
}

bool TerminalProtocol::writeFrame(const QByteArray& frame)
{
    m_port->onFrameBoundary();
    // What is still waiting belongs to an earlier command; it must not be read as
    // the answer to this one.
    if (const qint64 dropped = m_port->discardInput(); dropped > 0)
        logLine("DROPPED: ", QByteArray::number(dropped) + " bytes");
    if (!m_port->write(frame)) {
        // A failed write that left the status at StatusOk still reports TransmitError, so the
        // failure always shows in the status.
        if (m_port->status() == ComStream::StatusOk)
            m_port->setStatus(ComStream::TransmitError);
        return false;
    }
    m_port->onFrameWritten();
    m_port->onFrameBoundary();
    return true;
}

bool TerminalProtocol::addressMatches(QByteArrayView chars) const
{
    // The two characters must equal addressText(m_address) byte for byte.
    return chars.size() == 2 && chars.toByteArray() == addressText(m_address);
}

int TerminalProtocol::reject(QByteArrayView afterNo)
{
    m_lastRejection = rejectionCode(afterNo);
    setStatus(ComStream::Rejected);
    return ComStream::Rejected;
}

QByteArray TerminalProtocol::sendCommand(QByteArrayView command)
{
    // Nothing is framed for a missing port or an invalid address; the empty result marks the
    // failure.
    if (!m_port || !validAddress(m_address)) {
        setStatus(ComStream::TransmitError);
        return {};
    }
    const QByteArray frame = terminalCommand(m_address, command);
    logLine("SEND: ", command);
    return writeFrame(frame) ? frame : QByteArray();
}

int TerminalProtocol::receiveAnswer(QByteArray& answer)
{
    answer.clear();
    if (!m_port)
        return ComStream::CannotOpen;
    // The window bounds the skip and the read to one answer's time.
    AnswerWindow window(m_port.get());
    if (!skipToStart(TerminalStart))
        return m_port->status();
    QByteArray received;
    // The port fails the read when kMaxAnswer bytes pass without a line feed.
    if (m_port->read(received, kMaxAnswer, '\n') <= 0)
        return m_port->status();
    // A line without a carriage return is malformed. Whatever follows the carriage return
    // (normally just the line feed) is cut off.
    const qsizetype cr = received.indexOf('\r');
    if (cr < 0) {
        setStatus(ComStream::ProtocolError);
        return ComStream::ProtocolError;
    }
    received.truncate(cr);
    logLine("RCVD: ", received);
    // For a line of address characters aa followed by TEXT, the answer is TEXT, and only when aa
    // is this protocol's address.
    if (received.size() < 2 || !addressMatches(QByteArrayView(received).first(2))) {
        setStatus(ComStream::ProtocolError);
        return ComStream::ProtocolError;
    }
    const QByteArray text = received.mid(2);
    // "NO" straight after the address marks a rejection; the bytes after it carry the code.
    if (text.startsWith("NO"))
        return reject(QByteArrayView(text).sliced(2));
    answer = text;
    setStatus(ComStream::StatusOk);
    return ComStream::StatusOk;
}

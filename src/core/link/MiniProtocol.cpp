/*
 * Minicomputer framing over a serial line, a TCP connection or a supplied port. Sending wraps a
 * command in STX and ETX, with an LRC trailer unless the port skips checksums. Receiving runs
 * inside one answer window: it skips to STX, reads through ETX plus two trailer bytes, and checks
 * the LRC. Then it checks the address or a NO rejection. receiveBinary also unescapes the data and
 * judges it by the status word it carries.
 */
#include "core/link/MiniProtocol.h"

#include "core/link/HostFraming.h"
#include "core/link/SerialPort.h"
#include "core/link/TCPPort.h"

using namespace HostFraming;

MiniProtocol::MiniProtocol(int comNumber, const SerialLineSettings& line)
    : TerminalProtocol(std::make_unique<SerialPort>(comNumber, line), true)
{
}

MiniProtocol::MiniProtocol(const QString& host, int tcpPort, int address)
    : TerminalProtocol(std::make_unique<TCPPort>(host, tcpPort), true)
{
    // Only the network form takes the address here; the other constructors keep the base's address
    // until setAddress changes it.
    m_address = address;
}

MiniProtocol::MiniProtocol(std::unique_ptr<ComStream> port)
    : TerminalProtocol(std::move(port), true)
{
}

QByteArray MiniProtocol::sendFramed(QByteArrayView body, QByteArrayView logged)
{
    // Without a port or with an address outside 1 to 99, nothing is written: the status becomes a
    // transmit error and the result is empty.
    if (!m_port || !validAddress(m_address)) {
        setStatus(ComStream::TransmitError);
        return {};
    }
    // A port that skips checksums gets only STX, address, command and ETX.
    const bool checksum = !m_port->skipsChecksum();
    const QByteArray frame = miniCommand(m_address, body, checksum);
    logLine("SEND: ", logged);
    // The result is the exact frame sent, or empty when the write failed.
    return writeFrame(frame) ? frame : QByteArray();
}

QByteArray MiniProtocol::sendCommand(QByteArrayView command) { return sendFramed(command, command); }

QByteArray MiniProtocol::sendBinary(QByteArrayView payload)
{
    const QByteArray escaped = escape(payload);
    // The limit is tested after escaping: 600 ESC bytes become 1200 and are refused.
    if (escaped.size() > kMaxEscapedPayload) {
        setStatus(ComStream::TransmitError);
        return {};
    }
    return sendFramed(escaped, escaped);
}

int MiniProtocol::receiveFrame(QByteArray& body, int maxBody)
{
    body.clear();
    if (!m_port)
        return ComStream::CannotOpen;
    // One window spans the skip, the body and the trailer, so the whole answer shares one time
    // limit.
    AnswerWindow window(m_port.get());
    if (!skipToStart(STX))
        return m_port->status();
    QByteArray received;
    QByteArray trailer;
    // The read keeps the ETX it stops at, and the two trailer bytes are the LRC and DEL.
    if (m_port->read(received, maxBody, ETX) <= 0 || !m_port->readExact(trailer, 2))
        return m_port->status();
    // received still ends in ETX here, so the LRC is taken over address, text and ETX, as
    // miniAnswer computes it.
    if (lrc(received) != quint8(trailer.at(0))) {
        setStatus(ComStream::ProtocolError);
        return ComStream::ProtocolError;
    }
    received.chop(1);
    body = received;
    return ComStream::StatusOk;
}

int MiniProtocol::receiveAnswer(QByteArray& answer)
{
    answer.clear();
    QByteArray body;
    if (const int status = receiveFrame(body, kMaxAnswer); status != ComStream::StatusOk)
        return status;
    logLine("RCVD: ", body);
    // Some rejections come without the address.
    if (body.startsWith("NO"))
        return reject(QByteArrayView(body).sliced(2));
    if (body.size() < 2 || !addressMatches(QByteArrayView(body).first(2))) {
        setStatus(ComStream::ProtocolError);
        return ComStream::ProtocolError;
    }
    // With the address in front, "05NO3" passes "3" on as the rejection number.
    if (body.mid(2, 2) == "NO")
        return reject(QByteArrayView(body).sliced(4));
    answer = body.mid(2);
    setStatus(ComStream::StatusOk);
    return ComStream::StatusOk;
}

int MiniProtocol::receiveBinary(QByteArray& payload)
{
    payload.clear();
    QByteArray body;
    // Failures come back negated and success as the payload's length; the body limit is one byte
    // below a text answer's.
    if (const int status = receiveFrame(body, kMaxAnswer - 1); status != ComStream::StatusOk)
        return -status;
    logLine("RCVD: ", body);
    if (body.size() < 2 || !addressMatches(QByteArrayView(body).first(2))) {
        setStatus(ComStream::ProtocolError);
        return -ComStream::ProtocolError;
    }
    const QByteArray data = unescape(QByteArrayView(body).sliced(2));
    // Without its status word the answer cannot be judged.
    if (data.size() < 7) {
        setStatus(ComStream::ProtocolError);
        return -ComStream::ProtocolError;
    }
    // Big-endian: bytes 0x80 0x02 give 0x8002, whose high bit marks a rejection named "Bad Message
    // Format". The word is kept even when the answer is accepted.
    m_lastRejection = (quint8(data.at(5)) << 8) | quint8(data.at(6));
    if (m_lastRejection & 0x8000) {
        setStatus(ComStream::Rejected);
        return -ComStream::Rejected;
    }
    payload = data;
    setStatus(ComStream::StatusOk);
    return int(payload.size());
}

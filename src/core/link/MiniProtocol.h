#pragma once

#include "core/link/TerminalProtocol.h"

// The minicomputer framing: STX address command ETX, and on a serial line the LRC,
// DEL and NUL after it. Answers end at ETX and always carry two trailer bytes, the
// first of them the LRC. Binary payloads travel escaped.
class MiniProtocol : public TerminalProtocol {
public:
    MiniProtocol(int comNumber, const SerialLineSettings& line);
    MiniProtocol(const QString& host, int tcpPort, int address = 1);
    explicit MiniProtocol(std::unique_ptr<ComStream> port);

    QByteArray sendCommand(QByteArrayView command) override;
    int receiveAnswer(QByteArray& answer) override;

    // The frame as sent, empty on failure (also when the escaped payload is too long).
    QByteArray sendBinary(QByteArrayView payload);
    // The payload's length, or the negated status. Bytes 5 and 6 of the payload are a
    // status word; with its top bit set the answer is a rejection (-8).
    int receiveBinary(QByteArray& payload);
    int portDataBits() const { return m_port ? m_port->dataBits() : 8; }

private:
    // STX ... ETX and the two trailer bytes, checksum checked; the bytes between
    // STX and ETX, or the failing status.
    int receiveFrame(QByteArray& body, int maxBody);
    QByteArray sendFramed(QByteArrayView body, QByteArrayView logged);
};

#pragma once

#include "core/link/SerialLineSettings.h"
#include "core/link/TarnProtocol.h"

// The terminal framing: "*" address command CR LF; answers end at the line feed.
class TerminalProtocol : public TarnProtocol {
public:
    // On serial port COMn.
    TerminalProtocol(int comNumber, const SerialLineSettings& line);
    // On a TCP connection.
    TerminalProtocol(const QString& host, int tcpPort, int address = 1);
    // On a port made elsewhere.
    explicit TerminalProtocol(std::unique_ptr<ComStream> port);

    QByteArray sendCommand(QByteArrayView command) override;
    int receiveAnswer(QByteArray& answer) override;

protected:
    TerminalProtocol(std::unique_ptr<ComStream> port, bool mini);

    // Writes a frame between the port's boundary marks.
    bool writeFrame(const QByteArray& frame);
    // The address characters of an answer must name the address asked, so that an
    // answer from another controller on the line is not taken for this one's.
    bool addressMatches(QByteArrayView addressChars) const;
    // Ends the exchange as a rejection with the code read after "NO".
    int reject(QByteArrayView afterNo);
};
